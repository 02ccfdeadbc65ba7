// The local-first enrolment saves on a real database file and the fake back
// end: what is stored offline, what a restart replays (one creation per
// client uuid, the provisional rows giving way to the back end's), how each
// answer settles the queue, saves made within one second, a replay that
// meets a save's own push, and the attachments that cannot go.
#include "tests/services/inscriptions/inscription_backend.h"
#include "tests/services/inscriptions/inscription_test_env.h"
#include "tests/support/test_registry.h"

#include "app/database/id_references.h"

#include "app/data/instance_scope.h"
#include "app/database/daos/pending_inscription_dao.h"
#include "app/services/eleves/eleve_inscription_port.h"
#include "app/services/inscriptions/inscription_recu_attachment_helper.h"

#include <QFile>
#include <QTest>

using testsupport::RecordedRequest;

using namespace app;
using testsupport::InscriptionBackend;
using testsupport::InscriptionTestEnv;

namespace {

// A complete single enrolment in which the student's last name is the one thing that varies, so
// tests can find their own rows by it. Some values are checked again in the form sent to the back
// end, so a change here must be followed in offlineSavesReplayedOnceAfterARestart().
InscriptionApiService::SaveInput queuedStudent(const QString &nom)
{
    InscriptionApiService::SaveInput in;
    in.nomParent = QStringLiteral("Camara");
    in.prenomParent = QStringLiteral("Mamadou");
    in.telephoneParent = QStringLiteral("622000111");
    in.nomEleve = nom;
    in.prenomEleve = QStringLiteral("Aïssatou");
    in.genreEleve = QStringLiteral("Féminin");
    in.cycle = QStringLiteral("Primaire");
    // A positive class id, so the save can be sent at once. aSaveNamingATemporaryClassWaits()
    // replaces it with a negative one.
    in.classe = QStringLiteral("7");
    in.groupe = QStringLiteral("3");
    in.payerAvance = QStringLiteral("OUI");
    in.avance = QStringLiteral("300000");
    in.modalitePaiement = QStringLiteral("mois");
    // Agrees with the three months listed on the next line; keep both in step.
    in.nombreAvanceMois = 3;
    in.selectedDates = {QStringLiteral("2024-10"), QStringLiteral("2024-11"), QStringLiteral("2024-12")};
    // Two supply fees: the form sent later repeats "frais_fourniture_ids[]" for 3 and 7 and sets
    // "payer_frais_fourniture" to "1".
    in.fraisFournitureIds = {3, 7};
    in.dateNaissance = QDate(2015, 4, 2);
    return in;
}

// One parent with the given number of students. Saving it makes one queue row and one provisional
// row per student, and one request to /inscriptions/multiple. The numbered names, "Diallo 0",
// "Diallo 1" and so on, let a test count the family's rows with LIKE 'Diallo%'.
InscriptionApiService::BatchInput queuedFamily(int students)
{
    InscriptionApiService::BatchInput in;
    in.nomParent = QStringLiteral("Diallo");
    in.prenomParent = QStringLiteral("Fatoumata");
    in.telephoneParent = QStringLiteral("623111222");
    in.modalitePaiement = QStringLiteral("mois");
    for (int i = 0; i < students; ++i)
        in.eleves << QVariantMap{{"nomEleve", QStringLiteral("Diallo %1").arg(i)},
                                 {"prenomEleve", QStringLiteral("Enfant %1").arg(i)},
                                 {"genreEleve", "Masculin"},
                                 {"cycle", "Collège"},
                                 {"classe", "8"},
                                 {"groupe", "2"}};
    return in;
}

// Signed in, but no establishment resolved.
class NoInscriptionEstablishment : public ScopeSession {
public:
    // Puts itself in place as the process-wide scope session for as long as it lives, and gives
    // the previous one back when destroyed. Declare it after the InscriptionTestEnv: locals are
    // destroyed in reverse order, so the session in use before is restored while the environment
    // still exists.
    NoInscriptionEstablishment() : m_previous(scopeSession()) { setScopeSession(this); }
    ~NoInscriptionEstablishment() override { setScopeSession(m_previous); }
    // The empty id is what blocks the local save; the two scope lists below are empty optionals as
    // well, so no class or group list is supplied.
    std::optional<qint64> signedInUserInstanceId() const override { return std::nullopt; }
    QCoro::Task<std::optional<QList<qint64>>> scopedClasseIdsOrNull() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QList<qint64>>> scopedGroupeIdsOrNull() override { co_return std::nullopt; }

private:
    // Borrowed, not owned: the previous session must outlive this object, since the destructor
    // installs it again.
    ScopeSession *m_previous;
};

} // namespace

