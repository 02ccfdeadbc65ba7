#pragma once

// What the enrolment service's tests start from: the feature fixture (a
// real database file, the fake back end, a signed-in session of
// establishment 12), the service on them with its form-data cache in a
// settings file of the test's folder and a clock the test may hold still.
#include "tests/support/feature_fixture.h"

#include "app/core/service_registry.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/services/inscriptions/inscription_api_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <memory>

namespace testsupport {

class InscriptionTestEnv {
public:
    InscriptionTestEnv()
    {
        f.signIn({QStringLiteral("afficher_inscription"), QStringLiteral("créer_inscription")});
        settingsPath = f.dir.filePath(QStringLiteral("prefs.ini"));
        service = makeService();
        db = QCoro::waitFor(f.database->database());
    }

    // A new service on the same file and back end: what a restart finds.
    app::InscriptionApiService *makeService()
    {
        app::InscriptionApiService::Options options;
        const QString path = settingsPath;
        options.openPreferences = [path]() { return std::make_unique<QSettings>(path, QSettings::IniFormat); };
        options.clock.now = [this]() { return clockNow ? *clockNow : QDateTime::currentDateTime(); };
        owned.push_back(std::make_unique<app::InscriptionApiService>(f.restContext(), f.database.get(), options));
        app::InscriptionApiService *made = owned.back().get();
        QCoro::waitFor(made->onInit());
        return made;
    }

    void cacheFormData(const QJsonObject &data)
    {
        QSettings prefs(settingsPath, QSettings::IniFormat);
        prefs.setValue(QStringLiteral("inscription_form_data_v1_%1").arg(FeatureFixture::kInstance),
                       QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
    }

    QVariantMap row(const QString &table, qint64 id) { return f.row(table, id); }
    int count(const QString &table, const QString &where = QStringLiteral("1 = 1"))
    {
        return db->queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    }

    FeatureFixture f;
    QString settingsPath;
    std::optional<QDateTime> clockNow;
    std::vector<std::unique_ptr<app::InscriptionApiService>> owned;
    app::InscriptionApiService *service = nullptr;
    app::SqliteConnection *db = nullptr;
};

} // namespace testsupport
