// Courses written offline meet a whole synchronisation run against the
// school back end, on a real database file.
#include "tests/support/feature_fixture.h"
#include "tests/support/school_backend.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/data/models/matiere.h"
#include "app/database/daos/matiere_dao.h"
#include "app/database/temporary_ids.h"
#include "app/services/cours/cour_api_service.h"
#include "app/services/sync/sync_rest_client.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace app;
using testsupport::FeatureFixture;

// Takes one course and its subject from an offline write to agreement between the device's
// database and the school back end. Both rows start under temporary ids, the first run swaps these
// for server ids on each side, and a second run brings home a deletion made on the back end. Order
// matters: the back end is installed before sign-in and before the service starts, and the
// connection is cut before the first write so that nothing is sent early. The checks then read the
// local tables and the back end's rows in turn and compare them.
class CourSyncRunTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after each test function, a failed one included. The registry is a single
    // shared instance, so a service left in it would still be there for the next test.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // A course made offline on a subject made offline: after one run both
    // are on the back end and the course names the subject's server id,
    // here and there. A course the back end deletes goes at the next run.
    void offlineCourseOnOfflineSubject()
    {
        FeatureFixture f;
        testsupport::SchoolBackend school(f.backend, FeatureFixture::kInstance, 8);
        school.install();
        f.signIn({QStringLiteral("afficher_emploi_du_temps"), QStringLiteral("créer_emploi_du_temps")});
        auto *service = f.putService<CourApiService>();
        QCoro::waitFor(service->onInit());
        f.startSync();
        SqliteConnection *db = QCoro::waitFor(f.database->database());

        f.goOffline();
        // Kept as a number because the draft below points to the subject by it, while the model
        // holds its id as text.
        const qint64 subjectId = QCoro::waitFor(TemporaryIds::take(*f.database));
        Matiere matiere;
        matiere.id = QString::number(subjectId);
        matiere.nom = QStringLiteral("Éducation civique");
        matiere.instanceId = FeatureFixture::kInstance;
        // The row goes in through its DAO and not through a service call, so the run itself has to
        // find it and send it.
        QVERIFY(QCoro::waitFor(MatiereDao(*f.database).insertOrUpdate(matiere, false)));
        CourApiService::CourDraft draft;
        // Class, user and group come from rows the back end already holds, which leaves the
        // subject as the one reference without a server id.
        draft.classeId = school.rows(QStringLiteral("/classes")).first().toObject().value("id").toInteger();
        draft.matiereId = subjectId;
        draft.utilisateurId = school.rows(QStringLiteral("/users")).first().toObject().value("id").toInteger();
        draft.groupeId = school.rows(QStringLiteral("/groupes")).first().toObject().value("id").toInteger();
        draft.jour = QStringLiteral("Vendredi");
        draft.heureDebut = QStringLiteral("15:00");
        draft.heureFin = QStringLiteral("16:00");
        const auto created = QCoro::waitFor(service->store(draft));
        QVERIFY(created.outcome.keptLocally());
        const qint64 localCourse = created.record->id;
        QVERIFY(localCourse < 0);
        QCOMPARE(created.record->matiere->nom, QStringLiteral("Éducation civique"));

        f.goOnline();
        // A single run must carry both rows. Its status alone would not show that, hence the
        // checks on each side below.
        QCoro::waitFor(f.sync->syncAll());
        QCOMPARE(f.sync->status(), QStringLiteral("completed"));

        // Looked up by name, since the id it was written under should be gone by now.
        const QVariantMap subject =
            db->query("SELECT * FROM matieres WHERE nom = ?", {QStringLiteral("Éducation civique")}).first();
        const qint64 serverSubject = subject.value("id").toLongLong();
        QVERIFY(serverSubject > 0);
        QCOMPARE(subject.value("sync_status").toString(), QStringLiteral("synced"));
        QVERIFY(!school.row(QStringLiteral("/matieres"), serverSubject).isEmpty());

        // A row left under its temporary id would stand beside the server's copy and show the
        // course twice.
        QCOMPARE(db->queryValue("SELECT COUNT(*) FROM cours WHERE id < 0").toInt(), 0);
        const QList<QVariantMap> courses = db->query("SELECT * FROM cours WHERE jour = 'Vendredi' AND heure_debut = "
                                                     "'15:00' AND is_deleted = 0");
        QCOMPARE(courses.size(), 1);
        const qint64 serverCourse = courses.first().value("id").toLongLong();
        QVERIFY(serverCourse > 0);
        // The reference was stored with the temporary id, so the run has to rewrite it here as
        // well as in what it sends.
        QCOMPARE(courses.first().value("matiere_id").toLongLong(), serverSubject);
        QCOMPARE(courses.first().value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(courses.first().value("matiere_nom").toString(), QStringLiteral("Éducation civique"));
        const QJsonObject onServer = school.row(QStringLiteral("/cours"), serverCourse);
        QCOMPARE(onServer.value("matiere_id").toInteger(), serverSubject);
        // The subject went first: the course was never sent with its
        // temporary id.
        for (const auto &request : f.backend.requestsTo("POST", "/cours"))
            QVERIFY(request.json().toObject().value("matiere_id").toInteger() > 0);

        // Deleted on the back end by someone else: gone at the next run.
        SyncRestClient other(f.restContext());
        // The request goes straight to the back end, so the local row knows nothing of the
        // deletion until the next run.
        QVERIFY(QCoro::waitFor(other.request(HttpRequest::del(QStringLiteral("/cours/%1").arg(serverCourse)))).ok());
        QCoro::waitFor(f.sync->syncAll());
        // The row stays in the table with a flag, which is why it can still be read by its server
        // id.
        QCOMPARE(f.row(QStringLiteral("cours"), serverCourse).value("is_deleted").toInt(), 1);
        QCOMPARE(db->queryValue("SELECT COUNT(*) FROM cours WHERE is_deleted = 0").toInt(),
                 school.rowCount(QStringLiteral("/cours")));
    }
};

// The include below brings in the code moc generates for a Q_OBJECT class declared in a .cpp file;
// without it the class would not link.
TAVELO_TEST(CourSyncRunTest)
#include "cour_sync_run_test.moc"
