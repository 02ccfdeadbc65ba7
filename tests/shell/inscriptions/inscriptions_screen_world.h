/*
 * Serves enrolment rows built in memory through fake routes to a real service and controller. The
 * constructor fills the rows and the form data, installs the routes, signs in, then starts the
 * service, and the request log is emptied last. The route handlers read the World's own members
 * when a request comes in, so a test that edits them changes the next answer. The services and the
 * controller live in the process-wide registry, and the World keeps plain pointers to them. Since
 * it also replaces the current animation clock, two Worlds must not overlap.
 */
#pragma once

// What the enrolment screens' tests start from: a real database file, the
// fake back end with the enrolment routes (a paged list of 15 with search
// and filters, one enrolment by uuid, its deletion, the form data), a
// signed-in session with the keys the test chooses, the enrolment service
// on them and the route's controller registered as the binding does.
#include "tests/support/fake_ui_port.h"
#include "tests/support/feature_fixture.h"
#include "tests/support/settle.h"

#include "app/core/service_registry.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/services/eleves/eleve_api_service.h"
#include "app/services/inscriptions/inscription_api_service.h"
#include "app/widgets/animation_clock.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTest>

#include <functional>
#include <memory>

namespace inscriptions_screen_world {

// Everything that varies comes from `i`, so a test can predict a row: for i = 4 the uuid is ins-4,
// the id 504, the class CM2 (4 % 3 + 1), the creation day 2024-09-05 and the photo an empty text,
// as for every even `i`. Amounts come as spaced text, plain text and numbers, and the month
// statuses in differing spellings, so whatever reads a row has to cope with all of these forms.
inline QJsonObject enrolment(int i, const QString &cycle = QStringLiteral("Primaire"))
{
    const int classe = i % 3 + 1;
    return QJsonObject{
        {"id", 500 + i},
        {"uuid", QStringLiteral("ins-%1").arg(i)},
        {"instance_id", 12},
        {"section", cycle},
        {"created_at", QStringLiteral("2024-09-%1T10:00:00+02:00").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))},
        {"updated_at", "2024-09-30T08:07:00Z"},
        {"eleve", QJsonObject{{"id", 900 + i},
                              {"prenom", QStringLiteral("Awa%1").arg(i)},
                              {"nom", QStringLiteral("Diallo")},
                              {"matricule", QStringLiteral("MAT-%1").arg(i)},
                              {"photo", i % 2 ? QStringLiteral("photos/e%1.jpg").arg(i) : QString()},
                              {"telephone2", " 622 00 00 00 "}}},
        {"parent", QJsonObject{{"prenom", "Mamadou"}, {"nom", "Diallo"}, {"telephone", "620000001"}}},
        {"classe", QJsonObject{{"id", classe}, {"nom", QStringLiteral("CM%1").arg(classe)}, {"cycle", cycle}}},
        {"groupe", QJsonObject{{"id", 7}, {"nom", "A"}}},
        {"annee", QJsonObject{{"id", 3}, {"nom", "2024-2025"}}},
        {"scolarite", QJsonObject{{"montant_total", "1 500 000"},
                                  {"reduction", 0},
                                  {"montant_payer", "150 000"},
                                  {"montant_restant", "1350000"},
                                  {"status", "partiel"},
                                  {"paiements", QJsonArray{QJsonObject{{"montant", "150 000"},
                                                                       {"modalite", "mois"},
                                                                       {"date_paiement", "2024-09-05T10:00:00+02:00"},
                                                                       {"recu", "R-001"}}}},
                                  {"mois", QJsonArray{QJsonObject{{"mois", "Octobre"}, {"status", "PAYÉ"}, {"montant", 150000}},
                                                      QJsonObject{{"mois", "Novembre"}, {"status", "Paye"}},
                                                      QJsonObject{{"mois", "Décembre"}, {"status", "non_payé"}}}}}}};
}

