// The users step: the push of waiting users, then the reconciliation with
// the back end's listing (pages of 200), on a real database file.
#include "tests/services/users/users_test_support.h"
#include "tests/support/test_registry.h"

#include <QJsonArray>

using namespace app;
using testsupport::Envelope;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;
using userstest::UsersEnv;

namespace {

QJsonObject serverUser(qint64 id)
{
    return QJsonObject{{"id", id},
                       {"code", QStringLiteral("PAR-%1").arg(id)},
                       {"nom", "Soumah"},
                       {"prenom", "Hawa"},
                       {"email", QStringLiteral("parent%1@horizon.gn").arg(id)},
                       {"telephone", QStringLiteral("63%1").arg(id, 7, 10, QLatin1Char('0'))},
                       {"role_id", 3},
                       {"role", QJsonObject{{"id", 3}, {"nom", "Parent"}}},
                       {"instance_id", synctest::Env::kInstance},
                       {"is_valide", 1},
                       {"status_compte", 1},
                       {"created_at", "2026-10-01T09:00:00.000000Z"},
                       {"updated_at", "2026-10-01T09:00:00.000000Z"}};
}

// Users of the back end that the local table does not hold yet, and some it
// holds that the back end no longer lists.
void seedLocal(UsersEnv &u)
{
    u.storeSynced(9001, QStringLiteral("parti1@horizon.gn"));
    u.storeSynced(9002, QStringLiteral("parti2@horizon.gn"));
    // Refused earlier: local work the reconciliation leaves alone.
    u.storeSynced(9003, QStringLiteral("refuse@horizon.gn"));
    u.env.db->execute("UPDATE users SET sync_status = 'error' WHERE id = 9003");
}

int liveCount(UsersEnv &u)
{
    return u.count("SELECT COUNT(*) FROM users WHERE is_deleted = 0");
}

} // namespace

class UserSyncTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // 450 users read in three pages of 200: the synced users the back end
    // no longer lists are marked deleted; a refused one and a user with
    // unsent changes keep theirs, assignments included.
    void reconcileOf450UsersInThreePages()
    {
        UsersEnv u(6);
        for (qint64 id = 1000; id < 1444; ++id)
            u.school->putRow(QStringLiteral("/users"), serverUser(id));
        QCOMPARE(u.school->rowCount(QStringLiteral("/users")), 450);
        seedLocal(u);
        QVERIFY(QCoro::waitFor(u.service->getUser(501)).success);
        u.goOffline();
        UserApiService::UserInput edit = UsersEnv::input("Modifié-ici", "m.ici@horizon.gn", "620000021");
        edit.classeIds = QList<qint64>{6};
        QVERIFY(QCoro::waitFor(u.service->updateUser(501, edit)).outcome.keptLocally());
        u.goOnline();
        // Its push finds the back end busy: it still waits when the list comes.
        u.env.backend.enqueue("PUT", "/users/{}", ScriptedAnswer::json(503, Envelope().success(false)));
        u.env.backend.clearRequests();

        QVERIFY(u.runUsersStep());
        const QList<RecordedRequest> pages = u.env.backend.requestsTo("GET", "/users");
        QCOMPARE(pages.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(pages.at(i).query.queryItemValue("page"), QString::number(i + 1));
            QCOMPARE(pages.at(i).query.queryItemValue("per_page"), QStringLiteral("200"));
            QCOMPARE(pages.at(i).query.queryItemValue("instance_id"), QString::number(synctest::Env::kInstance));
        }
        QCOMPARE(u.user(9001).value("is_deleted").toInt(), 1);
        QCOMPARE(u.user(9001).value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(u.user(9002).value("is_deleted").toInt(), 1);
        QCOMPARE(u.user(9003).value("is_deleted").toInt(), 0);
        QCOMPARE(u.user(501).value("nom").toString(), QStringLiteral("Modifié-ici"));
        QCOMPARE(u.user(501).value("sync_status").toString(), QStringLiteral("pending"));
        QCOMPARE(u.classesOf(501), QList<qint64>{6});
        QCOMPARE(liveCount(u), 451);
        QCOMPARE(u.user(1443).value("sync_status").toString(), QStringLiteral("synced"));
        // The roles the accounts name are known locally.
        QCOMPARE(u.env.db->queryValue("SELECT nom FROM roles WHERE id = 3").toString(), QStringLiteral("Parent"));
        // A teacher's classes came with the listing, with their names.
        QVERIFY(!u.classesOf(502).isEmpty());

        // The next run sends the edit; read again after that, the listing
        // changes nothing.
        QVERIFY(u.runUsersStep());
        QCOMPARE(u.user(501).value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(u.classesOf(501), QList<qint64>{6});
        const auto users = u.env.db->query("SELECT id, nom, email, role_id, is_deleted, sync_status FROM users ORDER BY rowid");
        const auto links = u.env.db->query("SELECT * FROM utilisateur_classe ORDER BY rowid");
        QVERIFY(u.runUsersStep());
        QCOMPARE(u.env.db->query("SELECT * FROM utilisateur_classe ORDER BY rowid"), links);
        QCOMPARE(u.env.db->query("SELECT id, nom, email, role_id, is_deleted, sync_status FROM users ORDER BY rowid"), users);
    }

    // A listed user that cannot be stored (a user made here holds its
    // e-mail) leaves the rest of its page stored, and still counts as listed.
    void aListedUserThatCannotBeStoredLeavesTheOthers()
    {
        UsersEnv u(6);
        for (qint64 id = 1000; id < 1010; ++id)
            u.school->putRow(QStringLiteral("/users"), serverUser(id));
        u.goOffline();
        const qint64 local =
            QCoro::waitFor(u.service->createUser(UsersEnv::input("Soumah", "parent1003@horizon.gn", "620000041")))
                .user->id.value();
        u.goOnline();
        QVERIFY(u.runUsersStep());
        // The back end refused the creation: that e-mail is taken.
        QCOMPARE(u.user(local).value("sync_status").toString(), QStringLiteral("error"));
        QVERIFY(u.user(1003).isEmpty());
        QCOMPARE(u.count("SELECT COUNT(*) FROM users WHERE id >= 1000 AND id < 1010"), 9);
        QCOMPARE(u.count("SELECT COUNT(*) FROM users WHERE id BETWEEN 501 AND 506 AND is_deleted = 0"), 6);
    }

    // A listing that does not come whole, or says nothing for sure, marks
    // nothing deleted; one that says outright it holds no user does.
    void listingsThatMarkNothing_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<int>("stored");
        QTest::newRow("429 on page 2 of 3") << "429" << false << 200;
        QTest::newRow("500 on page 1") << "500" << false << 0;
        QTest::newRow("success false on page 1") << "refused" << false << 0;
        QTest::newRow("empty page without a total") << "empty" << false << 0;
        QTest::newRow("empty page, total 5") << "total5" << false << 0;
        QTest::newRow("empty page, total 0") << "total0" << true << 0;
    }
    void listingsThatMarkNothing()
    {
        QFETCH(QString, shape);
        QFETCH(bool, marked);
        QFETCH(int, stored);
        UsersEnv u(6);
        seedLocal(u);
        u.env.backend.on("GET", "/users", [shape](const RecordedRequest &r) {
            const int page = r.query.queryItemValue("page").toInt();
            QJsonArray items;
            for (int i = 0; i < 200 && page == 1; ++i)
                items.append(serverUser(2000 + i));
            if (shape == QLatin1String("429"))
                return page == 2 ? ScriptedAnswer::json(429, Envelope().success(false)).withHeader("Retry-After", "30")
                                 : ScriptedAnswer::json(200, Envelope().success(true).data(items).pagination(page, 200, 450));
            if (shape == QLatin1String("500"))
                return ScriptedAnswer::json(500, Envelope().success(false));
            if (shape == QLatin1String("refused"))
                return ScriptedAnswer::json(200, Envelope().success(false).data(items));
            if (shape == QLatin1String("empty"))
                return ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray()));
            const int total = shape == QLatin1String("total5") ? 5 : 0;
            return ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray()).pagination(1, 200, total));
        });
        QVERIFY(u.runUsersStep());
        QCOMPARE(u.user(9001).value("is_deleted").toInt(), marked ? 1 : 0);
        QCOMPARE(u.user(9002).value("is_deleted").toInt(), marked ? 1 : 0);
        QCOMPARE(u.user(9003).value("is_deleted").toInt(), 0);
        QCOMPARE(u.count("SELECT COUNT(*) FROM users WHERE id >= 2000 AND id < 3000"), stored);
        if (shape == QLatin1String("429"))
            QCOMPARE(u.env.backend.count("GET", "/users"), 2);
    }

    // Without an establishment the step asks for no listing and marks
    // nothing; offline, neither operation touches anything.
    void noEstablishmentOrOfflineTouchesNothing()
    {
        UsersEnv u(6);
        seedLocal(u);
        u.env.scope.switchTo(std::nullopt);
        QVERIFY(u.runUsersStep());
        QCOMPARE(u.env.backend.count("GET", "/users"), 0);
        QCOMPARE(u.user(9001).value("is_deleted").toInt(), 0);

        u.env.scope.switchTo(synctest::Env::kInstance);
        u.goOffline();
        UserApiService::UserInput in = UsersEnv::input("Fofana", "l.fofana@horizon.gn", "620000022");
        const qint64 local = QCoro::waitFor(u.service->createUser(in)).user->id.value();
        QCoro::waitFor(u.service->syncPendingLocalUsers());
        QCoro::waitFor(u.service->reconcileLocalUsersWithServer());
        QCOMPARE(u.env.backend.requests().size(), 0);
        QCOMPARE(u.user(local).value("sync_status").toString(), QStringLiteral("pending"));
        QCOMPARE(u.user(9001).value("is_deleted").toInt(), 0);

        // Back online, the service's refresh is the step: the creation goes,
        // then the listing.
        u.goOnline();
        QCoro::waitFor(u.service->reconcileLocalUsersWithServer());
        QCOMPARE(u.env.backend.count("POST", "/users"), 1);
        QVERIFY(u.user(local).isEmpty());
        QCOMPARE(u.user(9001).value("is_deleted").toInt(), 1);
    }

    // The users step comes first in a run; pending deletions of users made
    // here go without a request, with their assignments.
    void firstInTheRunAndLocalDeletionsStayLocal()
    {
        UsersEnv u(6);
        QCOMPARE(SyncService::runOrder().first(), UserSyncSteps::kStep);
        QCOMPARE(u.sync->stepNames().first(), UserSyncSteps::kStep);
        // A user made here, then marked deleted by an older build's write.
        u.env.db->execute("INSERT INTO users (id, uuid, code, nom, prenom, telephone, email, role_id, instance_id, "
                          "is_deleted, created_at, updated_at, sync_status) VALUES "
                          "(-40, 'local--40', '-40', 'Cissé', 'Néné', '620000023', 'n.cisse@horizon.gn', 3, ?, 1, "
                          "'2026-12-01T09:00:00', '2026-12-01T09:00:00', 'pending')",
                          {synctest::Env::kInstance});
        u.env.db->execute("INSERT INTO utilisateur_classe (uuid, utilisateur_id, classe_id, instance_id, created_at, "
                          "updated_at, sync_status) VALUES ('local--40-1', -40, 1, ?, 'x', 'x', 'pending')",
                          {synctest::Env::kInstance});
        QVERIFY(u.runUsersStep());
        QVERIFY(u.user(-40).isEmpty());
        QVERIFY(u.classesOf(-40).isEmpty());
        QCOMPARE(u.env.backend.count("DELETE", "/users/{}"), 0);
    }
};

TAVELO_TEST(UserSyncTest)
#include "user_sync_test.moc"
