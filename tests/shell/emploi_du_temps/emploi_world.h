/*
 * Canned courses and lists go into the fake back end first, then the session is opened, the two
 * services are registered and initialised, and two classes are written to the database.
 * Constructing EmploiWorld runs these steps in that order, waits for the asynchronous ones and
 * ends with an empty request log. A test then asks controller() for a started controller, which
 * borrows the services and the fixture's UI port, and calls settle() before reading its state. The
 * free functions supply the rights and the JSON that the constructor uses.
 */
#pragma once

// What the timetable's tests start from: a signed-in user with the chosen
// keys, a database file, the fake back end holding the courses ("/cours",
// filtered by class, teacher and day) and the form's lists, the course and
// class services registered as start-up registers them, and the
// synchronisation service that sends the courses' writes.
#include "tests/support/feature_fixture.h"
#include "tests/support/settle.h"

#include "app/core/service_registry.h"
#include "app/data/models/classe.h"
#include "app/database/daos/classe_dao.h"
#include "app/modules/emploi_du_temps/controllers/emploi_du_temps_controller.h"
#include "app/services/classes/classe_api_service.h"
#include "app/services/cours/cour_api_service.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace emploitest {

// Built on the first call and then kept, so the returned reference stays good for the rest of the
// program, including as EmploiWorld's default argument.
inline const QStringList &allEmploiKeys()
{
    static const QStringList keys{QStringLiteral("afficher_emploi_du_temps"), QStringLiteral("créer_emploi_du_temps"),
                                  QStringLiteral("modifier_emploi_du_temps"),
                                  QStringLiteral("supprimer_emploi_du_temps"), QStringLiteral("afficher_classe")};
    return keys;
}

inline QJsonObject serverCourse(qint64 id, const QString &jour, const QString &debut, qint64 classe, qint64 matiere,
                                qint64 teacher)
{
    // The first two characters are read as the hour, so `debut` needs a two-digit hour: "07:00"
    // gives 7, and the end becomes "08:00". Minutes are not carried into the end.
    const int hour = debut.left(2).toInt();
    // Subject names are picked by id modulo the list's length, so larger ids wrap round: 1 gives
    // Français and 2 Anglais, as formLists names them, and 7 gives Français again.
    const QStringList subjects{"Mathématiques", "Français", "Anglais", "Histoire", "Physique", "SVT"};
    const QStringList teachers{"Diallo", "Camara", "Bah"};
    return QJsonObject{
        {"id", id},
        {"jour", jour},
        {"heure_debut", debut},
        {"heure_fin", QStringLiteral("%1:00").arg(hour + 1, 2, 10, QLatin1Char('0'))},
        {"classe_id", classe},
        {"groupe_id", 4},
        {"matiere_id", matiere},
        {"utilisateur_id", teacher},
        {"instance_id", testsupport::FeatureFixture::kInstance},
        {"classe", QJsonObject{{"id", classe}, {"nom", classe == 3 ? "6ème A" : "5ème B"}}},
        {"matiere", QJsonObject{{"id", matiere}, {"nom", subjects.at(int(matiere % subjects.size()))}}},
        {"utilisateur",
         QJsonObject{{"id", teacher}, {"nom", teachers.at(int(teacher % 3))}, {"prenom", "Prof"}}},
    };
}

// Twelve courses of class 3 across the week.
inline QList<QJsonObject> twelveCourses()
{
    QList<QJsonObject> rows;
    const QStringList jours{"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi"};
    for (int i = 0; i < 12; ++i) {
        // The step of 3 modulo 11 keeps the hours between 7 and 17 and sets the two courses of one
        // day apart: i = 0 and i = 6 both fall on Lundi, at 07:00 and at 7 + 18 % 11 = 14:00.
        const QString debut = QStringLiteral("%1:00").arg(7 + (i * 3) % 11, 2, 10, QLatin1Char('0'));
        rows << serverCourse(100 + i, jours.at(i % 6), debut, 3, i + 1, 20 + i % 3);
    }
    return rows;
}

