// The users service against the school's back end on a real database file:
// local-first writes sent through the users step, temporary ids, the id
// swap with the assignments, refusals kept on the row, the conflict rule on
// reads, the roles offered and the account actions.
#include "tests/services/users/users_test_support.h"
#include "tests/support/test_registry.h"

#include "app/database/daos/user_dao.h"

#include <QJsonDocument>
#include <QMutex>

using namespace app;
using testsupport::Envelope;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;
using userstest::UsersEnv;

namespace {

// Globals, because a Qt message handler is a plain function pointer and cannot carry an object's
// state.
QStringList gCapturedLines;
QtMessageHandler gPreviousHandler = nullptr;

// Stores the line, then hands it to the handler that was active before, so the usual output is
// still written while a capture runs.
void captureLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    gCapturedLines << message;
    if (gPreviousHandler)
        gPreviousHandler(type, context, message);
}

// Every line the program writes while it lives.
class LineCapture
{
public:
    // Empties the list before installing the handler, so lines of an earlier capture are not mixed
    // in and none of the new ones is lost. Keep to one capture at a time: a nested one would
    // record captureLine as its own previous handler, and each message would then call it without
    // end.
    LineCapture()
    {
        gCapturedLines.clear();
        gPreviousHandler = qInstallMessageHandler(captureLine);
    }
    // Puts the earlier handler back at the end of the scope, also when a failed check returns
    // early from the test.
    ~LineCapture() { qInstallMessageHandler(gPreviousHandler); }
    QStringList lines() const { return gCapturedLines; }
};

// Keeps the order of the JSON array, so comparisons with a list are order-sensitive. A missing key
// or a value that is no array gives an empty list.
QList<qint64> idsOf(const QJsonValue &value)
{
    QList<qint64> ids;
    for (const QJsonValue &id : value.toArray())
        ids << id.toInteger();
    return ids;
}

} // namespace

