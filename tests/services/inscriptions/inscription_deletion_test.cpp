// Deleting enrolments on a real database file and the fake back end: a
// record of this machine only leaves with its own queued operation, a
// batch student leaves its batch, a deletion made offline (of a cached
// record or of one the cache never held) is sent later, a refusal restores
// the row, a lost answer keeps the deletion; and the reconciliation, which
// marks nothing unless it read every page.
#include "tests/services/inscriptions/inscription_backend.h"
#include "tests/services/inscriptions/inscription_test_env.h"
#include "tests/support/test_registry.h"

#include "app/database/daos/inscription_dao.h"
#include "app/database/daos/pending_inscription_dao.h"

#include <QTest>

using namespace app;
using testsupport::Envelope;
using testsupport::InscriptionBackend;
using testsupport::InscriptionTestEnv;
using testsupport::ScriptedAnswer;

namespace {

// Shaped like an item of the server's listing: 555 gives the uuid srv-555, without the "local-"
// prefix that deletions() checks for later.
QVariantMap cachedEnrolment(qint64 id, const QString &nom)
{
    return {{"id", id},
            {"uuid", QStringLiteral("srv-%1").arg(id)},
            {"instance_id", 12},
            {"created_at", "2024-10-01T08:00:00.000000Z"},
            {"updated_at", "2024-10-01T08:00:00.000000Z"},
            {"eleve", QVariantMap{{"nom", nom}}}};
}

// Only the student's name varies, so a test can tell its rows apart by it.
InscriptionApiService::SaveInput deletionStudent(const QString &nom)
{
    InscriptionApiService::SaveInput in;
    in.nomParent = QStringLiteral("Condé");
    in.prenomParent = QStringLiteral("Ibrahima");
    in.telephoneParent = QStringLiteral("624555666");
    in.nomEleve = nom;
    in.prenomEleve = QStringLiteral("Mariam");
    in.cycle = QStringLiteral("Primaire");
    in.classe = QStringLiteral("7");
    in.groupe = QStringLiteral("3");
    return in;
}

// The total stays 150 whatever is passed, even for an empty listing; the items and last_page are
// what set one scenario apart from another.
ScriptedAnswer enrolmentPage(const QJsonArray &items, int page, int lastPage)
{
    QJsonObject body{{"success", true},
                     {"data", items},
                     {"pagination", QJsonObject{{"current_page", page}, {"last_page", lastPage}, {"per_page", 100},
                                                {"total", 150}}}};
    return ScriptedAnswer::json(200, body);
}

} // namespace

// Each test method builds its own environment, so no row, queued answer or request count passes
// from one to the next.
class InscriptionDeletionTest : public QObject {
    Q_OBJECT
private slots:
    void deletions_data();
    void deletions();
    void aLocalRowLeavesOnlyItsOwnQueuedOperation();
    void aBatchStudentLeavesItsBatch();
    void reconciliation();
};

// Qt Test runs deletions() once per row below. The values must follow the order of the columns,
// and the offline rows carry a 200 that is never requested.
void InscriptionDeletionTest::deletions_data()
{
    QTest::addColumn<QString>("setup");       // "local", "cached", "absent"
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("deleteStatus");    // 0: connection dropped
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("afterDelete"); // "gone", "soft", "confirmed", "restored"
    QTest::addColumn<int>("deleteRequests");
    QTest::newRow("local only, offline") << "local" << false << 200 << true << "gone" << 0;
    QTest::newRow("local only, online") << "local" << true << 200 << true << "gone" << 0;
    QTest::newRow("cached, offline") << "cached" << false << 200 << true << "soft" << 0;
    QTest::newRow("cached, online, 200") << "cached" << true << 200 << true << "confirmed" << 1;
    // A 404 counts as success: the record is already gone on the server, which is what the
    // deletion wanted.
    QTest::newRow("cached, online, 404") << "cached" << true << 404 << true << "confirmed" << 1;
    QTest::newRow("cached, online, 403 restores") << "cached" << true << 403 << false << "restored" << 1;
    QTest::newRow("cached, online, no answer") << "cached" << true << 0 << true << "soft" << 1;
    QTest::newRow("not cached, offline: tombstone") << "absent" << false << 200 << true << "soft" << 0;
}

