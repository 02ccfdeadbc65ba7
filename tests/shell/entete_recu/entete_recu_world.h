/*
 * A test builds an EnteteWorld, seeds settings if it needs them, makes a controller, then reads
 * what went out and what the back end now holds. One handler serves both PUT and POST: it merges
 * the sent fields into the settings kept by config and replies with the merged object. The
 * controllers reach the service and the picked image through functions that point back at this
 * object, so it must outlive them and stay where it was built.
 */
#pragma once

// What the receipt-header designer's tests start from: a database file, the
// fake back end with "/config-app" (tests/services/config_app) and its
// "/config-app/entete-recu" (PUT with JSON, POST with a form; the accepted
// header merged into the settings and answered whole, after a delay the
// test may set), a user signed in with the chosen keys, and the settings
// service registered.
#include "tests/services/config_app/config_backend.h"
#include "tests/support/feature_fixture.h"
#include "tests/support/settle.h"

#include "app/core/service_registry.h"
#include "app/modules/entete_recu/controllers/entete_recu_controller.h"
#include "app/services/config_app/parametre_app_api_service.h"
#include "app/utils/app_data_folder.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QTest>

#include <memory>

namespace enteteworld {

inline QStringList editorKeys()
{
    return {QStringLiteral("afficher_entete_recu"), QStringLiteral("modifier_entete_recu")};
}

struct EnteteWorld {
    explicit EnteteWorld(const QStringList &keys = editorKeys())
        : config(f.backend, testsupport::FeatureFixture::kInstance)
    {
        // Points the app data folder into the fixture's own directory before the sign-in and the
        // service start.
        app::AppDataFolder::setOverride(f.dir.filePath(QStringLiteral("appdata")));
        f.signIn(keys);
        service = f.putService<app::ParametreAppApiService>();
        QCoro::waitFor(service->onInit());
        // The handler shares this number rather than copying its value, so a test can change
        // *saveDelayMs between two saves and the next reply uses it.
        auto delay = saveDelayMs;
        auto state = &config.state();
        auto answer = [delay, state](const testsupport::RecordedRequest &request) {
            // When nothing was seeded, the merge starts from a minimal object with id 40 and
            // instance 12.
            QJsonObject settings = state->settings.value_or(QJsonObject{{"id", 40}, {"instance_id", 12}});
            const QJsonObject fields = configtest::sentFields(request);
            for (auto it = fields.begin(); it != fields.end(); ++it) {
                // Dropping the six characters of "clear_" leaves the image's own key:
                // "clear_entete_recu_logo" removes "entete_recu_logo" and "entete_recu_logo_url".
                // The flag's value is not looked at, and the flag itself is not stored.
                if (it.key().startsWith(QLatin1String("clear_entete_recu_"))) {
                    const QString image = it.key().mid(6);
                    settings.remove(image);
                    settings.remove(image + QStringLiteral("_url"));
                    continue;
                }
                QJsonValue value = it.value();
                // A style that arrives as text is parsed, so the stored value is an object
                // whichever way it was sent.
                if (it.key() == QLatin1String("entete_recu_style") && value.isString())
                    value = QJsonDocument::fromJson(value.toString().toUtf8()).object();
                settings.insert(it.key(), value);
            }
            // Uploads are handled after the fields, so a file sent along with its clear flag ends
            // up stored. A part "x" with file "a.png" gives x = "entete/a.png" and x_url =
            // "/storage/entete/a.png".
            for (const testsupport::FormPart &part : configtest::formParts(request)) {
                if (part.fileName.isEmpty())
                    continue;
                settings.insert(part.name, QStringLiteral("entete/") + part.fileName);
                settings.insert(part.name + QStringLiteral("_url"), QStringLiteral("/storage/entete/") + part.fileName);
            }
            // Stored before the reply goes out, so a delayed save already shows in config.state()
            // while the client still waits.
            state->settings = settings;
            testsupport::ScriptedAnswer reply = testsupport::ScriptedAnswer::json(
                200, testsupport::Envelope().success(true).message(QStringLiteral("En-tête enregistré")).data(settings));
            reply.withDelay(*delay);
            return reply;
        };
        f.backend.on(QStringLiteral("PUT"), QStringLiteral("/config-app/entete-recu"), answer);
        f.backend.on(QStringLiteral("POST"), QStringLiteral("/config-app/entete-recu"), answer);
        f.backend.clearRequests();
    }
    // The override is global and would otherwise still name this fixture's directory in the next
    // test.
    ~EnteteWorld() { app::AppDataFolder::setOverride({}); }

    // Replaces the back end's settings only; the service started in the constructor is not told.
    // The id, instance and update time set here win over those passed in.
    void seed(const QJsonObject &settings)
    {
        QJsonObject s = settings;
        s.insert(QStringLiteral("id"), 40);
        s.insert(QStringLiteral("instance_id"), testsupport::FeatureFixture::kInstance);
        s.insert(QStringLiteral("updated_at"), QStringLiteral("2024-01-01T10:00:00.000Z"));
        config.state().settings = s;
    }

    app::EnteteRecuController::Options options()
    {
        app::EnteteRecuController::Options o;
        o.service = [this]() { return service; };
        // Reads picked when the picker is called, so a test may set it after the controller is
        // made. While it is empty, the picker returns no file.
        o.pickImage = [this]() -> QCoro::Task<std::optional<app::PickedFile>> { co_return picked; };
        return o;
    }

    // A controller as the binding makes it, its rights and load done.
    std::unique_ptr<app::EnteteRecuController> controller()
    {
        auto made = std::make_unique<app::EnteteRecuController>(options());
        made->setUiPort(&f.ui);
        made->onInit();
        settle(*made);
        return made;
    }

    // The same, registered under its tag for the screen to find.
    app::EnteteRecuController *registered()
    {
        auto made = std::make_unique<app::EnteteRecuController>(options());
        made->setUiPort(&f.ui);
        // The registry takes ownership; the caller gets a borrowed pointer. The UI port is set
        // first because made is empty after the move.
        auto *c = app::ServiceRegistry::instance().put<app::EnteteRecuController>(
            std::move(made), app::RegistryOptions{false, app::EnteteRecuController::kTag});
        settle(*c);
        return c;
    }

    // The first short wait lets queued work raise its flag, since the idle test would otherwise
    // pass at once. The longer wait gives follow-up work time to start, and the last check waits
    // for that too.
    static void settle(app::EnteteRecuController &c, int ms = 150)
    {
        QTest::qWait(20);
        testsupport::settleUntil([&c]() { return !c.isLoading() && !c.isSaving(); });
        QTest::qWait(ms);
        testsupport::settleUntil([&c]() { return !c.isLoading() && !c.isSaving(); });
    }

    // Only the route is compared, so PUT and POST saves are both returned.
    QList<testsupport::RecordedRequest> saves() const
    {
        QList<testsupport::RecordedRequest> out;
        for (const testsupport::RecordedRequest &request : f.backend.requests())
            if (request.route == QLatin1String("/config-app/entete-recu"))
                out << request;
        return out;
    }

    // Declared before config, which is built from its back end.
    testsupport::FeatureFixture f;
    configtest::ConfigBackend config;
    app::ParametreAppApiService *service = nullptr;
    std::shared_ptr<int> saveDelayMs = std::make_shared<int>(0);
    std::optional<app::PickedFile> picked;
};

} // namespace enteteworld