// Each slot that works on the queue builds its own InscriptionTestEnv and therefore starts from
// its own queue. Most of them follow the same path: save, look at the queue row and the
// provisional rows under the returned local id, then call syncPendingInscriptions() and look
// again.
class InscriptionQueueTest : public QObject {
    Q_OBJECT
private slots:
    void offlineSavesReplayedOnceAfterARestart();
    void aPushCutByAKillIsTakenAsArrived();
    void answersSettleTheQueue_data();
    void answersSettleTheQueue();
    void savesWithinOneSecondAllStay();
    void aReplayLeavesASaveOwnPushAlone();
    void noEstablishmentNoSave();
    void aSaveNamingATemporaryClassWaits();
    void theStudentsScreensFindThePort();
    void attachmentsThatCannotGoAreNamed();
    void filePartsAreNamedByTheBaseName_data();
    void filePartsAreNamedByTheBaseName();
};

// Follows one single save and one family of three from the offline queue, across a restart, to the
// back end and into a second replay that must find nothing to do.
void InscriptionQueueTest::offlineSavesReplayedOnceAfterARestart()
{
    InscriptionTestEnv env;
    // Counts the creations it receives by client uuid in posts, which is how a double sending
    // would show.
    InscriptionBackend backend(env.f.backend);
    env.f.goOffline();

    const QVariantMap single = QCoro::waitFor(env.service->saveInscription(queuedStudent(QStringLiteral("Camara"))));
    QVERIFY(single.value("success").toBool());
    // Being offline is not a failure to the caller: the save succeeds and says it is still
    // pending.
    QVERIFY(single.value("pending").toBool());
    QVERIFY(single.value("pendingSync").toBool());
    const qint64 singleId = single.value("local_id").toLongLong();
    // Local ids are negative, so they cannot clash with the back end's positive ones. For a single
    // save the same id names both the queue row and the provisional enrolment, as the lookups
    // below rely on.
    QVERIFY(singleId < 0);
    const QVariantMap batch = QCoro::waitFor(env.service->saveMultipleInscriptions(queuedFamily(3)));
    QVERIFY(batch.value("pending").toBool());
    const qint64 batchId = batch.value("local_id").toLongLong();

    QCOMPARE(env.row("pending_inscriptions", singleId).value("sync_status").toString(), QStringLiteral("pending"));
    QCOMPARE(env.row("pending_inscriptions", batchId).value("kind").toString(), QStringLiteral("multiple"));
    const QVariantMap provisional = env.row("inscriptions", singleId);
    QVERIFY(provisional.value("uuid").toString().startsWith("local-"));
    QCOMPARE(provisional.value("sync_status").toString(), QStringLiteral("pending"));
    // One provisional row for the single save and three for the family.
    QCOMPARE(env.count("inscriptions"), 4);
    // Two queue rows and four provisional rows.
    QCOMPARE(env.service->pendingSyncCount(), qint64(6));
    // The stored payload keeps its fixed key order.
    const QString payloadJson = env.row("pending_inscriptions", singleId).value("payload_json").toString();
    QVERIFY(payloadJson.startsWith(QStringLiteral("{\"kind\":\"single\",\"client_uuid\":")));
    QVERIFY(payloadJson.indexOf("\"nomEleve\"") < payloadJson.indexOf("\"selectedDates\""));
    // All of the above happened without a single request.
    QCOMPARE(env.f.backend.requests().size(), 0);

    // The process goes; a new one starts on the same file and comes online.
    env.owned.clear();
    env.service = env.makeService();
    env.f.goOnline();
    const QVariantMap replay = QCoro::waitFor(env.service->syncPendingInscriptions());
    QVERIFY2(replay.value("success").toBool(), qPrintable(replay.value("message").toString()));
    // Counts queue rows, not students: the family of three is one entry, so the result is 2 and
    // not 4.
    QCOMPARE(replay.value("synced").toInt(), 2);
    // One entry per client uuid; the loop below then checks that each was posted exactly once.
    QCOMPARE(backend.posts.size(), 2);
    for (auto it = backend.posts.constBegin(); it != backend.posts.constEnd(); ++it)
        QCOMPARE(it.value(), 1);

    // A single save goes out as a form in which a list becomes one part per value, under a name
    // ending in "[]" and in the original order. The family goes out as one JSON body holding its
    // students in "eleves".
    const auto sent = env.f.backend.requestsTo("POST", "/inscriptions").first();
    QCOMPARE(InscriptionBackend::partValues(sent, "selectedDates[]"),
             (QStringList{"2024-10", "2024-11", "2024-12"}));
    QCOMPARE(InscriptionBackend::partValues(sent, "frais_fourniture_ids[]"), (QStringList{"3", "7"}));
    QCOMPARE(InscriptionBackend::partValue(sent, "date_naissance"), QStringLiteral("2015-04-02"));
    QCOMPARE(InscriptionBackend::partValue(sent, "payer_frais_fourniture"), QStringLiteral("1"));
    QCOMPARE(env.f.backend.requestsTo("POST", "/inscriptions/multiple").first().json().toObject().value("eleves").toArray().size(), 3);

    // The provisional rows gave way to the back end's enrolments.
    QCOMPARE(env.count("inscriptions", "id < 0"), 0);
    QCOMPARE(env.count("inscriptions", "id >= 9001 AND sync_status = 'synced'"), 4);
    // The queue row is kept after success and marked as synced; it is not deleted, so code that
    // counts waiting saves has to look at the status.
    QCOMPARE(env.row("pending_inscriptions", singleId).value("sync_status").toString(), QStringLiteral("synced"));
    QCOMPARE(env.service->pendingSyncCount(), qint64(0));

    // Nothing is sent twice.
    const QVariantMap again = QCoro::waitFor(env.service->syncPendingInscriptions());
    QCOMPARE(again.value("synced").toInt(), 0);
    QCOMPARE(again.value("message").toString(), QStringLiteral("Aucune inscription à synchroniser"));
    // Both routes together still stand at the two creations of the first replay.
    QCOMPARE(env.f.backend.count("POST", "/inscriptions") + env.f.backend.count("POST", "/inscriptions/multiple"), 2);
}

