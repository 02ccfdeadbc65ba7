/*
 * Exercises one sync step, "syncClasses", against a local database and a fake back end. The tests
 * put classes into chosen sync states, script the HTTP answers, run the step to its end with
 * QCoro::waitFor, then check both the rows left behind and the requests that were sent. A class
 * created here has a negative id until the server accepts it; its row and the rows that point to
 * it then move to the server's id. sync_status tells the stages apart: pending waits to be sent,
 * syncing was sent without a settled outcome, synced is agreed, error was refused. Rows and routes
 * have to be in place before the step runs, because the checks read what that single run left.
 */
#include "tests/services/sync/stored_rows.h"
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/school_backend.h"
#include "tests/support/test_registry.h"

#include "app/data/models/classe.h"
#include "app/database/daos/classe_dao.h"

#include <QElapsedTimer>
#include <QJsonDocument>

#include <algorithm>
#include <QJsonObject>
#include <QSet>

using namespace app;
using testsupport::Envelope;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;
using synctest::listOf;

namespace {

// Local rows carry this date and server rows default to kNew, so a server copy looks newer than
// the local one unless a test passes another date.
const QString kOld = QStringLiteral("2024-01-01T08:00:00.000");
const QString kNew = QStringLiteral("2030-01-01T08:00:00.000Z");

// Writes a class straight into the table, bypassing the DAO, so that a test can start from any
// sync state. everSynced decides whether uuid and synced_at are filled or NULL; callers pair false
// with a negative id, the mark of a row the server has not numbered yet. client_uuid is not set
// here, so tests that need a key add it with an UPDATE afterwards.
void insertClasse(synctest::Env &env, qint64 id, const QString &nom, const QString &status, bool deleted,
                  bool everSynced)
{
    env.db->execute(QStringLiteral("INSERT INTO classes (id, uuid, nom, cycle, instance_id, is_deleted, created_at, "
                                   "updated_at, synced_at, sync_status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {id, everSynced ? QVariant(QStringLiteral("u%1").arg(id)) : QVariant(), nom,
                     QStringLiteral("Primaire"), synctest::Env::kInstance, deleted ? 1 : 0, kOld, kOld,
                     everSynced ? QVariant(kOld) : QVariant(), status});
}

// Builds the row as the back end would return it. Its uuid starts with "s" where insertClasse uses
// "u", so class 101 is "u101" here and "s101" on the server: the two sides match by id in these
// tests, not by uuid.
QJsonObject serverClasse(qint64 id, const QString &nom, const QString &updatedAt = kNew)
{
    return QJsonObject{{"id", id}, {"nom", nom}, {"cycle", "Primaire"}, {"uuid", QStringLiteral("s%1").arg(id)},
                       {"instance_id", synctest::Env::kInstance}, {"created_at", updatedAt}, {"updated_at", updatedAt}};
}

// Wraps the items as a complete single page whose total equals their number. A class missing from
// such a list counts as gone from the server, which is what marks 106 deleted in classesLifecycle.
ScriptedAnswer tableStepListOf(const QJsonArray &items)
{
    return ScriptedAnswer::json(200, Envelope().success(true).data(items).pagination(1, 50, int(items.size())));
}

} // namespace

