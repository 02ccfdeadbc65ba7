// Two users on one machine: a change waits for the user who made it, over a
// real database file and the fake back end.
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/school_backend.h"
#include "tests/support/test_registry.h"

#include "app/services/sync/pending_sync_service.h"
#include "app/shell/kit/sign_out_pending_work.h"

#include <QJsonObject>

using namespace app;

namespace waitingauthorsync {

constexpr qint64 kAdmin = 101;
constexpr qint64 kParent = 202;

// The session of whoever is signed in on the machine, by user.
class Machine : public SyncSession, public ScopeSession {
public:
    Machine() { setScopeSession(this); }
    ~Machine() override { setScopeSession(nullptr); }

    std::optional<qint64> signedInUserInstanceId() const override { return instanceId(); }
    std::optional<qint64> signedInUserId() const override { return m_user; }
    QCoro::Task<std::optional<QList<qint64>>> scopedClasseIdsOrNull() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QList<qint64>>> scopedGroupeIdsOrNull() override { co_return std::nullopt; }

    bool signedIn() const override { return m_user.has_value(); }
    quint64 sessionEpoch() const override { return m_epoch; }
    std::optional<qint64> instanceId() const override
    {
        return m_user ? std::optional<qint64>(synctest::Env::kInstance) : std::nullopt;
    }
    std::optional<qint64> userId() const override { return m_user; }

    void signIn(qint64 user)
    {
        ++m_epoch;
        m_user = user;
        Q_EMIT fenceMoved();
    }
    void signOut()
    {
        ++m_epoch;
        m_user.reset();
        Q_EMIT fenceMoved();
    }

private:
    std::optional<qint64> m_user;
    quint64 m_epoch = 1;
};

int bankPosts(const testsupport::FakeBackend &backend)
{
    int posts = 0;
    for (const testsupport::RecordedRequest &request : backend.requests())
        if (request.method == QLatin1String("POST") && request.route == QLatin1String("/banques"))
            ++posts;
    return posts;
}

// A bank written here through the app's connection: the database stamps
// whoever is signed in as its author.
void writeBank(SqliteConnection &db, qint64 id, const QString &name)
{
    db.execute(QStringLiteral("INSERT INTO banques (id, code_banque, nom_banque, statut, instance_id, is_deleted, "
                              "created_at, updated_at, sync_status) VALUES (?, ?, ?, 'actif', ?, 0, "
                              "'2026-12-01T09:15:00', '2026-12-01T09:15:00', 'pending')"),
               {id, QStringLiteral("C%1").arg(-id), name, synctest::Env::kInstance});
}

QString statusOfBank(SqliteConnection &db, const QString &name)
{
    return db.queryValue(QStringLiteral("SELECT sync_status FROM banques WHERE nom_banque = ?"), {name}).toString();
}

PendingSyncCatalog banksOnly()
{
    PendingSyncCatalog catalog;
    catalog.groups = {PendingGroupDecl{QStringLiteral("banques"), 0}};
    catalog.discardTables = {QStringLiteral("banques")};
    return catalog;
}

class WaitingAuthorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aChangeWaitsForItsAuthorAcrossSessions()
    {
        synctest::Env env;
        testsupport::SchoolBackend school(env.backend, synctest::Env::kInstance, 3);
        school.install();
        Machine machine;
        SyncService::Options options = env.options();
        options.session = &machine;
        SyncService service(options);
        env.db->execute(QStringLiteral("INSERT INTO users (id, code, nom, prenom, telephone, email, instance_id) "
                                       "VALUES (?, 'A1', 'Camara', 'Aïssatou', '620000001', 'a@ecole.gn', ?)"),
                        {kAdmin, synctest::Env::kInstance});

        // The administrator saves a bank offline, then signs out.
        machine.signIn(kAdmin);
        writeBank(*env.db, -21, QStringLiteral("Banque de l'administratrice"));
        QCOMPARE(env.db->queryValue("SELECT sync_author FROM banques WHERE id = -21").toLongLong(), kAdmin);
        machine.signOut();
        // A row kept from before authors were recorded belongs to no one.
        writeBank(*env.db, -22, QStringLiteral("Banque d'avant"));
        QVERIFY(env.db->queryValue("SELECT sync_author FROM banques WHERE id = -22").isNull());

