#pragma once

// The enrolment controller as the list screen, the drafts and the openers
// meet it: a real database file, the fake back end with a signed-in user of
// establishment 12, the enrolment and students services on them, and the
// controller started as its route starts it. The list answers are scripted
// per test.
#include "tests/shell/inscriptions/inscription_controller_access.h"
#include "tests/shell/inscriptions/inscription_controller_world.h"
#include "tests/support/feature_fixture.h"

#include "app/core/service_registry.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/services/eleves/eleve_api_service.h"
#include "app/services/inscriptions/inscription_api_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace inscription_list_world {

// A list row as the back end sends it.
inline QJsonObject row(qint64 id, const QString &nom, qint64 eleveId = 0, const QString &matricule = QString())
{
    return QJsonObject{{"id", id},
                       {"uuid", QStringLiteral("uuid-%1").arg(id)},
                       {"section", "Primaire"},
                       {"eleve", QJsonObject{{"id", eleveId ? eleveId : id + 100},
                                             {"nom", nom},
                                             {"prenom", "Awa"},
                                             {"matricule", matricule}}},
                       {"classe", QJsonObject{{"id", 5}, {"nom", "CM2 A"}}}};
}

inline testsupport::ScriptedAnswer page(const QJsonArray &rows, int currentPage, int total, int perPage = 15)
{
    testsupport::Envelope envelope;
    envelope.success(true).data(rows).pagination(currentPage, perPage, total);
    return testsupport::ScriptedAnswer::json(200, envelope);
}

inline QStringList nomsOf(const QList<QVariantMap> &rows)
{
    QStringList noms;
    for (const QVariantMap &r : rows)
        noms << r.value("eleve").toMap().value("nom").toString();
    return noms;
}

class World {
public:
    explicit World(const QStringList &keys = {QStringLiteral("afficher_inscription"),
                                              QStringLiteral("créer_inscription"),
                                              QStringLiteral("modifier_inscription"),
                                              QStringLiteral("supprimer_inscription")},
                   bool start = true)
    {
        f.signIn(keys);
        // Until a test scripts it, the list is empty.
        f.backend.on("GET", "/inscriptions", page({}, 1, 0));
        inscriptions = inscription_controller_world::putInscriptionService(f);
        eleves = f.putService<app::EleveApiService>();
        controller = std::make_unique<app::InscriptionApiController>(f.database.get());
        if (start)
            startController();
    }

    ~World()
    {
        if (controller) {
            controller->onClose();
            controller->close();
        }
    }

    void startController()
    {
        controller->onInit(1280);
        QTRY_VERIFY(controller->canAfficherInscription());
        settle();
    }

    // Lets the loads under way end: at least `ms`, then until nothing
    // started is still on its way (a loaded machine takes longer).
    void settle(int ms = 150)
    {
        QTest::qWait(ms);
        testsupport::settleUntil(
            [this]() { return !controller || app::InscriptionApiControllerTestAccess::idle(*controller); });
    }

    int listRequests() const { return f.backend.count("GET", "/inscriptions"); }

    testsupport::FeatureFixture f;
    app::InscriptionApiService *inscriptions = nullptr;
    app::EleveApiService *eleves = nullptr;
    std::unique_ptr<app::InscriptionApiController> controller;
};

} // namespace inscription_list_world
