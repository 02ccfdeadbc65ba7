// The session's permissions on their own, offline: what the kept keys and
// full-access flag grant once the stored user is known.
#include "tests/support/fake_secure_storage.h"
#include "tests/support/session_routes.h"
#include "tests/support/test_registry.h"

#include "app/services/session/secure_storage.h"
#include "app/services/session/session_backend.h"
#include "app/services/session/session_permissions.h"
#include "app/services/session/session_store.h"
#include "app/utils/json_reader.h"

#include <QTest>

using namespace app;
using testsupport::SessionRoutes;

namespace {

// A back end that cannot be reached: nothing is ever sent.
class UnreachableBackend : public SessionBackend {
public:
    // Asking for a client is what gets counted, before any request could be built, so even an
    // attempt to reach the back end shows up in the test.
    HttpClient *sessionClient() override
    {
        ++requests;
        return nullptr;
    }
    HttpClient *refreshClient() override
    {
        ++requests;
        return nullptr;
    }
    // Permissions must see this and fall back on what the storage kept.
    bool isOnline() const override { return false; }
    void markServerReachable() override {}
    void markServerUnreachable() override {}
    QCoro::Task<void> expireSession(SessionEnd, QString) override { co_return; }
    int requests = 0;
};

} // namespace

class SessionPermissionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The kept flag says "full access", but the account may have become a
    // teacher or a parent since: an offline start must not grant them all.
    void keptFullAccessFollowsTheRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("root");
        QTest::addColumn<QString>("keptFlag");
        // "full" is the answer of fullAccess(), while "deleteGranted" is whether a key missing
        // from the kept list is granted. They differ for a root account.
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("deleteGranted");
        QTest::newRow("admin, flag kept") << "admin" << false << "1" << true << true;
        // The role is written in French with a capital here and "parent" in small letters below;
        // both must cancel the kept flag.
        QTest::newRow("teacher, flag kept") << "Enseignant" << false << "1" << false << false;
        QTest::newRow("parent, flag kept") << "parent" << false << "1" << false << false;
        QTest::newRow("admin, no flag") << "admin" << false << "0" << false << false;
        // Being root grants the missing key by itself, although fullAccess() stays false.
        QTest::newRow("root admin, no flag") << "admin" << true << "0" << false << true;
    }
    void keptFullAccessFollowsTheRole()
    {
        QFETCH(QString, role);
        QFETCH(bool, root);
        QFETCH(QString, keptFlag);
        testsupport::FakeSecureStorage storage;
        // The empty entry is deliberate: it must be gone from the keys read back below.
        storage.values.insert(QStringLiteral("jwt_permission_keys"), QStringLiteral(R"(["afficher_classe",""])"));
        storage.values.insert(QStringLiteral("jwt_permissions_full_access"), keptFlag);
        QJsonObject server = SessionRoutes::sampleUser(7, role);
        server.insert("is_root", root);
        SecureStorage secure;
        SessionStore store(secure, std::chrono::milliseconds(2000));
        UnreachableBackend backend;
        SessionPermissions permissions(store, secure, backend, nullptr);
        // The user has to be set before the refresh, because the kept flag is weighed against the
        // role.
        store.setUser(SessionStore::userFromMap(json::toVariantMap(server)));
        store.setLoggedIn(true);

        QCoro::waitFor(permissions.refreshFromApi());
        // Zero means that neither client was even asked for.
        QCOMPARE(backend.requests, 0);
        QTEST(permissions.fullAccess(), "full");
        QCOMPARE(permissions.keys(), QStringList{QStringLiteral("afficher_classe")});
        QVERIFY(permissions.has(QStringLiteral("afficher_classe")));
        // "supprimer_classe" is not among the kept keys, so only full access or root can grant it.
        QTEST(permissions.has(QStringLiteral("supprimer_classe")), "deleteGranted");
        // An empty key is refused in every row, including those with full access or root.
        QVERIFY(!permissions.has(QString()));
    }
};

TAVELO_TEST(SessionPermissionsTest)
#include "session_permissions_test.moc"
