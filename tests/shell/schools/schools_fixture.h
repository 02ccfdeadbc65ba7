#pragma once

// The establishments screen as the program wires it, for its tests: the
// fake back end's "/instances" resource with the switch, a user signed in
// with the chosen keys and role, the establishment service on a real
// database file, the synchronisation service with its default steps, and
// the controller talking to a FakeUiPort.
#include "tests/support/feature_fixture.h"

#include "app/core/service_registry.h"
#include "app/modules/schools/controllers/schools_controller.h"
#include "app/services/schools/school_api_service.h"
#include "app/services/sync/sync_service.h"
#include "app/utils/app_data_folder.h"

#include <QJsonObject>

#include <memory>

namespace schoolstest {

inline QJsonObject serverSchool(qint64 id, const QString &nom, const QString &statut = QStringLiteral("active"),
                                const QString &adresse = QStringLiteral("Kaloum, Conakry"))
{
    QJsonObject school{{"id", id},
                       {"uuid", QStringLiteral("7d0c1f2e-0000-4000-8000-0000000000%1").arg(id, 2, 10, QLatin1Char('0'))},
                       {"nom", nom},
                       {"adresse", adresse},
                       {"telephone", "622000111"},
                       {"email", QStringLiteral("contact%1@ecole.gn").arg(id)},
                       {"code", QStringLiteral("SCH-%1").arg(id)},
                       {"ire", "IRE Conakry"},
                       {"dce", "DCE Kaloum"},
                       {"is_active", true},
                       {"created_at", "2024-03-05T09:07:00.000000Z"},
                       {"updated_at", "2024-09-01T08:00:00.000000Z"}};
    if (!statut.isNull())
        school.insert("statut", statut);
    return school;
}

struct SchoolsScreen {
    explicit SchoolsScreen(const QStringList &keys, const QList<QJsonObject> &schools = {},
                           const QString &roleName = QStringLiteral("admin"))
    {
        using testsupport::Envelope;
        using testsupport::ScriptedAnswer;
        app::AppDataFolder::setOverride(f.dir.filePath(QStringLiteral("data")));
        // Before the resource: its "/instances/{}" would answer these paths.
        f.backend.on("POST", "/instances/{}/connect", [this](const testsupport::RecordedRequest &r) {
            const qint64 id = r.path.section(QLatin1Char('/'), -2, -2).toLongLong();
            QJsonObject user = f.routes->state().user;
            user.insert("instance_id", id);
            for (const QJsonObject &row : resource->rows())
                if (row.value("id").toInteger() == id)
                    user.insert("instance_name", row.value("nom"));
            f.routes->state().user = user;
            return ScriptedAnswer::json(200, Envelope().success(true).message("Connexion effectuée"));
        });
        resource = &f.declare(QStringLiteral("/instances"), {QStringLiteral("nom")}, {});
        resource->seed(schools);
        f.routes->state().user = testsupport::SessionRoutes::sampleUser(7, roleName);
        f.signIn(keys);
        service = app::ServiceRegistry::instance().put<app::SchoolApiService>(
            std::make_unique<app::SchoolApiService>(f.restContext(), f.database.get()));
        QCoro::waitFor(service->onInit());
        app::SyncService::Options o;
        o.context = f.restContext();
        o.database = f.database.get();
        o.requestTimeout = std::chrono::milliseconds(2000);
        f.sync = std::make_unique<app::SyncService>(o);
        controller = std::make_unique<app::SchoolsController>(*service);
        controller->setUiPort(&f.ui);
        controller->setFilterDelay(std::chrono::milliseconds(30));
    }
    ~SchoolsScreen() { app::AppDataFolder::setOverride(QString()); }

    // The rights read, then started as the registry starts it; waits for
    // the list when a count is given.
    void start(int expected = -1)
    {
        QCoro::waitFor(controller->refreshEcolePermissions());
        controller->onInit();
        if (expected >= 0)
            QTRY_COMPARE(controller->schools().size(), expected);
    }

    testsupport::FeatureFixture f;
    testsupport::PagedResource *resource = nullptr;
    app::SchoolApiService *service = nullptr;
    std::unique_ptr<app::SchoolsController> controller;
};

} // namespace schoolstest