// Each test builds its own UsersEnv, with its database, scripted back end and service, so no rows
// or recorded requests pass from one test to another. The usual path is to write through the
// service, look at the outcome, then read the stored row, its assignments and the requests the
// back end received. In the routes, {} takes the place of the id.
class UserApiServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Offline, two creations in the same second take two temporary ids:
    // two rows, each with its own assignments, nothing sent.
    void twoOfflineCreatesInOneSecondGiveTwoRows()
    {
        UsersEnv u;
        u.goOffline();
        UserApiService::UserInput first = UsersEnv::input("Camara", "m.camara@horizon.gn", "620000001");
        first.classeIds = QList<qint64>{1, 2};
        first.groupeIds = QList<qint64>{1};
        UserApiService::UserInput second = UsersEnv::input("Sow", "a.sow@horizon.gn", "620000002");
        // The second user gets no group list at all, which must not make it inherit the first
        // user's group.
        second.classeIds = QList<qint64>{3};
        const UserApiService::UserWrite a = QCoro::waitFor(u.service->createUser(first));
        const UserApiService::UserWrite b = QCoro::waitFor(u.service->createUser(second));
        QVERIFY(a.outcome.keptLocally());
        QVERIFY(b.outcome.keptLocally());
        QCOMPARE(a.outcome.message, QStringLiteral("Utilisateur créé localement (sera synchronisé quand en ligne)"));
        const qint64 idA = a.user->id.value();
        const qint64 idB = b.user->id.value();
        // Negative ids mark rows the back end has not numbered yet. They must differ even within
        // one second, or the second creation would collide with the first.
        QVERIFY(idA < 0 && idB < 0 && idA != idB);
        QCOMPARE(u.count("SELECT COUNT(*) FROM users WHERE sync_status = 'pending' AND id < 0"), 2);
        // The uuid is built from the temporary id with its sign: an id of -12 gives "local--12".
        QCOMPARE(u.user(idA).value("uuid").toString(), QStringLiteral("local-%1").arg(idA));
        QCOMPARE(u.user(idA).value("instance_id").toLongLong(), synctest::Env::kInstance);
        QCOMPARE(u.classesOf(idA), (QList<qint64>{1, 2}));
        QCOMPARE(u.groupesOf(idA), QList<qint64>{1});
        QCOMPARE(u.classesOf(idB), QList<qint64>{3});
        QVERIFY(u.groupesOf(idB).isEmpty());
        QCOMPARE(u.env.backend.requests().size(), 0);
    }

    // Created, then edited, offline: one creation goes out with the data
    // and assignments of the edit; the row and its assignments take the
    // back end's id.
    void createThenEditOfflineSendsOnePostWithCurrentAssignments()
    {
        UsersEnv u;
        u.goOffline();
        UserApiService::UserInput in = UsersEnv::input("Camara", "m.camara@horizon.gn", "620000001");
        in.classeIds = QList<qint64>{1, 2};
        in.groupeIds = QList<qint64>{1};
        const qint64 local = QCoro::waitFor(u.service->createUser(in)).user->id.value();
        // The same input is reused with new values, so classes 1 and 2 give way to 3, and group 1
        // to 2. If the first lists were sent, the checks on the body would show it.
        in.nom = QStringLiteral("Camara-Bah");
        in.classeIds = QList<qint64>{3};
        in.groupeIds = QList<qint64>{2};
        const UserApiService::UserWrite edit = QCoro::waitFor(u.service->updateUser(local, in));
        QVERIFY(edit.outcome.keptLocally());
        // The edit has to change the waiting row in place; a second row would later become a
        // second account.
        QCOMPARE(u.count("SELECT COUNT(*) FROM users"), 1);

        u.goOnline();
        QCoro::waitFor(u.service->syncPendingLocalUsers());
        QCOMPARE(u.env.backend.count("POST", "/users"), 1);
        // The back end has no id for this user yet, so there is nothing a PUT could address: the
        // edit travels inside the creation.
        QCOMPARE(u.env.backend.count("PUT", "/users/{}"), 0);
        const QJsonObject body = u.env.backend.requestsTo("POST", "/users").first().json().toObject();
        QCOMPARE(body.value("nom").toString(), QStringLiteral("Camara-Bah"));
        QCOMPARE(idsOf(body.value("classe_ids")), QList<qint64>{3});
        QCOMPARE(idsOf(body.value("groupe_ids")), QList<qint64>{2});
        // The request carries the role's id under "role", whereas the local column is role_id.
        QCOMPARE(body.value("role").toInteger(), 2);

        QCOMPARE(u.count("SELECT COUNT(*) FROM users WHERE id < 0"), 0);
        // Looked up by e-mail, because the test cannot know beforehand which id the back end hands
        // out.
        const qint64 server = u.env.db->queryValue("SELECT id FROM users WHERE email = 'm.camara@horizon.gn'").toLongLong();
        // New ids are expected from 100000 up, far from the existing users such as 501, so a row
        // with such an id must come from this creation.
        QVERIFY(server >= 100000);
        QCOMPARE(u.user(server).value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(u.user(server).value("nom").toString(), QStringLiteral("Camara-Bah"));
        QCOMPARE(u.classesOf(server), QList<qint64>{3});
        QCOMPARE(u.groupesOf(server), QList<qint64>{2});
        // The assignments have moved, not been copied: nothing is left under the temporary id.
        QVERIFY(u.classesOf(local).isEmpty());
        // Nothing waits any more: a run sends nothing.
        u.env.backend.clearRequests();
        // Run on an emptied request list, so a single repeated POST would show. It would mean a
        // duplicate account.
        QVERIFY(u.runUsersStep());
        QCOMPARE(u.env.backend.count("POST", "/users"), 0);
    }

    // Online, a creation answered 201 under the back end's id leaves one
    // row, under that id, with the assignments moved there.
    void createAnsweredWithAnotherIdLeavesOneRow()
    {
        UsersEnv u;
        UserApiService::UserInput in = UsersEnv::input("Keïta", "f.keita@horizon.gn", "620000003");
        in.classeIds = QList<qint64>{2, 4};
        in.groupeIds = QList<qint64>{3};
        const UserApiService::UserWrite write = QCoro::waitFor(u.service->createUser(in));
        QVERIFY2(write.outcome.saved(), qPrintable(write.outcome.message));
        const qint64 server = write.outcome.id.toLongLong();
        QVERIFY(server >= 100000);
        // The returned user must already carry the final id; a caller keeping the temporary one
        // would point to a row that no longer exists.
        QVERIFY(write.user->id == server);
        QCOMPARE(u.count("SELECT COUNT(*) FROM users"), 1);
        QCOMPARE(u.user(server).value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(u.user(server).value("instance_id").toLongLong(), synctest::Env::kInstance);
        QCOMPARE(u.classesOf(server), (QList<qint64>{2, 4}));
        QCOMPARE(u.groupesOf(server), QList<qint64>{3});
        // Assignments left under a negative id would belong to nobody once the user row has
        // changed its id.
        QCOMPARE(u.count("SELECT COUNT(*) FROM utilisateur_classe WHERE utilisateur_id < 0"), 0);
        // The answer's class names came with it.
        QVERIFY(!u.env.db->queryValue("SELECT classe_nom FROM utilisateur_classe WHERE classe_id = 2").toString().isEmpty());
        QCOMPARE(write.toResultMap().value("success").toBool(), true);
        // The result map repeats the final id inside "data", so callers that read only the map see
        // the same user.
        QCOMPARE(write.toResultMap().value("data").toMap().value("id").toLongLong(), server);
    }

    // The password the back end gives a new account reaches the caller
    // once, and neither the database nor any log line.
    void temporaryPasswordReachesNoLog()
    {
        UsersEnv u;
        // Unusual enough that finding it in a line or a column cannot be chance.
        const QString password = QStringLiteral("Tmp-88421-kq");
        const QJsonObject created{{"id", 4321}, {"nom", "Touré"}, {"prenom", "Aminata"}, {"email", "a.toure@horizon.gn"},
                                  {"telephone", "620000004"}, {"role_id", 2}, {"instance_id", synctest::Env::kInstance},
                                  {"created_at", "2025-01-05T10:00:00.000000Z"}, {"updated_at", "2025-01-05T10:00:00.000000Z"}};
        // Turned into a JSON object first because the password stands beside "data" in the answer,
        // not within it.
        QJsonObject answer = Envelope().success(true).message(QStringLiteral("Utilisateur créé")).data(created).toJson();
        answer.insert(QStringLiteral("temporary_password"), password);
        // A queued answer serves one request; after it the back end's ordinary answers apply
        // again.
        u.env.backend.enqueue("POST", "/users", ScriptedAnswer::json(201, answer));
        UserApiService::UserWrite write;
        QStringList lines;
        {
            // The inner scope limits the capture to the creation. The lines are copied out before
            // it closes and examined afterwards.
            LineCapture capture;
            write = QCoro::waitFor(u.service->createUser(UsersEnv::input("Touré", "a.toure@horizon.gn", "620000004")));
            lines = capture.lines();
        }
        QVERIFY(write.outcome.saved());
        QCOMPARE(write.temporaryPassword, password);
        QCOMPARE(write.toResultMap().value("temporary_password").toString(), password);
        // Without at least one captured line, the loop below would pass without having checked
        // anything.
        QVERIFY(!lines.isEmpty());
        for (const QString &line : std::as_const(lines))
            QVERIFY2(!line.contains(password), qPrintable(line));
        // Goes through every column of every user, so the password would be found even in a field
        // not meant for it.
        for (const QVariantMap &row : u.env.db->query("SELECT * FROM users"))
            for (const QVariant &value : row)
                QVERIFY(!value.toString().contains(password));
        // A creation sent by a run keeps nothing of it either.
        u.goOffline();
        const qint64 later = QCoro::waitFor(u.service->createUser(UsersEnv::input("Bah", "i.bah@horizon.gn", "620000005")))
                                 .user->id.value();
        u.goOnline();
        // Replaces only "data"; the top-level temporary_password stays in the answer, so the run
        // receives the password as well.
        answer.insert(QStringLiteral("data"), QJsonObject{{"id", 4322}, {"nom", "Bah"}, {"email", "i.bah@horizon.gn"},
                                                          {"telephone", "620000005"}, {"role_id", 2}});
        {
            LineCapture capture;
            u.env.backend.enqueue("POST", "/users", ScriptedAnswer::json(201, answer));
            QVERIFY(u.runUsersStep());
            for (const QString &line : capture.lines())
                QVERIFY2(!line.contains(password), qPrintable(line));
        }
        // The temporary row is gone and 4322 is synced, which proves that the run really handled
        // the answer holding the password.
        QVERIFY(u.user(later).isEmpty());
        QCOMPARE(u.user(4322).value("sync_status").toString(), QStringLiteral("synced"));
    }

    // A refusal of an update is shown with its field errors and kept on
    // the row as an error; the next runs do not send it again until the
    // user is edited.
    void refusedUpdateLeavesErrorRowNotResent()
    {
        UsersEnv u;
        // Reading the user first stores it locally as synced, which gives the update a row to
        // mark.
        QVERIFY(QCoro::waitFor(u.service->getUser(501)).success);
        QCOMPARE(u.user(501).value("sync_status").toString(), QStringLiteral("synced"));
        u.env.backend.enqueue("PUT", "/users/{}",
                              ScriptedAnswer::json(422, Envelope()
                                                            .success(false)
                                                            .message(QStringLiteral("Données invalides"))
                                                            .errors(QJsonObject{{"email", QJsonArray{"Email invalide"}}})));
        const UserApiService::UserWrite write =
            QCoro::waitFor(u.service->updateUser(501, UsersEnv::input("Diallo", "pas-un-email", "620000011")));
        QVERIFY(write.outcome.refused());
        QCOMPARE(write.outcome.status, 422);
        // Field errors are kept by field name as lists, so a form can show each one beside its
        // input.
        QCOMPARE(write.outcome.fieldErrors.value("email"), QStringList{"Email invalide"});
        QCOMPARE(write.toResultMap().value("success").toBool(), false);
        QCOMPARE(u.user(501).value("sync_status").toString(), QStringLiteral("error"));
        // The refused value stays in the row, so the person can correct what was typed instead of
        // starting again from the old address.
        QCOMPARE(u.user(501).value("email").toString(), QStringLiteral("pas-un-email"));

        // Both ways of sending waiting users are tried, the step and the direct call. Each must
        // pass over a row in error, so the count of PUT requests remains 1.
        QVERIFY(u.runUsersStep());
        QCoro::waitFor(u.service->syncPendingLocalUsers());
        QCOMPARE(u.env.backend.count("PUT", "/users/{}"), 1);
        QCOMPARE(u.user(501).value("sync_status").toString(), QStringLiteral("error"));

        // Edited again, it goes out again.
        const UserApiService::UserWrite fixed =
            QCoro::waitFor(u.service->updateUser(501, UsersEnv::input("Diallo", "m.diallo2@horizon.gn", "620000011")));
        // The queued 422 was used up by the first update, so this one gets the back end's ordinary
        // answer. The edit has taken the row out of its error state, otherwise nothing would have
        // been sent.
        QVERIFY2(fixed.outcome.saved(), qPrintable(fixed.outcome.message));
        QCOMPARE(u.env.backend.count("PUT", "/users/{}"), 2);
        QCOMPARE(u.user(501).value("sync_status").toString(), QStringLiteral("synced"));
    }

    // An edit whose class list is unknown sends neither list and leaves
    // the assignments; an empty class list empties the groups too.
    void editWithoutClassListSendsNeitherList()
    {
        UsersEnv u;
        // 502 is a teacher of the school with classes and a group.
        QVERIFY(QCoro::waitFor(u.service->getUser(502)).success);
        const QList<qint64> classes = u.classesOf(502);
        // If the user had no classes to begin with, the later comparison would hold even after a
        // loss.
        QVERIFY(!classes.isEmpty());
        UserApiService::UserInput in = UsersEnv::input("Bah", "b.bah@horizon.gn", "620000012");
        // Groups are given while classes are left unset. Groups depend on the class list, so this
        // one is left out of the request too.
        in.groupeIds = QList<qint64>{4};
        QVERIFY(QCoro::waitFor(u.service->updateUser(502, in)).outcome.saved());
        QJsonObject body = u.env.backend.requestsTo("PUT", "/users/{}").last().json().toObject();
        QVERIFY(!body.contains("classe_ids"));
        QVERIFY(!body.contains("groupe_ids"));
        QCOMPARE(u.classesOf(502), classes);

        // An empty list is not the same as an unset one: it says that the user has no classes, and
        // so must be sent.
        in.classeIds = QList<qint64>{};
        in.groupeIds = QList<qint64>{4};
        QVERIFY(QCoro::waitFor(u.service->updateUser(502, in)).outcome.saved());
        body = u.env.backend.requestsTo("PUT", "/users/{}").last().json().toObject();
        QCOMPARE(body.value("classe_ids").toArray().size(), 0);
        // The size check alone would also pass for a missing key, since that reads as an empty
        // array.
        QVERIFY(body.contains("classe_ids"));
        QVERIFY(body.contains("groupe_ids"));
        // Group 4 was asked for, but with no class left it is dropped and an empty list is sent.
        QCOMPARE(body.value("groupe_ids").toArray().size(), 0);
        QVERIFY(u.classesOf(502).isEmpty());
        QVERIFY(u.groupesOf(502).isEmpty());
        // Once the back end has accepted the lists, the row no longer marks its classes as
        // waiting.
        QCOMPARE(u.user(502).value("classe_ids_pending").toInt(), 0);
    }

    // A user with unsent changes keeps them, and its assignments, through
    // a read of the user and a page read from the back end.
    void pendingUserKeepsItsChangesThroughReads()
    {
        UsersEnv u;
        QVERIFY(QCoro::waitFor(u.service->getUser(502)).success);
        u.goOffline();
        UserApiService::UserInput in = UsersEnv::input("Modifié-ici", "m.ici@horizon.gn", "620000013");
        in.classeIds = QList<qint64>{5};
        // The row is now ahead of the back end, with its own name and class 5. The two reads that
        // follow bring back the older version.
        QVERIFY(QCoro::waitFor(u.service->updateUser(502, in)).outcome.keptLocally());
        u.goOnline();

        const UserApiService::UserRead read = QCoro::waitFor(u.service->getUser(502));
        QVERIFY(read.success);
        // The read succeeds but returns the local version, so the screen does not fall back to the
        // old name while the change waits.
        QCOMPARE(read.user->nom, QStringLiteral("Modifié-ici"));
        UserApiService::UserQuery query;
        // Keeps the list read from sending waiting users first. Otherwise the row could be synced
        // before the checks, and they would no longer say anything about pending rows.
        query.skipPendingSync = true;
        const UserApiService::UserList page = QCoro::waitFor(u.service->getUsers(query));
        QVERIFY(page.fromServer);
        QVERIFY(!page.page.items.isEmpty());
        UsersEnv::settle();
        QCOMPARE(u.user(502).value("nom").toString(), QStringLiteral("Modifié-ici"));
        QCOMPARE(u.user(502).value("sync_status").toString(), QStringLiteral("pending"));
        QCOMPARE(u.classesOf(502), QList<qint64>{5});
        // The other users of the page were stored.
        QVERIFY(u.count("SELECT COUNT(*) FROM users WHERE sync_status = 'synced'") > 1);
        // Confirms that neither read sent the change, so it was the conflict rule that kept it.
        QCOMPARE(u.env.backend.count("PUT", "/users/{}"), 0);
    }

    // Deletions: a refused one puts the user back as it was, one the back
    // end no longer knows holds, and one of a user never sent removes its
    // assignments too without a request.
    void deletions()
    {
        UsersEnv u;
        QVERIFY(QCoro::waitFor(u.service->getUser(501)).success);
        QVERIFY(QCoro::waitFor(u.service->getUser(502)).success);
        u.env.backend.enqueue("DELETE", "/users/{}",
                              ScriptedAnswer::json(403, Envelope().success(false).message(QStringLiteral("Action interdite"))));
        const UserApiService::UserWrite refused = QCoro::waitFor(u.service->deleteUser(501));
        QVERIFY(refused.outcome.refused());
        QCOMPARE(refused.outcome.message, QStringLiteral("Action interdite"));
        // The refusal undoes the local deletion completely: the user is visible again and synced,
        // so no later run tries to delete it.
        QCOMPARE(u.user(501).value("is_deleted").toInt(), 0);
        QCOMPARE(u.user(501).value("sync_status").toString(), QStringLiteral("synced"));

        u.env.backend.enqueue("DELETE", "/users/{}", ScriptedAnswer::json(404, Envelope().success(false)));
        const UserApiService::UserWrite gone = QCoro::waitFor(u.service->deleteUser(502));
        // A 404 already gives the result that was wanted, so it counts as saved. The row stays
        // marked as deleted and nothing remains to be sent.
        QVERIFY(gone.outcome.saved());
        QCOMPARE(gone.outcome.message, QStringLiteral("Utilisateur déjà absent sur le serveur"));
        QCOMPARE(u.user(502).value("is_deleted").toInt(), 1);
        QCOMPARE(u.user(502).value("sync_status").toString(), QStringLiteral("synced"));

        u.goOffline();
        UserApiService::UserInput in = UsersEnv::input("Sylla", "s.sylla@horizon.gn", "620000014");
        in.classeIds = QList<qint64>{1};
        in.groupeIds = QList<qint64>{1};
        const qint64 local = QCoro::waitFor(u.service->createUser(in)).user->id.value();
        u.env.backend.clearRequests();
        const UserApiService::UserWrite dropped = QCoro::waitFor(u.service->deleteUser(local));
        // Saved, not kept locally, although the program is offline: the back end never had this
        // user, so the deletion has nothing to wait for. The row itself goes, not just a deletion
        // mark.
        QVERIFY(dropped.outcome.saved());
        QVERIFY(u.user(local).isEmpty());
        QVERIFY(u.classesOf(local).isEmpty());
        QVERIFY(u.groupesOf(local).isEmpty());
        QCOMPARE(u.env.backend.requests().size(), 0);

        // Offline, a user known only to the back end is deleted through a
        // stand-in row that waits.
        const UserApiService::UserWrite waiting = QCoro::waitFor(u.service->deleteUser(503));
        QVERIFY(waiting.outcome.keptLocally());
        QCOMPARE(u.user(503).value("is_deleted").toInt(), 1);
        QCOMPARE(u.user(503).value("sync_status").toString(), QStringLiteral("pending"));
        // Back online, the run sends it: the back end forgets the user.
        u.goOnline();
        QVERIFY(u.runUsersStep());
        // The last DELETE is taken because user 502's was sent earlier; the request list has been
        // cleared since, but the route still names the user meant.
        QCOMPARE(u.env.backend.requestsTo("DELETE", "/users/{}").last().route, QStringLiteral("/users/503"));
        QVERIFY(u.school->row(QStringLiteral("/users"), 503).isEmpty());
        QCOMPARE(u.user(503).value("sync_status").toString(), QStringLiteral("synced"));
    }

    // A creation the back end refuses stays as a refused row; the corrected
    // form, sent as an update of that row, creates the user.
    void refusedCreationIsCorrectedThroughItsRow()
    {
        UsersEnv u;
        u.env.backend.enqueue("POST", "/users",
                              ScriptedAnswer::json(422, Envelope()
                                                            .success(false)
                                                            .message(QStringLiteral("Téléphone invalide"))
                                                            .errors(QJsonObject{{"telephone", QJsonArray{"Téléphone invalide"}}})));
        // The number "12" goes through the local checks, so it is the back end that refuses it.
        UserApiService::UserInput in = UsersEnv::input("Baldé", "o.balde@horizon.gn", "12");
        const UserApiService::UserWrite refused = QCoro::waitFor(u.service->createUser(in));
        QVERIFY(refused.outcome.refused());
        QCOMPARE(refused.outcome.fieldErrors.value("telephone"), QStringList{"Téléphone invalide"});
        // The refused creation still returns its user with a temporary id, which the form needs to
        // correct that same row.
        const qint64 local = refused.user->id.value();
        QVERIFY(local < 0);
        QCOMPARE(u.user(local).value("sync_status").toString(), QStringLiteral("error"));
        QVERIFY(u.runUsersStep());
        // The step leaves the refused row alone, so the count stays at the first attempt.
        QCOMPARE(u.env.backend.count("POST", "/users"), 1);

        in.telephone = QStringLiteral("620000031");
        // An update by name, but the id is negative, so it has to go out as a creation. The counts
        // below show a second POST and no PUT.
        const UserApiService::UserWrite created = QCoro::waitFor(u.service->updateUser(local, in));
        QVERIFY2(created.outcome.saved(), qPrintable(created.outcome.message));
        QCOMPARE(u.env.backend.count("POST", "/users"), 2);
        QCOMPARE(u.env.backend.count("PUT", "/users/{}"), 0);
        QCOMPARE(u.count("SELECT COUNT(*) FROM users WHERE email = 'o.balde@horizon.gn'"), 1);
        // The corrected user must take the place of the refused row. Leaving that row behind would
        // show the person twice.
        QCOMPARE(u.count("SELECT COUNT(*) FROM users WHERE id < 0"), 0);
        QVERIFY(created.user->id.value() >= 100000);
    }

    // Every action names its user by id; 0 is refused before any request.
    void actionsTargetTheirId()
    {
        UsersEnv u;
        User coded;
        coded.code = QStringLiteral("USER-4072931");
        // A user with only a code has no target: the digits in "USER-4072931" must not be taken
        // for an id, as they could name someone else.
        QVERIFY(!UserApiService::targetIdOf(coded));
        coded.id = -7;
        // A temporary id is still a valid target, since users not yet sent can be edited and
        // deleted.
        QVERIFY(UserApiService::targetIdOf(coded) == -7);

        const UserApiService::AccountAction none = QCoro::waitFor(u.service->resetPassword(0));
        QVERIFY(!none.success);
        QCOMPARE(none.message, QStringLiteral("ID utilisateur invalide"));
        QVERIFY(QCoro::waitFor(u.service->updateUser(0, UsersEnv::input("X", "x@x.gn", "620000015"))).outcome.refused());
        QVERIFY(QCoro::waitFor(u.service->deleteUser(0)).outcome.refused());
        // All three calls with 0 end before the network, so no route such as /users/0 is ever
        // asked for.
        QCOMPARE(u.env.backend.requests().size(), 0);

        // The answer carries no message, so the success text checked below comes from the service.
        // The password lies inside "data" here, unlike in the answer to a creation.
        u.env.backend.on("POST", "/users/{}/reset-password",
                         ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{{"temporary_password", "Xy-77"}})));
        u.env.backend.on("POST", "/users/{}/toggle-status",
                         ScriptedAnswer::json(403, Envelope().success(false).message(QStringLiteral("Non autorisé"))));
        const UserApiService::AccountAction reset = QCoro::waitFor(u.service->resetPassword(501));
        QVERIFY(reset.success);
        QCOMPARE(reset.temporaryPassword, QStringLiteral("Xy-77"));
        QCOMPARE(reset.message, QStringLiteral("Mot de passe réinitialisé avec succès"));
        QCOMPARE(u.env.backend.requestsTo("POST", "/users/{}/reset-password").first().route,
                 QStringLiteral("/users/501/reset-password"));
        const UserApiService::AccountAction toggled = QCoro::waitFor(u.service->toggleStatus(501, false));
        QVERIFY(!toggled.success);
        // When the back end gives its own message, that one is shown.
        QCOMPARE(toggled.message, QStringLiteral("Non autorisé"));
        // Compared as a whole object, so an extra field in the body would fail the test as well.
        QVERIFY(u.env.backend.requestsTo("POST", "/users/{}/toggle-status").first().json().toObject() ==
                (QJsonObject{{"status", false}}));
        // Nothing local changes, and offline there is no action.
        QVERIFY(u.user(501).isEmpty());
        u.goOffline();
        u.env.backend.clearRequests();
        u.env.backend.on("POST", "/users/{}/validate", ScriptedAnswer::dropped());
        QVERIFY(!QCoro::waitFor(u.service->validateAccount(501)).success);
    }

    // Without an establishment nothing is written, and certainly not under
    // another establishment's id.
    void writesWithoutAnEstablishmentAreRefused()
    {
        UsersEnv u;
        // Takes the establishment away after the environment is set up, so the service has to look
        // at the current scope at the time of the write.
        u.env.scope.switchTo(std::nullopt);
        const UserApiService::UserWrite write =
            QCoro::waitFor(u.service->createUser(UsersEnv::input("Barry", "t.barry@horizon.gn", "620000016")));
        QVERIFY(write.outcome.refused());
        QCOMPARE(write.outcome.message, QStringLiteral("Aucun établissement sélectionné"));
        // The refusal comes before the first insert: neither a user nor an assignment may remain
        // without an owner.
        QCOMPARE(u.count("SELECT COUNT(*) FROM users"), 0);
        QCOMPARE(u.count("SELECT COUNT(*) FROM utilisateur_classe"), 0);
        QCOMPARE(u.env.backend.requests().size(), 0);
    }

    // The local uniqueness rules: an e-mail or the last nine digits of a
    // telephone used by another live user of the establishment.
    void uniquenessWithinTheEstablishment()
    {
        UsersEnv u;
        u.storeSynced(9001, QStringLiteral("k.conde@horizon.gn"));
        u.goOffline();
        // The spaces around the address must be removed before comparing, or this e-mail would
        // pass as a new one. Being offline, the refusal can only come from the local rule.
        UserApiService::UserWrite write =
            QCoro::waitFor(u.service->createUser(UsersEnv::input("Condé", " k.conde@horizon.gn ", "620000017")));
        QVERIFY(write.outcome.refused());
        QCOMPARE(write.outcome.fieldErrors.value("email"), QStringList{"Cet email est déjà utilisé dans cette école"});
        // The e-mail is new here, so only the telephone can clash. Without its country prefix,
        // +224 669009001 leaves 669009001, the number of user 9001.
        write = QCoro::waitFor(u.service->createUser(UsersEnv::input("Condé", "autre@horizon.gn", "+224 669009001")));
        QCOMPARE(write.outcome.fieldErrors.value("telephone"), QStringList{"Ce téléphone est déjà utilisé dans cette école"});
        // Still the one stored user: neither refused creation left a row behind.
        QCOMPARE(u.count("SELECT COUNT(*) FROM users"), 1);
        // The user itself may keep its own values.
        QVERIFY(QCoro::waitFor(u.service->updateUser(9001, UsersEnv::input("Condé", "k.conde@horizon.gn", "669009001")))
                    .outcome.keptLocally());
    }

    // The roles offered: the establishment's own, never the platform's,
    // whether from the back end or from the local table.
    void rolesOfferedAreTheEstablishmentsOwn()
    {
        UsersEnv u;
        const qint64 own = synctest::Env::kInstance;
        // Roles 2 and 7 share a name, so filtering by name would not separate them; role 7 belongs
        // to another establishment and role 9 names none. Only 1 and 2 may remain, in the order
        // given.
        const QJsonArray roles{QJsonObject{{"id", 1}, {"nom", "Admin"}, {"instance_id", own}},
                               QJsonObject{{"id", 2}, {"nom", "Enseignant"}, {"instance_id", own}},
                               QJsonObject{{"id", 7}, {"nom", "Enseignant"}, {"instance_id", own + 1}},
                               QJsonObject{{"id", 9}, {"nom", "brindel"}}};
        u.env.backend.on("GET", "/users/roles", ScriptedAnswer::json(200, Envelope().success(true).data(roles)));
        UserApiService::RoleList list = QCoro::waitFor(u.service->getRoles());
        QVERIFY(list.success && list.fromServer);
        QList<qint64> ids;
        for (const auto &role : std::as_const(list.roles))
            ids << role.id;
        QCOMPARE(ids, (QList<qint64>{1, 2}));

        // Offline: only the establishment's roles stored here, without the
        // reserved names; another establishment's are never offered.
        UsersEnv::settle();
        // Empties the table, so that the offline list depends only on the rows inserted next.
        u.env.db->execute("DELETE FROM roles");
        // Each row tests one reason for leaving a role out: 20 belongs to another establishment,
        // while 21 belongs to this one but has a reserved name.
        u.env.db->execute("INSERT INTO roles (id, nom, instance_id, is_deleted, created_at, updated_at, sync_status) VALUES "
                          "(20, 'Comptable', ?, 0, 'x', 'x', 'synced'), (21, 'Fondateur', ?, 0, 'x', 'x', 'synced')",
                          {own + 1, own});
        u.goOffline();
        list = QCoro::waitFor(u.service->getRoles());
        // An empty list is still a success: having no role to offer is not treated as an error.
        QVERIFY(list.success && !list.fromServer);
        QVERIFY(list.roles.isEmpty());
        // A role that meets both conditions, to show that the list above was empty because of the
        // filters and not because the table was not read.
        u.env.db->execute("INSERT INTO roles (id, nom, instance_id, is_deleted, created_at, updated_at, sync_status) VALUES "
                          "(22, 'Surveillant', ?, 0, 'x', 'x', 'synced')",
                          {own});
        list = QCoro::waitFor(u.service->getRoles());
        QCOMPARE(list.roles.size(), 1);
        QCOMPARE(list.roles.first().nom, QStringLiteral("Surveillant"));
    }

    // The local list: the filters of a page, the role names and the
    // platform's own accounts left out.
    void localPages()
    {
        UsersEnv u;
        u.env.db->execute("INSERT INTO roles (id, nom, instance_id, is_deleted, created_at, updated_at, sync_status) VALUES "
                          "(2, 'Enseignant', 7, 0, 'x', 'x', 'synced'), (3, 'Parent', 7, 0, 'x', 'x', 'synced'), "
                          "(9, 'brindel', NULL, 0, 'x', 'x', 'synced')");
        // Every third user, from i = 0 to 42, becomes a parent: 15 of the 45. The other 30 get
        // role 2.
        for (int i = 0; i < 45; ++i) {
            u.storeSynced(9000 + i, QStringLiteral("u%1@horizon.gn").arg(i));
            u.env.db->execute("UPDATE users SET role_id = ? WHERE id = ?", {i % 3 == 0 ? 3 : 2, 9000 + i});
        }
        // User 9001 (i = 1) had role 2, so moving it to role 9 lowers both the full list and the
        // teachers by one.
        u.env.db->execute("UPDATE users SET role_id = 9 WHERE id = 9001");
        u.goOffline();
        UserApiService::UserQuery query;
        query.perPage = 20;
        UserApiService::UserList list = QCoro::waitFor(u.service->getUsers(query));
        QVERIFY(list.success && !list.fromServer);
        // 45 users less the one with the platform's role. At 20 a page, 44 need three pages, the
        // last holding 4.
        QCOMPARE(list.page.total, 44);
        QCOMPARE(list.page.lastPage, 3);
        QCOMPARE(list.page.items.size(), 20);
        // The filter is trimmed and its English word matched with the local role "Enseignant": 30
        // users less 9001 gives 29.
        query.roleFilter = QStringLiteral(" teacher ");
        list = QCoro::waitFor(u.service->getUsers(query));
        QCOMPARE(list.page.total, 29);
        QCOMPARE(list.page.items.first().roleLabel.value_or(QString()), QStringLiteral("Enseignant"));
        QVERIFY(list.page.items.first().role == UserRole::teacher);
        // A role no local role matches lists everyone.
        query.roleFilter = QStringLiteral("inspecteur");
        QCOMPARE(QCoro::waitFor(u.service->getUsers(query)).page.total, 44);
        query.roleFilter.clear();
        // The "@" matters: "u4" alone would also find u40 to u44, while "u4@" fits one address
        // only.
        query.search = QStringLiteral("u4@");
        QCOMPARE(QCoro::waitFor(u.service->getUsers(query)).page.total, 1);
        query.search.clear();
        // No stored user is deleted, so the result is empty. The last page is still 1 and not 0,
        // which keeps a pager on a valid page.
        query.statusFilter = QStringLiteral("Supprimer");
        list = QCoro::waitFor(u.service->getUsers(query));
        QCOMPARE(list.page.total, 0);
        QCOMPARE(list.page.lastPage, 1);
    }

    // Who is connected: online only; the answer's list and count.
    void connectedUsers()
    {
        UsersEnv u;
        // The answer has no count of its own, so the 1 checked below comes from the length of the
        // list.
        u.env.backend.on("GET", "/users/connected",
                         ScriptedAnswer::json(200, QJsonObject{{"success", true},
                                                              {"data", QJsonArray{QJsonObject{{"nom", "Diallo"}}}}}));
        UserApiService::ConnectedUsersQuery query;
        query.windowMinutes = 10;
        UserApiService::ConnectedUsers connected = QCoro::waitFor(u.service->getConnectedUsers(query));
        QVERIFY(connected.success);
        QCOMPARE(connected.count, 1);
        QCOMPARE(connected.windowMinutes, 10);
        const RecordedRequest request = u.env.backend.requestsTo("GET", "/users/connected").first();
        // The minutes asked for travel as "window", next to the establishment's id, which the
        // caller did not have to give.
        QCOMPARE(request.query.queryItemValue("window"), QStringLiteral("10"));
        QCOMPARE(request.query.queryItemValue("instance_id"), QString::number(synctest::Env::kInstance));
        u.goOffline();
        connected = QCoro::waitFor(u.service->getConnectedUsers(query));
        QVERIFY(!connected.success);
        QCOMPARE(connected.message, QStringLiteral("Connexion requise pour voir les utilisateurs connectés"));
        // The earlier answer held one user; offline the count is 0 again, so an old figure is not
        // shown as current.
        QCOMPARE(connected.count, 0);
    }
};

TAVELO_TEST(UserApiServiceTest)
#include "user_api_service_test.moc"
