#pragma once

// What the configuration screen's tests start from: a database file, the
// fake back end with "/config-app" (tests/services/config_app), a user
// signed in with the chosen keys, the settings service registered as
// start-up registers it, the synchronisation service, a second local
// server standing for the place search, and a preferences file of the
// test's own for the cached localities.
#include "tests/services/config_app/config_backend.h"
#include "tests/support/feature_fixture.h"
#include "tests/support/settle.h"

#include "app/core/service_registry.h"
#include "app/modules/config_app/controllers/config_app_controller.h"
#include "app/services/config_app/parametre_app_api_service.h"
#include "app/utils/app_data_folder.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTest>

#include <memory>

namespace configscreentest {

inline QStringList editorKeys()
{
    return {QStringLiteral("afficher_configuration"), QStringLiteral("modifier_configuration")};
}

struct ConfigWorld {
    explicit ConfigWorld(const QStringList &keys = editorKeys())
        : config(f.backend, testsupport::FeatureFixture::kInstance)
    {
        app::AppDataFolder::setOverride(f.dir.filePath(QStringLiteral("appdata")));
        QVERIFY(places.start());
        f.signIn(keys);
        service = f.putService<app::ParametreAppApiService>();
        QCoro::waitFor(service->onInit());
        f.startSync();
        f.backend.clearRequests();
    }
    ~ConfigWorld() { app::AppDataFolder::setOverride({}); }

    app::ConfigAppController::Options options()
    {
        app::ConfigAppController::Options o;
        const QString file = f.dir.filePath(QStringLiteral("prefs.ini"));
        o.openSettings = [file]() { return std::make_unique<QSettings>(file, QSettings::IniFormat); };
        o.placeSearchBaseUrl = places.apiBaseUrl();
        return o;
    }

    // A controller as the binding makes it (its loads started), told
    // through the test's port, once its loads are done.
    std::unique_ptr<app::ConfigAppController> controller()
    {
        auto made = std::make_unique<app::ConfigAppController>(options());
        made->setUiPort(&f.ui);
        made->onInit();
        settle(*made);
        return made;
    }

    // The same, registered under its tag for the screen to find.
    app::ConfigAppController *registered()
    {
        auto made = std::make_unique<app::ConfigAppController>(options());
        made->setUiPort(&f.ui);
        auto *controller = app::ServiceRegistry::instance().put<app::ConfigAppController>(
            std::move(made), app::RegistryOptions{false, app::ConfigAppController::kTag});
        settle(*controller);
        return controller;
    }

    static void settle(app::ConfigAppController &c, int ms = 400)
    {
        QTest::qWaitFor([&c]() { return !c.isLoading() && !c.isSaving(); }, testsupport::kSettleMs);
        QTest::qWait(ms);
        testsupport::settleUntil([&c]() { return !c.isLoading() && !c.isSaving(); });
    }

    // The back end's settings of the establishment, as stored there.
    void seed(const QJsonObject &settings)
    {
        QJsonObject s = settings;
        s.insert(QStringLiteral("id"), 40);
        s.insert(QStringLiteral("instance_id"), testsupport::FeatureFixture::kInstance);
        s.insert(QStringLiteral("updated_at"), QStringLiteral("2024-01-01T10:00:00.000Z"));
        config.state().settings = s;
    }

    QJsonObject lastPost()
    {
        const auto posts = f.backend.requestsTo(QStringLiteral("POST"), QStringLiteral("/config-app"));
        return posts.isEmpty() ? QJsonObject() : configtest::sentFields(posts.last());
    }

    QJsonObject storedPayload()
    {
        app::SqliteConnection *db = QCoro::waitFor(f.database->database());
        const auto rows = db->query(QStringLiteral("SELECT payload_json FROM parametre_app WHERE instance_id = ?"),
                                    {testsupport::FeatureFixture::kInstance});
        if (rows.isEmpty())
            return {};
        return QJsonDocument::fromJson(rows.first().value(QStringLiteral("payload_json")).toByteArray()).object();
    }

    testsupport::FeatureFixture f;
    configtest::ConfigBackend config;
    testsupport::FakeBackend places;
    app::ParametreAppApiService *service = nullptr;
};

inline QJsonObject localitesAnswer(const QJsonArray &items)
{
    return testsupport::Envelope().success(true).data(items).toJson();
}

} // namespace configscreentest