class World
{
public:
    // `keys` are the rights given to the session at sign-in. The default of 40 rows fills three
    // pages of 15, 15 and 10.
    explicit World(const QStringList &keys, int rows = 40)
        : clock(app::AnimationClock::Mode::Manual)
    {
        // The clock in place is remembered before it is replaced; the destructor needs it to put
        // things back.
        previousClock = app::AnimationClock::current();
        app::AnimationClock::setCurrent(&clock);
        // Every fourth row (3, 7, 11...) is Lycée, so the default 40 rows hold 10 Lycée and 30
        // Primaire.
        for (int i = 0; i < rows; ++i)
            server << enrolment(i, i % 4 == 3 ? QStringLiteral("Lycée") : QStringLiteral("Primaire"));
        // The rows use classes 1 to 3 whatever their cycle, so choosing class 11 as a filter gives
        // an empty list.
        formData = QJsonObject{
            {"classes", QJsonArray{QJsonObject{{"id", 1}, {"nom", "CM1"}, {"cycle", "Primaire"}, {"is_active", true}},
                                   QJsonObject{{"id", 2}, {"nom", "CM2"}, {"cycle", "Primaire"}, {"is_active", true}},
                                   QJsonObject{{"id", 3}, {"nom", "CM3"}, {"cycle", "Primaire"}, {"is_active", true}},
                                   QJsonObject{{"id", 11}, {"nom", "10e"}, {"cycle", "Lycée"}, {"is_active", true}}}},
            {"groupes", QJsonArray{QJsonObject{{"id", 7}, {"nom", "A"}}, QJsonObject{{"id", 8}, {"nom", "B"}}}},
            {"mois", QJsonArray{}}};
        // The routes stand before the sign-in and the service's start, so a request sent by either
        // would already find its answer.
        install();
        f.signIn(keys);
        auto options = app::InscriptionApiService::Options();
        const QString prefs = f.dir.filePath(QStringLiteral("prefs.ini"));
        // The path is captured by value because the service may call this after the constructor
        // has returned. Each call opens the same ini file in the fixture's directory, which keeps
        // the tests away from the user's own settings.
        options.openPreferences = [prefs]() { return std::make_unique<QSettings>(prefs, QSettings::IniFormat); };
        auto made = std::make_unique<app::InscriptionApiService>(f.restContext(), f.database.get(), options);
        // Runs the event loop until the start-up task has ended, so the service is initialised
        // before it is registered.
        QCoro::waitFor(made->onInit());
        // Ownership passes to the registry here; `service` is a borrowed pointer, valid until the
        // registry is cleared.
        service = app::ServiceRegistry::instance().put<app::InscriptionApiService>(std::move(made));
        f.putService<app::EleveApiService>();
        // Drops whatever the set-up sent, so that a test's request counts begin at zero.
        f.backend.clearRequests();
    }

    ~World()
    {
        // Must happen in the destructor's body: the service and the controller were given the
        // fixture's database, and the members are destroyed only after the body ends.
        app::ServiceRegistry::instance().clear();
        // The current clock points at the member `clock`, so the earlier one has to return before
        // that member goes.
        app::AnimationClock::setCurrent(previousClock);
    }

    // The route's controller, made as the binding makes it (its start runs).
    app::InscriptionApiController *makeController()
    {
        // The factory captures the database pointer alone, and the lookup below is what makes the
        // registry build the controller. The registry keeps ownership, so callers must not delete
        // the result.
        auto &registry = app::ServiceRegistry::instance();
        app::AppDatabase *database = f.database.get();
        registry.lazyPut<app::InscriptionApiController>(
            [database]() { return std::make_unique<app::InscriptionApiController>(database); },
            app::RegistryOptions{false, {}});
        controller = registry.findOrNull<app::InscriptionApiController>();
        return controller;
    }

    // Counts from the last time the request log was cleared, which the constructor does at its
    // end.
    int listRequests() const { return f.backend.count(QStringLiteral("GET"), QStringLiteral("/inscriptions")); }

    // Runs the loop until `done` holds (at most `ms`).
    static bool settle(const std::function<bool()> &done, int ms = testsupport::kSettleMs)
    {
        // Returns false when the time runs out, so the caller has to check the result.
        return QTest::qWaitFor(done, ms);
    }