// Covers the gap between sending a creation and recording its answer. A replay cannot know from
// the local file whether the request arrived, so the client uuid must settle it.
void InscriptionQueueTest::aPushCutByAKillIsTakenAsArrived()
{
    InscriptionTestEnv env;
    InscriptionBackend backend(env.f.backend);
    env.f.goOffline();
    const QVariantMap saved = QCoro::waitFor(env.service->saveInscription(queuedStudent(QStringLiteral("Bah"))));
    const qint64 id = saved.value("local_id").toLongLong();
    // The push had started and its request arrived when the process was killed.
    env.db->execute("UPDATE pending_inscriptions SET sync_status = 'syncing' WHERE id = ?", {id});
    // The fake back end is told of this client uuid beforehand, as if the first request had been
    // handled.
    backend.hold(env.row("pending_inscriptions", id).value("client_uuid").toString());

    env.owned.clear();
    env.service = env.makeService();
    env.f.goOnline();
    const QVariantMap replay = QCoro::waitFor(env.service->syncPendingInscriptions());
    // The replay counts the save as synced because the enrolment is already there. A fresh push
    // answered with 409 is treated the opposite way, as the table of answersSettleTheQueue()
    // shows.
    QCOMPARE(replay.value("synced").toInt(), 1);
    QCOMPARE(replay.value("failed").toInt(), 0);
    QCOMPARE(env.row("pending_inscriptions", id).value("sync_status").toString(), QStringLiteral("synced"));
}

// Two outcomes are told apart. "failed" is final: the caller is told, the provisional enrolment
// goes and no later replay sends it. "error" is temporary: the save still counts as accepted, the
// provisional row stays and the next replay tries again.
void InscriptionQueueTest::answersSettleTheQueue_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("queueStatus");
    // Expected for both "success" and "pending" in the answer, which go together here.
    QTest::addColumn<bool>("reportedSuccess");
    QTest::addColumn<bool>("provisionalKept");
    QTest::addColumn<bool>("retried");
    QTest::newRow("422: failed for good") << 422 << "failed" << false << false << false;
    // Nothing was sent before under this client uuid, so the conflict cannot be the save's own
    // earlier arrival and is taken as a refusal.
    QTest::newRow("409 of a fresh push: failed for good") << 409 << "failed" << false << false << false;
    QTest::newRow("500: error, retried") << 500 << "error" << true << true << true;
    // A 4xx status, but one about the pace of requests and not their content, so it is retried
    // like a 500 and not dropped like a 422.
    QTest::newRow("429: error, retried") << 429 << "error" << true << true << true;
}

