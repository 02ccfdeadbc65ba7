#pragma once

// The years screen as the program wires it, for its tests: the fake back
// end's "/annees" resource (with the months and the activation), a user
// signed in with the chosen keys, the year service on a real database file,
// the synchronisation service with its default steps (a write goes out
// through the years step), and the controller talking to a FakeUiPort.
#include "tests/support/feature_fixture.h"

#include "app/core/service_registry.h"
#include "app/modules/annees/controllers/annee_api_controller.h"
#include "app/modules/annees/controllers/annee_form.h"
#include "app/services/annees/annee_api_service.h"
#include "app/services/sync/sync_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace anneestest {

inline QJsonObject serverYear(qint64 id, const QString &nom, bool active = false, const QString &modalite = "mois",
                              const QJsonArray &months = {9, 10, 11}, const QJsonArray &shares = {})
{
    QJsonObject year{{"id", id},
                     {"nom", nom},
                     {"status", active},
                     {"instance_id", testsupport::FeatureFixture::kInstance},
                     {"mois_ids", months},
                     {"modalite_paiement", modalite},
                     {"nombre_tranches", shares.isEmpty() ? 3 : shares.size()},
                     {"created_at", QStringLiteral("2024-09-0%1T08:00:00.000000Z").arg(id % 9 + 1)},
                     {"updated_at", "2024-09-01T08:00:00.000000Z"}};
    if (!shares.isEmpty())
        year.insert("pourcentages_tranches", shares);
    return year;
}

inline QJsonArray monthList()
{
    QJsonArray months;
    const QStringList names = app::AnneeApiService::monthNames();
    for (int i = 0; i < names.size(); ++i)
        months.append(QJsonObject{{"id", i + 1}, {"nom", names.at(i)}});
    return months;
}

struct YearsScreen {
    explicit YearsScreen(const QStringList &keys, const QList<QJsonObject> &years = {},
                         const QString &roleName = QStringLiteral("admin"))
    {
        using testsupport::Envelope;
        using testsupport::ScriptedAnswer;
        // Before the resource: its "/annees/{}" would answer these paths.
        f.backend.on("GET", "/annees/months", ScriptedAnswer::json(200, Envelope().success(true).data(monthList())));
        f.backend.on("POST", "/annees/{}/active", [this](const testsupport::RecordedRequest &r) {
            const qint64 id = r.path.section(QLatin1Char('/'), -2, -2).toLongLong();
            QJsonObject active;
            for (QJsonObject &row : resource->rows()) {
                const bool chosen = row.value("id").toInteger() == id;
                row.insert("status", chosen);
                if (chosen)
                    active = row;
            }
            return ScriptedAnswer::json(200, Envelope().success(true).message("Année activée").data(active));
        });
        resource = &f.declare(QStringLiteral("/annees"), {QStringLiteral("nom")}, {QStringLiteral("instance_id")});
        resource->seed(years);
        // In place of the resource's own: the back end files a new year under the signed-in user's
        // establishment and lists its months as numbers.
        f.backend.on("POST", "/annees", [this](const testsupport::RecordedRequest &r) {
            QJsonObject row = r.json().toObject();
            const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
            row.insert("id", resource->nextId++);
            row.insert("instance_id", testsupport::FeatureFixture::kInstance);
            row.insert("mois_ids", row.value("selectedMonths"));
            row.insert("status", false);
            row.insert("created_at", now);
            row.insert("updated_at", now);
            resource->rows().append(row);
            return ScriptedAnswer::json(201, Envelope().success(true).data(row));
        });
        f.routes->state().user = testsupport::SessionRoutes::sampleUser(7, roleName);
        f.signIn(keys);
        service = app::ServiceRegistry::instance().put<app::AnneeApiService>(
            std::make_unique<app::AnneeApiService>(f.restContext(), f.database.get()));
        app::SyncService::Options o;
        o.context = f.restContext();
        o.database = f.database.get();
        o.requestTimeout = std::chrono::milliseconds(2000);
        f.sync = std::make_unique<app::SyncService>(o);
        controller = std::make_unique<app::AnneeApiController>(*service);
        controller->setUiPort(&f.ui);
        controller->setSearchDelay(std::chrono::milliseconds(10));
    }

    // Started as the registry starts it; waits for the first page.
    void start()
    {
        controller->onInit();
        QTRY_VERIFY(!controller->busy());
    }

    QVariantMap row(const QString &id)
    {
        app::SqliteConnection *db = QCoro::waitFor(f.database->database());
        const auto rows = db->query(QStringLiteral("SELECT * FROM annees WHERE id = ?"), {id});
        return rows.isEmpty() ? QVariantMap() : rows.first();
    }

    testsupport::FeatureFixture f;
    testsupport::PagedResource *resource = nullptr;
    app::AnneeApiService *service = nullptr;
    std::unique_ptr<app::AnneeApiController> controller;
};

} // namespace anneestest