// Prepares the record, sets the connection and the DELETE answer, deletes, then checks one of four
// outcomes. Only the "soft" outcome goes on to a second phase, where the kept deletion is pushed.
void InscriptionDeletionTest::deletions()
{
    QFETCH(QString, setup);
    QFETCH(bool, online);
    QFETCH(int, deleteStatus);
    QFETCH(bool, success);
    QFETCH(QString, afterDelete);
    QFETCH(int, deleteRequests);
    InscriptionTestEnv env;
    InscriptionBackend backend(env.f.backend);

    // The "cached" and "absent" cases keep 555; for "absent" nothing is stored under it before the
    // deletion. The "local" case replaces it with the id given by the save.
    qint64 id = 555;
    if (setup == QLatin1String("local")) {
        // Saving offline keeps the record local, so it has no server counterpart when it is
        // deleted, even in the row that goes online afterwards.
        env.f.goOffline();
        id = QCoro::waitFor(env.service->saveInscription(deletionStudent("Local"))).value("local_id").toLongLong();
    } else if (setup == QLatin1String("cached")) {
        QCoro::waitFor(env.service->cacheListItem(cachedEnrolment(id, "Serveur")));
    }
    // The connection is set after the preparation because the "local" case has just forced it
    // offline.
    if (online)
        env.f.goOnline();
    else
        env.f.goOffline();
    // Built only now, since the "local" case changes the id.
    const QString route = QStringLiteral("/inscriptions/%1").arg(id);
    if (deleteStatus == 0) {
        ScriptedAnswer dropped = ScriptedAnswer::json(200, Envelope().success(true));
        dropped.dropConnection = true;
        env.f.backend.on("DELETE", route, dropped);
    } else {
        Envelope envelope;
        envelope.success(deleteStatus == 200).message(deleteStatus == 403 ? "Suppression interdite" : "ok");
        env.f.backend.on("DELETE", route, ScriptedAnswer::json(deleteStatus, envelope));
    }

    // waitFor runs the event loop until the coroutine ends, so the checks below see its final
    // state.
    const QVariantMap result = QCoro::waitFor(env.service->deleteInscription(id));
    QCOMPARE(result.value("success").toBool(), success);
    // A lost answer is not asked again by the transport.
    const int sent = env.f.backend.count("DELETE", route);
    // Zero for a local record even when online: the server never knew it, so there is nothing to
    // ask it to delete.
    QCOMPARE(sent, deleteRequests);
    const QVariantMap row = env.row("inscriptions", id);
    if (afterDelete == QLatin1String("gone")) {
        // The record and its queued creation share one id and must both go; a creation left in the
        // queue would later send a student the user had deleted.
        QVERIFY(row.isEmpty());
        QVERIFY(env.row("pending_inscriptions", id).isEmpty());
        QVERIFY(result.value("pendingSync").toBool());
        return;
    }
    if (afterDelete == QLatin1String("restored")) {
        // A refusal must undo the local mark and leave the row as synced, so that no later push
        // repeats the deletion.
        QCOMPARE(row.value("is_deleted").toInt(), 0);
        QCOMPARE(row.value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(result.value("message").toString(), QStringLiteral("Suppression interdite"));
        return;
    }
    if (afterDelete == QLatin1String("confirmed")) {
        // The confirmed row stays in the table as deleted and synced instead of being removed.
        QCOMPARE(row.value("is_deleted").toInt(), 1);
        QCOMPARE(row.value("sync_status").toString(), QStringLiteral("synced"));
        return;
    }
    // Kept as a deletion to send: the next push sends it, and a 404 settles it.
    QCOMPARE(row.value("is_deleted").toInt(), 1);
    QCOMPARE(row.value("sync_status").toString(), QStringLiteral("pending"));
    // For the "absent" case this row was created by the deletion itself, and it must not look like
    // a record that exists only on this machine.
    QVERIFY(!row.value("uuid").toString().startsWith("local-"));
    QCOMPARE(result.value("message").toString(), QStringLiteral("Inscription supprimée localement (sera synchronisée plus tard)"));
    env.f.goOnline();
    // Registered after the first deletion, so the 404 answers only the push.
    env.f.backend.on("DELETE", route, ScriptedAnswer::json(404, Envelope().success(false)));
    QCoro::waitFor(env.service->syncPendingLocalInscriptionDeletes());
    // Counted from the earlier total: 0 becomes 1 for the offline rows, and 1 becomes 2 for the
    // lost answer.
    QCOMPARE(env.f.backend.count("DELETE", route), sent + 1);
    QCOMPARE(env.row("inscriptions", id).value("sync_status").toString(), QStringLiteral("synced"));
}

// The queue is matched on the client uuid as well as the id, so that deleting one record cannot
// discard another operation's data.
void InscriptionDeletionTest::aLocalRowLeavesOnlyItsOwnQueuedOperation()
{
    InscriptionTestEnv env;
    env.f.goOffline();
    const qint64 id = QCoro::waitFor(env.service->saveInscription(deletionStudent("A"))).value("local_id").toLongLong();
    // Another operation sits under that id (an older build's row): its
    // client uuid is not the deleted row's.
    env.db->execute("UPDATE pending_inscriptions SET client_uuid = 'autre-operation' WHERE id = ?", {id});
    QVERIFY(QCoro::waitFor(env.service->deleteInscription(id)).value("success").toBool());
    QVERIFY(env.row("inscriptions", id).isEmpty());
    QCOMPARE(env.row("pending_inscriptions", id).value("client_uuid").toString(), QStringLiteral("autre-operation"));
}

// A batch is one queued operation with a row per student, so deleting a student has to rewrite the
// queued content without dropping the rest.
void InscriptionDeletionTest::aBatchStudentLeavesItsBatch()
{
    InscriptionTestEnv env;
    InscriptionBackend backend(env.f.backend);
    env.f.goOffline();
    InscriptionApiService::BatchInput in;
    in.nomParent = QStringLiteral("Bangoura");
    for (const char *nom : {"Premier", "Second"})
        in.eleves << QVariantMap{{"nomEleve", QString::fromLatin1(nom)}, {"classe", "8"}, {"groupe", "2"}};
    // This local_id is the batch's key in pending_inscriptions; the students have their own ids in
    // inscriptions, hence the lookup by name below.
    const qint64 batchId = QCoro::waitFor(env.service->saveMultipleInscriptions(in)).value("local_id").toLongLong();
    const qint64 first = env.db->queryValue("SELECT id FROM inscriptions WHERE eleve_nom = 'Premier'").toLongLong();

    QVERIFY(QCoro::waitFor(env.service->deleteInscription(first)).value("success").toBool());
    QVERIFY(env.row("inscriptions", first).isEmpty());
    // The batch must stay pending, since "Second" is still to be sent.
    QCOMPARE(env.row("pending_inscriptions", batchId).value("sync_status").toString(), QStringLiteral("pending"));

    env.f.goOnline();
    // One operation is counted as synced, and the request body then shows that only the remaining
    // student left with it.
    QCOMPARE(QCoro::waitFor(env.service->syncPendingInscriptions()).value("synced").toInt(), 1);
    const QJsonArray sent = env.f.backend.requestsTo("POST", "/inscriptions/multiple").first().json().toObject().value("eleves").toArray();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().toObject().value("nomEleve").toString(), QStringLiteral("Second"));
    // Rows waiting to be sent have negative ids; none may remain after the push, neither the sent
    // student's nor the deleted one's.
    QCOMPARE(env.count("inscriptions", "id < 0"), 0);
}