// The environment is left online, so saveInscription() pushes at once and meets the scripted
// status; the replay afterwards shows what the queue made of it.
void InscriptionQueueTest::answersSettleTheQueue()
{
    QFETCH(int, status);
    QFETCH(QString, queueStatus);
    QFETCH(bool, reportedSuccess);
    QFETCH(bool, provisionalKept);
    QFETCH(bool, retried);
    InscriptionTestEnv env;
    InscriptionBackend backend(env.f.backend);
    // Applies to the next creation alone, so a retry made by the replay gets a normal answer.
    backend.failNext(status);

    const QVariantMap saved = QCoro::waitFor(env.service->saveInscription(queuedStudent(QStringLiteral("Sow"))));
    const qint64 id = saved.value("local_id").toLongLong();
    QCOMPARE(saved.value("success").toBool(), reportedSuccess);
    QCOMPARE(saved.value("pending").toBool(), reportedSuccess);
    QVERIFY(!saved.value("synced").toBool());
    // The refused fields must reach the caller, so that the form can point at "classe".
    if (status == 422)
        QVERIFY(saved.value("errors").toMap().contains("classe"));
    QCOMPARE(env.row("pending_inscriptions", id).value("sync_status").toString(), queueStatus);
    // The reason is kept on the queue row for final and temporary errors alike.
    QVERIFY(!env.row("pending_inscriptions", id).value("sync_error").toString().isEmpty());
    // An empty map means that no row has this id, so the comparison reads "the provisional row is
    // still there".
    QCOMPARE(!env.row("inscriptions", id).isEmpty(), provisionalKept);

    const QVariantMap replay = QCoro::waitFor(env.service->syncPendingInscriptions());
    // The total since the start of the test: one push by the save, plus one by the replay if the
    // status allows a retry.
    QCOMPARE(backend.posts.value(env.row("pending_inscriptions", id).value("client_uuid").toString()), retried ? 2 : 1);
    if (retried) {
        QCOMPARE(replay.value("synced").toInt(), 1);
        QCOMPARE(env.row("pending_inscriptions", id).value("sync_status").toString(), QStringLiteral("synced"));
        // Once the retry succeeds, the provisional enrolment leaves its local id.
        QVERIFY(env.row("inscriptions", id).isEmpty());
    } else {
        // A final failure comes out of the replay unchanged.
        QCOMPARE(env.row("pending_inscriptions", id).value("sync_status").toString(), queueStatus);
    }
}

// Guards the local ids against collisions when several saves share one timestamp. A repeated id
// would make a later save overwrite an earlier one without any error.
void InscriptionQueueTest::savesWithinOneSecondAllStay()
{
    InscriptionTestEnv env;
    // The clock stands still for all four saves, so ids taken from the time alone would be equal.
    env.clockNow = QDateTime(QDate(2025, 1, 10), QTime(9, 30, 0));
    env.f.goOffline();
    QList<qint64> ids;
    ids << QCoro::waitFor(env.service->saveInscription(queuedStudent("Un"))).value("local_id").toLongLong();
    ids << QCoro::waitFor(env.service->saveInscription(queuedStudent("Deux"))).value("local_id").toLongLong();
    ids << QCoro::waitFor(env.service->saveMultipleInscriptions(queuedFamily(2))).value("local_id").toLongLong();
    // A save after the family matters: the family uses two provisional rows under one save, and
    // this student must not land on the second of them.
    ids << QCoro::waitFor(env.service->saveInscription(queuedStudent("Quatre"))).value("local_id").toLongLong();
    // A set drops duplicates, so a size of 4 means four different ids.
    QCOMPARE(QSet<qint64>(ids.begin(), ids.end()).size(), 4);
    QCOMPARE(env.count("pending_inscriptions"), 4);
    // Each save's provisional rows: 1 + 1 + 2 + 1, none replaced.
    QCOMPARE(env.count("inscriptions"), 5);
    QCOMPARE(env.count("inscriptions", "eleve_nom = 'Quatre'"), 1);
    QCOMPARE(env.count("inscriptions", "eleve_nom LIKE 'Diallo%'"), 2);
}