        // A parent signs in on the same machine: their run leaves the
        // administrator's bank alone and sends the one of no known author.
        machine.signIn(kParent);
        env.backend.clearRequests();
        QCoro::waitFor(service.syncAll());
        QCOMPARE(bankPosts(env.backend), 1);
        QCOMPARE(statusOfBank(*env.db, QStringLiteral("Banque d'avant")), QStringLiteral("synced"));
        QCOMPARE(statusOfBank(*env.db, QStringLiteral("Banque de l'administratrice")), QStringLiteral("pending"));
        QCOMPARE(env.db->queryValue("SELECT sync_author FROM banques WHERE id = -21").toLongLong(), kAdmin);

        // The pending-changes view still lists it, and says whose it is.
        PendingSyncService::Options viewOptions;
        viewOptions.database = env.owner.get();
        viewOptions.catalog = banksOnly();
        PendingSyncService view(viewOptions);
        QCoro::waitFor(view.refresh());
        QCOMPARE(view.groups().size(), 1);
        QCOMPARE(view.groups().first().items.size(), 1);
        const PendingSyncItem item = view.groups().first().items.first();
        QCOMPARE(item.authorId, std::optional<qint64>(kAdmin));
        QCOMPARE(item.authorName, QStringLiteral("Aïssatou Camara"));
        QVERIFY(item.awaitsAnotherUser);
        QVERIFY(item.subtitle.contains(QStringLiteral("En attente de Aïssatou Camara")));
        // The parent has nothing of theirs to send before signing out.
        QCOMPARE(QCoro::waitFor(PendingSyncService::waitingForSignedInUser(*env.owner, banksOnly())), qint64(0));

        // The administrator comes back: asked before a sign-out, and their run sends it.
        machine.signOut();
        machine.signIn(kAdmin);
        QCOMPARE(QCoro::waitFor(PendingSyncService::waitingForSignedInUser(*env.owner, banksOnly())), qint64(1));
        env.backend.clearRequests();
        QCoro::waitFor(service.syncAll());
        QCOMPARE(service.errorCount(), 0);
        QCOMPARE(bankPosts(env.backend), 1);
        QCOMPARE(statusOfBank(*env.db, QStringLiteral("Banque de l'administratrice")), QStringLiteral("synced"));
        QCOMPARE(env.db->queryValue("SELECT COUNT(*) FROM banques WHERE id < 0").toInt(), 0);
    }

    // Signing out with changes waiting: told how many, offered to send them
    // first; sent when accepted, kept when not.
    void signOutOffersToSendTheUsersChangesFirst()
    {
        synctest::Env env;
        testsupport::SchoolBackend school(env.backend, synctest::Env::kInstance, 3);
        school.install();
        Machine machine;
        SyncService::Options options = env.options();
        options.session = &machine;
        SyncService service(options);
        machine.signIn(kAdmin);
        writeBank(*env.db, -31, QStringLiteral("Banque du soir"));

        SignOutPendingWork::Neighbours neighbours;
        neighbours.database = env.owner.get();
        neighbours.syncService = [&service]() { return &service; };
        neighbours.catalog = banksOnly();
        QStringList asked;
        bool answer = false;
        const SignOutPendingWork::Ask ask = [&](QString, QString message, QString, QString) -> QCoro::Task<bool> {
            asked << message;
            co_return answer;
        };

        env.backend.clearRequests();
        QCoro::waitFor(SignOutPendingWork::offerToSend(ask, neighbours));
        QCOMPARE(asked, QStringList{SignOutPendingWork::question(1)});
        QCOMPARE(bankPosts(env.backend), 0);
        QCOMPARE(statusOfBank(*env.db, QStringLiteral("Banque du soir")), QStringLiteral("pending"));

        answer = true;
        QCoro::waitFor(SignOutPendingWork::offerToSend(ask, neighbours));
        QCOMPARE(asked.size(), 2);
        QCOMPARE(bankPosts(env.backend), 1);
        QCOMPARE(statusOfBank(*env.db, QStringLiteral("Banque du soir")), QStringLiteral("synced"));

        // Nothing left: no question.
        QCoro::waitFor(SignOutPendingWork::offerToSend(ask, neighbours));
        QCOMPARE(asked.size(), 2);
    }
};

} // namespace waitingauthorsync

using waitingauthorsync::WaitingAuthorTest;
TAVELO_TEST(WaitingAuthorTest)
#include "waiting_author_test.moc"