    // Declared first and therefore destroyed last, after the members below it.
    testsupport::FeatureFixture f;
    testsupport::FakeUiPort ui;
    app::AnimationClock clock;
    app::AnimationClock *previousClock = nullptr;
    // The rows behind the list and the single-enrolment routes, read afresh for each request.
    QList<QJsonObject> server;
    QJsonObject formData;
    app::InscriptionApiService *service = nullptr;
    // Null until makeController() has run.
    app::InscriptionApiController *controller = nullptr;

private:
    void install()
    {
        using testsupport::Envelope;
        using testsupport::RecordedRequest;
        using testsupport::ScriptedAnswer;
        f.backend.on(QStringLiteral("GET"), QStringLiteral("/inscriptions"), [this](const RecordedRequest &request) {
            // A missing or unreadable page number converts to 0 and is raised to 1.
            const int page = std::max(1, request.query.queryItemValue(QStringLiteral("page")).toInt());
            const QString search = request.query.queryItemValue(QStringLiteral("search")).toLower();
            const QString classe = request.query.queryItemValue(QStringLiteral("classe_id"));
            const QString cycle = request.query.queryItemValue(QStringLiteral("cycle"));
            QJsonArray matches;
            for (const QJsonObject &row : server) {
                const QJsonObject eleve = row.value("eleve").toObject();
                // The search ignores case and looks at the first name and the matricule, not at
                // the family name: "awa1" finds Awa1 and Awa10 to Awa19, while "diallo" finds
                // nothing.
                if (!search.isEmpty() && !eleve.value("prenom").toString().toLower().contains(search)
                    && !eleve.value("matricule").toString().toLower().contains(search))
                    continue;
                // An absent parameter is an empty text and filters nothing. The filters add up: a
                // row has to pass the search, the class and the cycle.
                if (!classe.isEmpty() && QString::number(row.value("classe").toObject().value("id").toInt()) != classe)
                    continue;
                if (!cycle.isEmpty() && row.value("section").toString() != cycle)
                    continue;
                matches.append(row);
            }
            QJsonArray pageRows;
            // With 40 matches, page 3 covers indexes 30 to 39, the end being the smaller of 40 and
            // 45. A page beyond the last one gives an empty array, not an error.
            for (int i = (page - 1) * 15; i < std::min<int>(matches.size(), page * 15); ++i)
                pageRows.append(matches.at(i));
            const int total = int(matches.size());
            QJsonObject body = Envelope().success(true).data(pageRows).toJson();
            // The total counts the matches after filtering. The last page is rounded up: 40 gives
            // 54 / 15 = 3, and no match at all still gives 1.
            body.insert("pagination", QJsonObject{{"current_page", page},
                                                  {"last_page", std::max(1, (total + 14) / 15)},
                                                  {"per_page", 15},
                                                  {"total", total}});
            return ScriptedAnswer::json(200, body);
        });
        f.backend.on(QStringLiteral("GET"), QStringLiteral("/inscriptions/show/{}"),
                     [this](const RecordedRequest &request) {
                         // The uuid is the last segment of the requested path.
                         const QString uuid = request.route.section(QLatin1Char('/'), -1);
                         for (const QJsonObject &row : server)
                             if (row.value("uuid").toString() == uuid)
                                 return ScriptedAnswer::json(200, Envelope().success(true).data(row));
                         return ScriptedAnswer::json(
                             404, Envelope().success(false).message(QStringLiteral("Inscription non trouvée")));
                     });
        // The answer is fixed and leaves `server` alone: a test that expects the row to be gone
        // from the next list has to remove it from there itself.
        f.backend.on(QStringLiteral("DELETE"), QStringLiteral("/inscriptions/{}"),
                     ScriptedAnswer::json(200, Envelope().success(true).message(QStringLiteral("Supprimée"))));
        f.backend.on(QStringLiteral("GET"), QStringLiteral("/inscriptions/form-data"),
                     [this](const RecordedRequest &) {
                         return ScriptedAnswer::json(200, Envelope().success(true).data(formData));
                     });
    }
};

} // namespace inscriptions_screen_world
