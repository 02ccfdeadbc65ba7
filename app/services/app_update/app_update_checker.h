#pragma once

#include <QCoroTask>
#include <QString>

namespace app {

// What a manual update check found: the installed version it read, whether
// an update is offered (and must be taken), and whether the back end gave a
// usable answer at all.
struct AppUpdateCheckResult {
    QString installedVersion;
    bool updateAvailable = false;
    bool mandatory = false;
    bool answered = false;
};

// The desktop update check as the settings page uses it. The update service
// registers itself under this type; while none is registered the page shows
// no update row.
class AppUpdateChecker {
public:
    virtual ~AppUpdateChecker() = default;

    // The installed version text, as the package states it.
    virtual QString installedVersion() const = 0;
    // Asks the back end; with `ignoreSnooze` a snoozed reminder does not
    // hide the update (an ignored version stays ignored). Never throws.
    virtual QCoro::Task<AppUpdateCheckResult> checkForUpdate(bool ignoreSnooze) = 0;
    // Shows the update dialog for an offered update; a manual check
    // otherwise says why none is shown (up to date, no download, failure).
    virtual QCoro::Task<> showResult(AppUpdateCheckResult result, bool manual) = 0;
};

} // namespace app