// Three passes over the same rows, in an order that matters: the last one relies on 102 having
// been marked by the second.
void InscriptionDeletionTest::reconciliation()
{
    InscriptionTestEnv env;
    for (qint64 id : {101, 102, 103})
        QCoro::waitFor(env.service->cacheListItem(cachedEnrolment(id, "Gardé")));
    // Local work the back end does not know yet is never marked.
    QCoro::waitFor(env.service->inscriptionDao().insertOrUpdate(cachedEnrolment(104, "En attente"), false));

    const QJsonObject kept = QJsonObject::fromVariantMap(cachedEnrolment(101, "Gardé"));
    // Page 2 fails: nothing is marked.
    env.f.backend.enqueue("GET", "/inscriptions", enrolmentPage({kept}, 1, 2));
    // Queued answers are used in order, so this one meets the request for page 2. Page 1 alone
    // lists only 101; trusting it would wrongly mark 102 and 103.
    env.f.backend.enqueue("GET", "/inscriptions", ScriptedAnswer::json(500, Envelope().success(false)));
    QVERIFY(!QCoro::waitFor(env.service->reconcileLocalInscriptionsWithServer()));
    QCOMPARE(env.count("inscriptions", "is_deleted = 1"), 0);

    // Both pages read: what the back end no longer lists is marked.
    env.f.backend.enqueue("GET", "/inscriptions", enrolmentPage({kept}, 1, 2));
    // 103 appears only on page 2, so it survives only if both pages are combined before comparing;
    // 102 is on neither.
    env.f.backend.enqueue("GET", "/inscriptions", enrolmentPage({QJsonObject::fromVariantMap(cachedEnrolment(103, "Gardé"))}, 2, 2));
    QVERIFY(QCoro::waitFor(env.service->reconcileLocalInscriptionsWithServer()));
    QCOMPARE(env.row("inscriptions", 102).value("is_deleted").toInt(), 1);
    QCOMPARE(env.row("inscriptions", 101).value("is_deleted").toInt(), 0);
    QCOMPARE(env.row("inscriptions", 103).value("is_deleted").toInt(), 0);
    // 104 is in neither page either, but it was stored as not synced, and that keeps it.
    QCOMPARE(env.row("inscriptions", 104).value("is_deleted").toInt(), 0);

    // An empty listing marks nothing.
    env.f.backend.enqueue("GET", "/inscriptions", enrolmentPage({}, 1, 1));
    // The pass still reports success, unlike the one with the failed page.
    QVERIFY(QCoro::waitFor(env.service->reconcileLocalInscriptionsWithServer()));
    // The one marked row is 102 from the pass before; taking the empty listing at its word would
    // have added 101 and 103.
    QCOMPARE(env.count("inscriptions", "is_deleted = 1"), 1);
}

// The class is declared in a .cpp with Q_OBJECT, so the moc output has to be included after it.
TAVELO_TEST(InscriptionDeletionTest)
#include "inscription_deletion_test.moc"