// The form's lists as the back end gives them; `assignments` adds each
// teacher's classes.
inline QJsonObject formLists(bool assignments)
{
    QJsonObject diallo{{"id", 20}, {"nom", "Diallo"}, {"prenom", "Awa"}, {"full_name", "Awa Diallo"}};
    QJsonObject camara{{"id", 21}, {"nom", "Camara"}, {"prenom", "Sékou"}, {"full_name", "Sékou Camara"}};
    // Without a "full_name", this teacher can be shown from the name and first name alone.
    QJsonObject bah{{"id", 22}, {"nom", "Bah"}, {"prenom", "Fanta"}};
    if (assignments) {
        // The same key comes in three shapes: a number, a number written as text, and an empty
        // list. When `assignments` is false the key is absent, which is a different case from the
        // empty list.
        diallo.insert("classe_ids", QJsonArray{3});
        camara.insert("classe_ids", QJsonArray{"4"});
        bah.insert("classe_ids", QJsonArray{});
    }
    return QJsonObject{
        {"classes", QJsonArray{QJsonObject{{"id", 3}, {"nom", "6ème A"}}, QJsonObject{{"id", 4}, {"nom", "5ème B"}}}},
        {"groupes", QJsonArray{QJsonObject{{"id", 4}, {"nom", "G1"}}, QJsonObject{{"id", 5}, {"nom", "G2"}}}},
        {"matieres", QJsonArray{QJsonObject{{"id", 1}, {"nom", "Français"}}, QJsonObject{{"id", 2}, {"nom", "Anglais"}}}},
        {"enseignants", QJsonArray{diallo, camara, bah}},
        {"jours", QJsonArray{"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"}},
    };
}

struct EmploiWorld {
    explicit EmploiWorld(const QStringList &keys = allEmploiKeys(), bool assignments = true,
                         std::optional<QJsonObject> signedInUser = std::nullopt)
    {
        cours = &f.declare(QStringLiteral("/cours"), {}, {"classe_id", "utilisateur_id", "jour"});
        cours->seed(twelveCourses());
        f.backend.on("GET", "/cours/form-data",
                     testsupport::ScriptedAnswer::json(200, testsupport::Envelope().success(true).data(formLists(assignments))));
        // Replaced before signIn runs, so that the sign-in meets the chosen user.
        if (signedInUser)
            f.routes->state().user = *signedInUser;
        f.signIn(keys);
        auto &registry = app::ServiceRegistry::instance();
        // The registry receives the services' ownership; the pointers kept here are borrowed.
        coursService = registry.put<app::CourApiService>(
            std::make_unique<app::CourApiService>(f.restContext(), f.database.get()));
        classes = registry.put<app::ClasseApiService>(
            std::make_unique<app::ClasseApiService>(f.restContext(), f.database.get()));
        QCoro::waitFor(coursService->onInit());
        QCoro::waitFor(classes->onInit());
        // Written straight to the database, so the two classes are there before a GET of
        // "/classes" is made. Ids and names agree with the answer set below.
        for (const auto &[id, nom] : {std::pair<const char *, const char *>{"3", "6ème A"}, {"4", "5ème B"}}) {
            app::Classe classe;
            classe.id = QString::fromLatin1(id);
            classe.nom = QString::fromUtf8(nom);
            classe.instanceId = QString::number(testsupport::FeatureFixture::kInstance);
            QCoro::waitFor(app::ClasseDao(*f.database).insertOrUpdate(classe, true));
        }
        f.backend.on("GET", "/classes",
                     testsupport::ScriptedAnswer::json(
                         200, testsupport::Envelope().success(true).data(QJsonArray{
                                  QJsonObject{{"id", 3}, {"nom", "6ème A"}, {"instance_id", testsupport::FeatureFixture::kInstance}},
                                  QJsonObject{{"id", 4}, {"nom", "5ème B"}, {"instance_id", testsupport::FeatureFixture::kInstance}}})
                                  .pagination(1, 200, 2)));
        f.startSync();
        // Comes last so that request counts in a test leave out the traffic of this set-up.
        f.backend.clearRequests();
    }

    std::unique_ptr<app::EmploiDuTempsController> controller(const QVariant &arguments = {})
    {
        auto made = std::make_unique<app::EmploiDuTempsController>(*coursService, *classes);
        // The port is in place before start(), whose work may need it. The caller owns the
        // controller and must drop it before this world, whose port it points to.
        made->setUiPort(&f.ui);
        made->start(arguments);
        return made;
    }

    // Waits until nothing of the controller loads any more.
    static void settle(app::EmploiDuTempsController &c)
    {
        // Lets the event loop run first, so that queued work can raise its flag. Tested at once,
        // the three flags could still be down and the wait would end too early.
        QTest::qWait(20);
        testsupport::settleUntil([&c]() { return !c.isLoading() && !c.isLoadingFormData() && !c.isSaving(); });
    }

    testsupport::FeatureFixture f;
    testsupport::PagedResource *cours = nullptr;
    app::CourApiService *coursService = nullptr;
    app::ClasseApiService *classes = nullptr;
};

} // namespace emploitest