// Runs a save and a replay at the same time. The queue row exists while its first push is still
// waiting, and the replay must not mistake it for one left behind by a killed process.
void InscriptionQueueTest::aReplayLeavesASaveOwnPushAlone()
{
    InscriptionTestEnv env;
    InscriptionBackend backend(env.f.backend);
    // The save's push waits for its answer while the replay runs.
    env.f.backend.enqueue("POST", "/inscriptions",
                          testsupport::ScriptedAnswer::json(201, testsupport::Envelope().success(true).data(
                                                                     QJsonObject{{"id", 7001}, {"uuid", "srv-7001"}}))
                              .withDelay(300));
    // A QCoro task starts running when it is called, so the save is already under way here without
    // being waited for. Waiting at this point would finish the push first and leave nothing for
    // the replay to meet.
    QCoro::Task<QVariantMap> saving = env.service->saveInscription(queuedStudent(QStringLiteral("Barry")));
    const QVariantMap replay = QCoro::waitFor(env.service->syncPendingInscriptions());
    // The delayed answer arrives during one of the two waits. The task can be moved but not
    // copied, hence std::move.
    const QVariantMap saved = QCoro::waitFor(std::move(saving));
    QVERIFY(saved.value("synced").toBool());
    // The save reports its own success; the replay must not claim it as well.
    QCOMPARE(replay.value("synced").toInt(), 0);
    QCOMPARE(env.f.backend.count("POST", "/inscriptions"), 1);
}

// Without an establishment a local row would belong to nobody, so both kinds of save have to
// refuse before writing anything, even though the environment is online.
void InscriptionQueueTest::noEstablishmentNoSave()
{
    InscriptionTestEnv env;
    NoInscriptionEstablishment none;
    const QVariantMap single = QCoro::waitFor(env.service->saveInscription(queuedStudent(QStringLiteral("Keita"))));
    QVERIFY(!single.value("success").toBool());
    QVERIFY(single.value("message").toString().startsWith("Impossible d'enregistrer localement"));
    const QVariantMap batch = QCoro::waitFor(env.service->saveMultipleInscriptions(queuedFamily(2)));
    QVERIFY(!batch.value("success").toBool());
    // Neither table may keep a trace: a queue row without its provisional enrolment, or the
    // reverse, would be as wrong as both.
    QCOMPARE(env.count("pending_inscriptions"), 0);
    QCOMPARE(env.count("inscriptions"), 0);
    // Reconciling gives up too, and before asking the back end for its list.
    QVERIFY(!QCoro::waitFor(env.service->reconcileLocalInscriptionsWithServer()));
    QCOMPARE(env.f.backend.count("GET", "/inscriptions"), 0);
}

// A class created offline has a negative id that the back end does not know. A save naming it must
// wait for the real id, without holding up the other saves in the queue.
void InscriptionQueueTest::aSaveNamingATemporaryClassWaits()
{
    InscriptionTestEnv env;
    InscriptionBackend backend(env.f.backend);
    env.f.goOffline();
    InscriptionApiService::SaveInput in = queuedStudent(QStringLiteral("Cissé"));
    // The sign is what marks the class as temporary.
    in.classe = QStringLiteral("-3");
    const qint64 id = QCoro::waitFor(env.service->saveInscription(in)).value("local_id").toLongLong();
    QCoro::waitFor(env.service->saveMultipleInscriptions(queuedFamily(1)));
    env.f.goOnline();
    const QVariantMap replay = QCoro::waitFor(env.service->syncPendingInscriptions());
    // The family, saved later and naming class 8, overtakes the waiting student.
    QCOMPARE(replay.value("synced").toInt(), 1);
    QCOMPARE(backend.posts.size(), 1);
    QCOMPARE(env.f.backend.count("POST", "/inscriptions"), 0);
    // Still "pending", not "error" or "failed": holding the save back is not an attempt and leaves
    // no failure behind.
    QCOMPARE(env.row("pending_inscriptions", id).value("sync_status").toString(), QStringLiteral("pending"));

    // The class gets its server id: the queued payload follows it and goes.
    QVERIFY(IdReferences::rewrite(*env.db, QStringLiteral("classes"), QVariant(-3), QVariant(45)) > 0);
    const QVariantMap sent = QCoro::waitFor(env.service->syncPendingInscriptions());
    QCOMPARE(sent.value("synced").toInt(), 1);
    const QList<RecordedRequest> creations = env.f.backend.requestsTo("POST", "/inscriptions");
    QCOMPARE(creations.size(), 1);
    // The form carries the new id, 45, and no longer the -3 that was typed.
    QCOMPARE(InscriptionBackend::partValue(creations.first(), QStringLiteral("classe")), QStringLiteral("45"));
}

