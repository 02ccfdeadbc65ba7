#pragma once

#include "app/services/app_update/app_update_checker.h"

#include <QList>
#include <QPair>
#include <QTimer>

#include <QCoroTimer>

#include <chrono>

namespace settingstest {

// The update service as the settings page sees it: an answer after a delay,
// and a record of what was asked and shown.
class FakeAppUpdateChecker : public app::AppUpdateChecker {
public:
    QString version = QStringLiteral("2.4.1");
    app::AppUpdateCheckResult answer{QStringLiteral("2.4.1"), false, false, true};
    std::chrono::milliseconds delay{30};
    QList<bool> snoozeFlags;
    QList<QPair<app::AppUpdateCheckResult, bool>> shown;

    QString installedVersion() const override { return version; }

    QCoro::Task<app::AppUpdateCheckResult> checkForUpdate(bool ignoreSnooze) override
    {
        snoozeFlags << ignoreSnooze;
        const app::AppUpdateCheckResult result = answer;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delay);
        co_await timer;
        co_return result;
    }

    QCoro::Task<> showResult(app::AppUpdateCheckResult result, bool manual) override
    {
        shown.append({result, manual});
        co_return;
    }
};

} // namespace settingstest