// Each test builds its own Env, so no rows, routes or recorded requests carry over from one test
// to the next.
class TableSyncStepTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs one step over eight classes that each take a different path, then a second step to see
    // which of the unsettled ones are sent again. The trailing comment on each insert gives the
    // path; the checks follow in nearly the same order.
    void classesLifecycle()
    {
        synctest::Env env;
        insertClasse(env, 101, QStringLiteral("CP1"), "pending", false, true);      // update accepted
        insertClasse(env, -5, QStringLiteral("Nouvelle"), "pending", false, false); // create, server id 900
        insertClasse(env, 102, QStringLiteral("CE1"), "pending", true, true);       // delete accepted
        insertClasse(env, -6, QStringLiteral("Brouillon"), "pending", true, false); // local deletion only
        insertClasse(env, 103, QStringLiteral("Recréée"), "pending", false, true);  // update 404, recreated
        insertClasse(env, 104, QStringLiteral("Refusée"), "pending", false, true);  // update refused
        insertClasse(env, 105, QStringLiteral("Locale"), "pending", false, true);   // server down; twin pulled
        insertClasse(env, 106, QStringLiteral("Disparue"), "synced", false, true);  // gone from the server
        // This row points to the class under its temporary id -5. It has to follow when the class
        // becomes 900, or it would refer to a class that no longer exists.
        env.db->execute(QStringLiteral("INSERT INTO matiere_classe (id, classe_id, matiere_id, instance_id, "
                                       "is_deleted, created_at, updated_at, sync_status) "
                                       "VALUES (1, -5, 3, ?, 0, ?, ?, 'pending')"),
                        {synctest::Env::kInstance, kOld, kOld});

        // Only 101 and 105 are listed, so 106 is seen as gone. The copy of 105 is dated 2023,
        // older than the local kOld, and must not replace the local name that is still waiting to
        // be sent.
        env.backend.on("GET", "/classes", tableStepListOf({serverClasse(101, "CP1 serveur"), serverClasse(105, "Serveur", "2023-01-01T00:00:00Z")}));
        env.backend.on("PUT", "/classes/{}", [](const RecordedRequest &r) {
            // Section 2 of "/classes/103" split on slashes is "103", since the leading slash makes
            // section 0 empty.
            const qint64 id = r.route.section('/', 2).toLongLong();
            if (id == 103)
                return ScriptedAnswer::json(404, Envelope().success(false).message("Classe introuvable"));
            // The answer carries field errors but no message, so the text shown to the user has to
            // be built from the field errors alone.
            if (id == 104)
                return ScriptedAnswer::json(
                    422, Envelope().success(false).errors({{"nom", QJsonArray{"Le nom existe déjà"}}}));
            if (id == 105)
                return ScriptedAnswer::json(503, Envelope().success(false).message("Maintenance"));
            return ScriptedAnswer::json(200, Envelope().success(true).data(serverClasse(id, "CP1")));
        });
        // Serves two kinds of creation: the new class, which gets id 900, and "Recréée", whose
        // update got a 404 and which is posted again. The second is given its old id 103, so that
        // row keeps its place.
        env.backend.on("POST", "/classes", [](const RecordedRequest &r) {
            const QString nom = r.json().toObject().value("nom").toString();
            return ScriptedAnswer::json(
                201, Envelope().success(true).data(serverClasse(nom == "Nouvelle" ? 900 : 103, nom)));
        });
        // Accepts a deletion of whatever id, including -6. A wrongly sent deletion would therefore
        // succeed unnoticed, which is why the request count for "/classes/-6" is checked below.
        env.backend.on("DELETE", "/classes/{}", ScriptedAnswer::json(200, Envelope().success(true)));

        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncClasses"))));

        QCOMPARE(env.row("classes", 101).value("sync_status").toString(), QStringLiteral("synced"));
        QVERIFY(env.row("classes", -5).isEmpty());
        QCOMPARE(env.row("classes", 900).value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(env.row("matiere_classe", 1).value("classe_id").toLongLong(), 900);
        // A deletion the server accepted leaves the row in place, flagged deleted and synced,
        // whereas the never-sent -6 is removed from the table outright.
        QCOMPARE(env.row("classes", 102).value("is_deleted").toInt(), 1);
        QCOMPARE(env.row("classes", 102).value("sync_status").toString(), QStringLiteral("synced"));
        QVERIFY(env.row("classes", -6).isEmpty());
        QCOMPARE(env.backend.count("DELETE", "/classes/-6"), 0);
        QCOMPARE(env.row("classes", 103).value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(env.row("classes", 104).value("sync_status").toString(), QStringLiteral("error"));
        QCOMPARE(env.row("classes", 105).value("sync_status").toString(), QStringLiteral("pending"));
        // The 503 leaves the local change waiting, and the pull that returned "Serveur" for the
        // same id must not have overwritten it.
        QCOMPARE(env.row("classes", 105).value("nom").toString(), QStringLiteral("Locale"));
        QCOMPARE(env.row("classes", 106).value("is_deleted").toInt(), 1);

        // The refusal is shown with its reasons and not sent again.
        QCOMPARE(service.lastErrorForLocalId(QStringLiteral("104")),
                 std::optional<QString>(QStringLiteral("Le nom existe déjà\nnom: Le nom existe déjà")));
        // Forgets the first run's requests so that the counts below belong to the second run
        // alone.
        env.backend.clearRequests();
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncClasses"))));
        QCOMPARE(env.backend.count("PUT", "/classes/104"), 0);
        // The back end still answers 503 for 105: a row left pending is tried again on the next
        // run, one request for the run, while the refused 104 stays untouched.
        QCOMPARE(env.backend.count("PUT", "/classes/105"), 1);
    }

    // Qt Test pairs this function with the test of the same name and runs that test once per row.
    // An empty list with total 0 proves that the server has no classes, so the local one is marked
    // deleted; without a total the emptiness is not confirmed and the class is kept. Taking the
    // second case for the first would wipe every class on a malformed answer.
    void reconcileNeedsAConfirmedEmptyList_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("isDeleted");
        QTest::newRow("total 0") << QByteArray("{\"success\":true,\"data\":[],\"pagination\":{\"current_page\":1,\"last_page\":1,\"per_page\":50,\"total\":0}}") << 1;
        QTest::newRow("no total") << QByteArray("{\"success\":true,\"data\":[],\"pagination\":{\"current_page\":1,\"last_page\":1,\"per_page\":50}}") << 0;
    }
    void reconcileNeedsAConfirmedEmptyList()
    {
        QFETCH(QByteArray, body);
        synctest::Env env;
        insertClasse(env, 50, QStringLiteral("CM2"), "synced", false, true);
        // The body is sent as raw bytes because the case under test is a missing "total" field,
        // which tableStepListOf would always write.
        env.backend.on("GET", "/classes", ScriptedAnswer::raw(200, body, "application/json"));
        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncClasses"))));
        // QTEST compares the value with the "isDeleted" column of the current data row: 1 for
        // "total 0", 0 for "no total".
        QTEST(env.row("classes", 50).value("is_deleted").toInt(), "isDeleted");
    }

    // Rows created here go out a few at a time: never more than the window
    // waits at once, and each answer is judged on its own row (accepted and
    // moved with its references, refused, or left pending when cut off).
    void createsGoOutTogetherEachJudgedAlone()
    {
        synctest::Env env;
        for (int i = 1; i <= 9; ++i) {
            insertClasse(env, -i, QStringLiteral("Classe %1").arg(i), "pending", false, false);
            // Each class gets one referencing row with the matching positive id, so reference i
            // shows whether class -i was moved.
            env.db->execute(QStringLiteral("INSERT INTO matiere_classe (id, classe_id, matiere_id, instance_id, "
                                           "is_deleted, created_at, updated_at, sync_status) "
                                           "VALUES (?, ?, 3, ?, 0, ?, ?, 'pending')"),
                            {i, -i, synctest::Env::kInstance, kOld, kOld});
        }
        env.emptyList("/classes");
        // Long enough that requests sent together still arrive within it on
        // a loaded machine.
        constexpr int kDelayMs = 1500;
        QElapsedTimer clock;
        clock.start();
        QList<qint64> arrivals;
        // A set of names rather than a counter: nine entries prove that every class was sent at
        // least once, even if one had been sent twice.
        QSet<QString> sent;
        // Answers by name: 3 is refused, 6 loses its connection, and the others are accepted under
        // 2000 plus their number, so "Classe 7" becomes 2007.
        env.backend.on("POST", "/classes", [&](const RecordedRequest &r) {
            arrivals << clock.elapsed();
            const QString nom = r.json().toObject().value("nom").toString();
            sent.insert(nom);
            ScriptedAnswer answer;
            if (nom == QLatin1String("Classe 3"))
                answer = ScriptedAnswer::json(422, Envelope().success(false).message("Nom déjà pris"));
            else if (nom == QLatin1String("Classe 6"))
                answer = ScriptedAnswer::dropped();
            else
                answer = ScriptedAnswer::json(201, Envelope().success(true).data(
                                                       serverClasse(2000 + nom.section(' ', 1).toInt(), nom)));
            // Every answer is held back equally, so a request that arrives within the delay must
            // have left before the first answer could come back.
            answer.delayMs = kDelayMs;
            return answer;
        });
        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncClasses"))));

        QCOMPARE(sent.size(), 9);
        // Counts the requests sent without waiting for an answer. With a first arrival at 20 ms,
        // those at 25 and 30 ms count and one at 1530 ms does not, as it may have been released by
        // the first answer. arrivals.first() needs a non-empty list, which the check on
        // sent.size() has just ensured.
        const auto together = std::count_if(arrivals.cbegin(), arrivals.cend(),
                                            [&](qint64 at) { return at < arrivals.first() + kDelayMs; });
        // At least 2 shows that creations do overlap; at most 4 holds them to the window.
        QVERIFY2(together >= 2 && together <= 4, qPrintable(QString::number(together)));
        // Checks each class together with its reference: the two must move together or stay
        // together, whichever outcome the class had.
        for (int i = 1; i <= 9; ++i) {
            const QVariantMap local = env.row("classes", -i);
            const QVariantMap server = env.row("classes", 2000 + i);
            const qint64 reference =
                env.db->queryValue(QStringLiteral("SELECT classe_id FROM matiere_classe WHERE id = ?"), {i}).toLongLong();
            if (i == 3) {
                QCOMPARE(local.value("sync_status").toString(), QStringLiteral("error"));
                QCOMPARE(reference, qint64(-3));
            } else if (i == 6) {
                // No answer: in flight until its copy is looked up.
                QCOMPARE(local.value("sync_status").toString(), QStringLiteral("syncing"));
                QCOMPARE(reference, qint64(-6));
            } else {
                // Accepted: the temporary row is gone, the server's row has taken over, and the
                // reference carries the new id.
                QVERIFY(local.isEmpty());
                QCOMPARE(server.value("sync_status").toString(), QStringLiteral("synced"));
                QCOMPARE(reference, qint64(2000 + i));
            }
        }
    }

    // The accepted rows of a group are written together; one that cannot be
    // written (here a trigger refuses its server row) does not hold back the
    // others: they land, and it stays in flight to be looked up next time.
    void aGroupsAcceptedRowsLandWhenOneCannotBeWritten()
    {
        synctest::Env env;
        for (int i = 1; i <= 4; ++i) {
            insertClasse(env, -i, QStringLiteral("Classe %1").arg(i), "pending", false, false);
            env.db->execute(QStringLiteral("INSERT INTO matiere_classe (id, classe_id, matiere_id, instance_id, "
                                           "is_deleted, created_at, updated_at, sync_status) "
                                           "VALUES (?, ?, 3, ?, 0, ?, ?, 'pending')"),
                            {i, -i, synctest::Env::kInstance, kOld, kOld});
        }
        // Fires only for a positive id, so it blocks the server's copy of "Classe 2" and leaves
        // the local row -2 alone. RAISE(ABORT) makes that one INSERT fail, which stands for a
        // database error after the server has already accepted the class.
        env.db->execute(QStringLiteral("CREATE TRIGGER refuse_server_copy BEFORE INSERT ON classes "
                                       "WHEN NEW.id > 0 AND NEW.nom = 'Classe 2' "
                                       "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
        env.emptyList("/classes");
        env.backend.on("POST", "/classes", [](const RecordedRequest &r) {
            const QString nom = r.json().toObject().value("nom").toString();
            return ScriptedAnswer::json(
                201, Envelope().success(true).data(serverClasse(3000 + nom.section(' ', 1).toInt(), nom)));
        });
        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncClasses"))));

        // All four were sent and accepted, so whatever goes wrong for "Classe 2" happens while its
        // answer is being written.
        QCOMPARE(env.backend.count("POST", "/classes"), 4);
        for (int i : {1, 3, 4}) {
            QVERIFY(env.row("classes", -i).isEmpty());
            QCOMPARE(env.row("classes", 3000 + i).value("sync_status").toString(), QStringLiteral("synced"));
            QCOMPARE(env.row("matiere_classe", i).value("classe_id").toLongLong(), qint64(3000 + i));
        }
        // The server holds the class but the local side could not record it. The row must not
        // return to pending, which would allow a blind second creation, and its reference keeps
        // the id -2 because there is no row 3002 to point to.
        QCOMPARE(env.row("classes", -2).value("sync_status").toString(), QStringLiteral("syncing"));
        QVERIFY(env.row("classes", 3002).isEmpty());
        QCOMPARE(env.row("matiere_classe", 2).value("classe_id").toLongLong(), qint64(-2));
    }

    // A push cut off midway leaves the unconfirmed rows pending; the next
    // run, by another instance of the service, finishes them, and nothing is
    // created twice.
    void interruptedPushIsFinishedByTheNextRun()
    {
        synctest::Env env;
        for (int i = 1; i <= 3; ++i)
            insertClasse(env, -i, QStringLiteral("Classe %1").arg(i), "pending", false, false);
        env.emptyList("/classes");
        // Counts dropped requests too, and every accepted class gets 1000 plus the current count,
        // so ids stay unique over both runs. If the classes arrive in order, the first run gives
        // 1001 and 1003, and "Classe 2" gets 1004 in the second.
        int calls = 0;
        bool cut = true;
        QHash<QString, int> created;
        env.backend.on("POST", "/classes", [&](const RecordedRequest &r) {
            const QString nom = r.json().toObject().value("nom").toString();
            ++calls;
            if (cut && nom == QLatin1String("Classe 2"))
                return ScriptedAnswer::dropped();
            // Reached only when the request is accepted. The dropped one is not counted, as if it
            // had never reached the server, so sending it again is the right outcome.
            created[nom] += 1;
            return ScriptedAnswer::json(201, Envelope().success(true).data(serverClasse(1000 + calls, nom)));
        });
        {
            // The inner scope destroys the first service before the second exists, so the second
            // can only learn of the unfinished row from the database.
            SyncService first(env.options());
            QVERIFY(QCoro::waitFor(first.runStepExclusive(QStringLiteral("syncClasses"))));
        }
        // Its answer never came: it stays in flight, to be looked up first.
        const auto pending = env.db->query(QStringLiteral("SELECT id FROM classes WHERE sync_status = 'syncing'"));
        // Only "Classe 2" is unsettled; the drop did not hold back its neighbours.
        QCOMPARE(pending.size(), 1);
        cut = false;
        SyncService second(env.options());
        QVERIFY(QCoro::waitFor(second.runStepExclusive(QStringLiteral("syncClasses"))));
        QCOMPARE(env.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM classes WHERE sync_status = 'synced' AND id > 0"))
                     .toInt(),
                 3);
        QCOMPARE(env.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM classes WHERE id < 0")).toInt(), 0);
        QCOMPARE(created.size(), 3);
        // std::as_const keeps the range-for from detaching the QHash. A count of 1 per name shows
        // that the second run did not resend the two classes already accepted.
        for (int count : std::as_const(created))
            QCOMPARE(count, 1);
    }

    // Creations whose answer was lost, found in flight by the next run: the
    // back end's copy is adopted (references follow its id), a creation it
    // never received is sent again, a deletion made since goes to the
    // server's id, and nothing is sent while the back end cannot tell.
    void inFlightCreationsAreLookedUpBeforeBeingSentAgain()
    {
        synctest::Env env;
        testsupport::SchoolBackend school(env.backend, synctest::Env::kInstance, 2);
        school.install();
        // Puts a row in the state left by a creation whose answer was lost: in flight, never
        // synced, and carrying client_uuid, the key by which the back end's copy can be recognised
        // although the ids differ.
        const auto inFlight = [&](qint64 id, const QString &nom, const QString &key, bool deleted) {
            insertClasse(env, id, nom, "syncing", deleted, false);
            env.db->execute(QStringLiteral("UPDATE classes SET client_uuid = ? WHERE id = ?"), {key, id});
        };
        // Five situations: -1 reached the server, -2 did not, -3 reached it and was deleted here
        // afterwards, -4 was deleted here without having reached it, and -5 reached it under an
        // earlier name. Only -1, -3 and -5 get a copy on the server below.
        inFlight(-1, QStringLiteral("Arrivée"), QStringLiteral("k-arrivee"), false);
        inFlight(-2, QStringLiteral("Perdue"), QStringLiteral("k-perdue"), false);
        inFlight(-3, QStringLiteral("Supprimée ensuite"), QStringLiteral("k-supprimee"), true);
        inFlight(-4, QStringLiteral("Jamais arrivée"), QStringLiteral("k-jamais"), true);
        inFlight(-5, QStringLiteral("Renommée ici"), QStringLiteral("k-renommee"), false);
        env.db->execute(QStringLiteral("INSERT INTO sections (id, nom, classe_id, instance_id, is_deleted, created_at, "
                                       "updated_at, sync_status) VALUES (1, 'A', -1, ?, 0, ?, ?, 'pending')"),
                        {synctest::Env::kInstance, kOld, kOld});
        // Stores the server's side of a creation under its own id but with the same key, which is
        // the only link between the two rows.
        const auto serverCopy = [&](qint64 id, const QString &nom, const QString &key) {
            QJsonObject row = serverClasse(id, nom);
            row.insert("client_uuid", key);
            school.putRow("/classes", row);
        };
        serverCopy(7001, QStringLiteral("Arrivée"), QStringLiteral("k-arrivee"));
        serverCopy(7003, QStringLiteral("Supprimée ensuite"), QStringLiteral("k-supprimee"));
        // This copy is dated kNew, later than the local row, and still holds the old name. The
        // local rename has to win all the same.
        serverCopy(7005, QStringLiteral("Nom envoyé"), QStringLiteral("k-renommee"));
        // Taken after the copies are stored, so the later comparison measures only what the sync
        // itself changed.
        const int before = school.rowCount("/classes");

        // The first lookup finds the back end out of service: the rows wait
        // for the lookup the push makes.
        env.backend.enqueue("GET", "/classes", ScriptedAnswer::json(503, Envelope().success(false)));
        const auto statusOf = [&](qint64 id) { return env.row("classes", id).value("sync_status").toString(); };

        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncClasses"))));

        QVERIFY(env.row("classes", -1).isEmpty());
        QCOMPARE(statusOf(7001), QStringLiteral("synced"));
        // The section pointed to -1 and has followed the class to the adopted id.
        QCOMPARE(env.row("sections", 1).value("classe_id").toLongLong(), 7001);
        QCOMPARE(env.backend.count("DELETE", "/classes/7003"), 1);
        QCOMPARE(env.row("classes", 7003).value("is_deleted").toInt(), 1);
        // The deleted class was adopted first, which gave its deletion a server id to go to. What
        // stays is the deleted row 7003, not the temporary one.
        QVERIFY(env.row("classes", -3).isEmpty());
        QVERIFY(env.row("classes", -4).isEmpty());
        // The server never had this class, so the local row is simply dropped and no request is
        // made for it.
        QCOMPARE(env.backend.count("DELETE", "/classes/-4"), 0);
        // Renamed here after it was sent: the new name goes to the copy.
        QCOMPARE(env.backend.count("PUT", "/classes/7005"), 1);
        QCOMPARE(school.row("/classes", 7005).value("nom").toString(), QStringLiteral("Renommée ici"));
        QCOMPARE(env.row("classes", 7005).value("nom").toString(), QStringLiteral("Renommée ici"));
        QCOMPARE(statusOf(7005), QStringLiteral("synced"));
        // The adopted copy already has the local name, so there is nothing to send for it, unlike
        // 7005.
        QCOMPARE(env.backend.count("PUT", "/classes/7001"), 0);
        // Only the lost one was created again, once, with its key.
        const auto posts = env.backend.requestsTo("POST", "/classes");
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().json().toObject().value("client_uuid").toString(), QStringLiteral("k-perdue"));
        // One created, one deleted.
        QCOMPARE(school.rowCount("/classes"), before);
        int perdues = 0;
        // The total alone could hide a duplicate made up for by an extra deletion, so the copies
        // of "Perdue" are counted by name as well.
        for (const QJsonValue &row : school.rows("/classes"))
            perdues += row.toObject().value("nom").toString() == QLatin1String("Perdue") ? 1 : 0;
        QCOMPARE(perdues, 1);
        QCOMPARE(env.db->queryValue("SELECT COUNT(*) FROM classes WHERE nom = 'Perdue' AND sync_status = 'synced' "
                                    "AND id > 0").toInt(), 1);
    }

    // While the back end cannot say whether it holds a creation, the row
    // stays in flight and is not sent.
    void unverifiableInFlightRowIsNotSentBlind()
    {
        synctest::Env env;
        insertClasse(env, -1, QStringLiteral("Incertaine"), "syncing", false, false);
        env.db->execute(QStringLiteral("UPDATE classes SET client_uuid = 'k-1' WHERE id = -1"));
        env.backend.on("GET", "/classes", ScriptedAnswer::json(503, Envelope().success(false).message("Maintenance")));
        // A creation would be accepted if it were sent, so a blind send would show both in the
        // request count and in the row leaving "syncing".
        env.backend.on("POST", "/classes", ScriptedAnswer::json(201, Envelope().success(true).data(serverClasse(9, "x"))));
        SyncService service(env.options());
        // The step's result is deliberately not asserted; what matters is that no creation was
        // sent and that the row kept its state.
        QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncClasses")));
        QCOMPARE(env.backend.count("POST", "/classes"), 0);
        QCOMPARE(env.row("classes", -1).value("sync_status").toString(), QStringLiteral("syncing"));
    }

    // A class written here gets its key at creation and keeps it through an
    // edit; the row is in flight, with that key, before its request leaves;
    // a back end that already holds the key answers "already exists" and its
    // row is adopted instead of a second one.
    void creationIsMarkedInFlightWithItsKeyAndAnAlreadyExistsIsAdopted()
    {
        synctest::Env env;
        testsupport::SchoolBackend school(env.backend, synctest::Env::kInstance, 2);
        school.install();
        // The class is written through the DAO here, not with insertClasse, because it is the
        // DAO's write that has to supply the key and preserve it on the second write.
        const ClasseDao dao(*env.owner);
        Classe classe;
        classe.id = QStringLiteral("-8");
        classe.nom = QStringLiteral("Terminale");
        classe.instanceId = QString::number(synctest::Env::kInstance);
        QCoro::waitFor(dao.insertOrUpdate(classe, false, false));
        const QString key = env.row("classes", -8).value("client_uuid").toString();
        QVERIFY(!key.isEmpty());
        classe.nom = QStringLiteral("Terminale A");
        QCoro::waitFor(dao.insertOrUpdate(classe, false, false));
        QCOMPARE(env.row("classes", -8).value("client_uuid").toString(), key);

        // The back end got it once already; the answer was lost and an edit
        // wrote the row back as plain pending.
        QJsonObject held = serverClasse(7100, QStringLiteral("Terminale A"));
        held.insert("client_uuid", key);
        school.putRow("/classes", held);
        const int before = school.rowCount("/classes");
        QString statusWhenSent;
        QString keyWhenSent;
        // Looks at the row at the moment a request reaches the back end, before its answer can
        // have changed anything. This shows the state and the key were saved first, so that a
        // crash after sending would still leave a row that can be looked up.
        QObject::connect(&env.backend, &testsupport::FakeBackend::requestReceived, &env.backend,
                         [&](const RecordedRequest &r) {
                             // The step also sends lookups and list requests, which would
                             // overwrite the captured values.
                             if (r.method != QLatin1String("POST"))
                                 return;
                             const QVariantMap row = env.row("classes", -8);
                             statusWhenSent = row.value("sync_status").toString();
                             keyWhenSent = row.value("client_uuid").toString();
                             // A failure here leaves only the lambda: the test is marked as failed
                             // but runs on to its end.
                             QCOMPARE(r.json().toObject().value("client_uuid").toString(), key);
                         });
        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncClasses"))));
        // Also fails if no POST arrived, since the captured status would still be empty.
        QCOMPARE(statusWhenSent, QStringLiteral("syncing"));
        QCOMPARE(keyWhenSent, key);
        // One request is enough: the "already exists" answer leads to adoption of 7100, not to
        // another attempt.
        QCOMPARE(env.backend.count("POST", "/classes"), 1);
        QCOMPARE(school.rowCount("/classes"), before);
        QVERIFY(env.row("classes", -8).isEmpty());
        QCOMPARE(env.row("classes", 7100).value("sync_status").toString(), QStringLiteral("synced"));
        // Counts deleted rows too, so neither a second class nor a leftover under the temporary id
        // can remain.
        QCOMPARE(env.db->queryValue("SELECT COUNT(*) FROM classes WHERE nom = 'Terminale A'").toInt(), 1);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so its generated moc code has to be included
// here, after the declaration.
TAVELO_TEST(TableSyncStepTest)
#include "table_sync_step_test.moc"