// The registry is shared by the whole process, so this test first makes sure that no port is
// registered and removes its own at the end. Left in place, it would break the first check on
// another run and stay reachable after the environment is gone.
void InscriptionQueueTest::theStudentsScreensFindThePort()
{
    InscriptionTestEnv env;
    QVERIFY(!ServiceRegistry::instance().isRegistered<EleveInscriptionPort>());
    InscriptionApiService::registerElevePort(*env.service);
    EleveInscriptionPort *port = ServiceRegistry::instance().findOrNull<EleveInscriptionPort>();
    QVERIFY(port);
    QVERIFY(!port->reinscriptionAvailable());
    // The braces stand for the student id in the path, here 31.
    env.f.backend.on("GET", "/inscriptions/{}/carte-scolaire", testsupport::ScriptedAnswer::raw(200, "PNG", "image/png"));
    // The card comes back as the raw bytes received, under "data", not as parsed JSON.
    QCOMPARE(QCoro::waitFor(port->downloadCarteScolaire(31)).value("data").toByteArray(), QByteArray("PNG"));
    ServiceRegistry::instance().remove<EleveInscriptionPort>();
}

// An attachment that cannot be sent does not stop the enrolment: the save goes through with the
// files that fit, and names the others so that the user can be told.
void InscriptionQueueTest::attachmentsThatCannotGoAreNamed()
{
    InscriptionTestEnv env;
    InscriptionBackend backend(env.f.backend);
    const QString fits = env.f.dir.filePath("recu_exact.pdf");
    const QString tooBig = env.f.dir.filePath("recu_trop_grand.pdf");
    QFile a(fits);
    QVERIFY(a.open(QIODevice::WriteOnly));
    // Exactly kMaxBytes: the limit itself is still accepted, and one byte more, in the second
    // file, is refused.
    a.write(QByteArray(InscriptionRecuAttachmentHelper::kMaxBytes, 'x'));
    a.close();
    QFile b(tooBig);
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.write(QByteArray(InscriptionRecuAttachmentHelper::kMaxBytes + 1, 'x'));
    b.close();

    InscriptionApiService::SaveInput in = queuedStudent(QStringLiteral("Touré"));
    in.recuInscriptionPath = fits;
    in.recuScolaritePath = tooBig;
    // This file is not created, which is the other reason for leaving an attachment out.
    in.photoPath = env.f.dir.filePath("absente.jpg");
    const QVariantMap saved = QCoro::waitFor(env.service->saveInscription(in));
    QVERIFY(saved.value("synced").toBool());
    // Base names without their folders, with the photo before the receipts; the comparison depends
    // on that order.
    QCOMPARE(saved.value("pieces_ignorees").toStringList(), (QStringList{"absente.jpg", "recu_trop_grand.pdf"}));
    const auto sent = env.f.backend.requestsTo("POST", "/inscriptions").first();
    QStringList files;
    // Ordinary fields have no file name, so this keeps the file parts alone, written as
    // "part=file".
    for (const auto &part : sent.formParts())
        if (!part.fileName.isEmpty())
            files << part.name + QLatin1Char('=') + part.fileName;
    QCOMPARE(files, (QStringList{"recu_piece_jointe_inscription=recu_exact.pdf"}));
}

// The paths mix the separators of Windows and Unix because a saved path must give the same name on
// whichever platform the test runs.
void InscriptionQueueTest::filePartsAreNamedByTheBaseName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("windows path") << "C:\\Users\\Awa\\Documents\\recu.pdf" << "recu.pdf" << QByteArray("application/pdf");
    QTest::newRow("unix path") << "/home/awa/photo.png" << "photo.png" << QByteArray("image/png");
    // The last separator counts, whichever kind it is, and the space in the name is kept.
    QTest::newRow("mixed") << "D:/scans\\2025/recu final.jpg" << "recu final.jpg" << QByteArray("image/jpeg");
    // With no extension to go by, the part falls back to the general binary type.
    QTest::newRow("no extension") << "C:\\scan" << "scan" << QByteArray("application/octet-stream");
}

// The test creates none of these files: the name and the content type have to come from the path
// text alone.
void InscriptionQueueTest::filePartsAreNamedByTheBaseName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QByteArray, type);
    const MultipartPart part = InscriptionApiService::multipartFromFile(QStringLiteral("photo"), path);
    QCOMPARE(part.fileName, name);
    QCOMPARE(part.contentType, type);
}

// As the class is declared in a .cpp, the moc include below has to stay after it.
TAVELO_TEST(InscriptionQueueTest)
#include "inscription_queue_test.moc"
