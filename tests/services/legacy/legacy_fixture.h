#pragma once

// What the tests of the older cache, preload, monitor and sync services
// share: a clock stepped by hand and preferences in a file of the test's own.
#include "tests/support/temp_dir.h"

#include "app/legacy/cache/cache_manager.h"
#include "app/legacy/cache/preferences_store.h"
#include "app/utils/service_clock.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

namespace legacytest {

class ManualClock {
public:
    QDateTime now = QDateTime(QDate(2024, 3, 4), QTime(8, 0));
    qint64 monotonic = 0;

    void advanceSecs(qint64 secs) { advanceMs(secs * 1000); }
    void advanceMs(qint64 ms)
    {
        now = now.addMSecs(ms);
        monotonic += ms;
    }
    app::ServiceClock clock()
    {
        app::ServiceClock c;
        c.now = [this]() { return now; };
        c.monotonicMs = [this]() { return monotonic; };
        return c;
    }
};

class LegacyFixture {
public:
    LegacyFixture()
        : prefsPath(dir.filePath(QStringLiteral("prefs.ini")))
        , prefs(std::make_shared<app::PreferencesStore>(prefsPath))
    {
    }

    std::unique_ptr<app::CacheManager> makeCache()
    {
        app::CacheManager::Options options;
        options.preferences = prefs;
        options.clock = time.clock();
        return std::make_unique<app::CacheManager>(options);
    }

    // The preferences file as it lies on disk.
    QByteArray fileContents() const
    {
        QFile file(prefsPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

    // The list stored under "cache_" + key, as written.
    QJsonArray storedList(const QString &key) const
    {
        return QJsonDocument::fromJson(prefs->getString(QStringLiteral("cache_") + key).value_or(QString()).toUtf8())
            .array();
    }

    testsupport::TempDir dir;
    QString prefsPath;
    ManualClock time;
    std::shared_ptr<app::PreferencesStore> prefs;
};

} // namespace legacytest
