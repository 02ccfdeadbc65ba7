// The session store on its own, over the fake secure storage: what one run
// keeps is what the next run reads, and the establishment rule that ends
// synchronisation runs.
#include "tests/support/fake_secure_storage.h"
#include "tests/support/session_routes.h"
#include "tests/support/test_registry.h"

#include "app/services/session/secure_storage.h"
#include "app/services/session/session_store.h"
#include "app/utils/json_reader.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace app;
using testsupport::SessionRoutes;

namespace {

constexpr std::chrono::milliseconds kStoreTimeout{2000};

// A store as a new run of the application builds it.
struct StoreRun {
    SecureStorage secure;
    SessionStore store{secure, kStoreTimeout};
};

// The user in a stored session: every stored field set, French text included.
User fullUser(std::optional<qint64> instanceId = 12)
{
    QJsonObject server = SessionRoutes::sampleUser(7, QStringLiteral("Enseignant"));
    server.insert("nom", QStringLiteral("N'Diaye-Kaba"));
    server.insert("prenom", QStringLiteral("Aïssatou Hélène"));
    server.insert("role_label", QStringLiteral("Enseignant principal"));
    server.insert("instance_sigle", QStringLiteral("GSH"));
    server.insert("instance_adresse", QStringLiteral("Quartier Almamya, Kaloum"));
    server.insert("instance_telephone", QStringLiteral("+224 622 00 01 11"));
    server.insert("instance_email", QStringLiteral("contact@horizon.gn"));
    server.insert("instance_site", QStringLiteral("https://horizon.gn"));
    server.insert("nbre_ecole", 2);
    server.insert("email_verified_at", QStringLiteral("2024-09-01T08:15:30.123456Z"));
    if (instanceId)
        server.insert("instance_id", *instanceId);
    else
        server.remove("instance_id");
    return *SessionStore::userFromMap(json::toVariantMap(server));
}

} // namespace

class SessionStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sessionSurvivesARestart()
    {
        testsupport::FakeSecureStorage storage;
        const User user = fullUser();
        QString deviceId;
        {
            StoreRun first;
            QCoro::waitFor(first.store.saveToken(QStringLiteral("header.payload.signature")));
            QCoro::waitFor(first.store.saveUser(user));
            deviceId = QCoro::waitFor(first.store.deviceId());
            // Read again from memory: the id the run holds stays whole.
            QCOMPARE(QCoro::waitFor(first.store.deviceId()), deviceId);
            QCOMPARE(QCoro::waitFor(first.store.deviceId()), deviceId);
            QVERIFY(!deviceId.isEmpty());
        }

        auto next = std::make_unique<StoreRun>();
        QCOMPARE(QCoro::waitFor(next->store.token()), QStringLiteral("header.payload.signature"));
        const std::optional<User> loaded = QCoro::waitFor(next->store.loadUser());
        QVERIFY(loaded.has_value());
        // Compared in the record's own form, so a field the store forgets shows.
        QCOMPARE(loaded->toJson(), user.toJson());
        QCOMPARE(loaded->prenom, QStringLiteral("Aïssatou Hélène"));
        QCOMPARE(loaded->role, std::optional<UserRole>(UserRole::teacher));

        // A local change of school year edits the stored user, not a copy
        // held by one run only.
        QSignalSpy published(&next->store, &SessionStore::userChanged);
        QCoro::waitFor(next->store.setSchoolYear(QStringLiteral(" 2025-2026 ")));
        QCOMPARE(published.size(), 1);
        QCOMPARE(next->store.user()->anneeScolaire, std::optional<QString>(QStringLiteral("2025-2026")));
        next = std::make_unique<StoreRun>();
        const std::optional<User> edited = QCoro::waitFor(next->store.loadUser());
        QVERIFY(edited.has_value());
        QCOMPARE(edited->anneeScolaire, std::optional<QString>(QStringLiteral("2025-2026")));
        QCOMPARE(edited->instanceEmail, user.instanceEmail);

        // Erased, the session is gone for the next run; the installation
        // keeps its device id.
        QVERIFY(QCoro::waitFor(next->store.erase(SessionStore::sessionKeys())));
        next = std::make_unique<StoreRun>();
        QVERIFY(QCoro::waitFor(next->store.token()).isEmpty());
        QVERIFY(!QCoro::waitFor(next->store.loadUser()).has_value());
        QCOMPARE(QCoro::waitFor(next->store.deviceId()), deviceId);
        QCOMPARE(storage.writesTo(QStringLiteral("jwt_device_id")), 1);
    }

    void eraseTriesEveryKey()
    {
        testsupport::FakeSecureStorage storage;
        StoreRun run;
        QCoro::waitFor(run.store.saveToken(QStringLiteral("t")));
        QCoro::waitFor(run.store.saveUser(fullUser()));
        storage.failDeletes.insert(QStringLiteral("jwt_token"));
        QVERIFY(!QCoro::waitFor(run.store.erase(SessionStore::sessionKeys())));
        QVERIFY(storage.contains(QStringLiteral("jwt_token")));
        QVERIFY(!storage.contains(QStringLiteral("jwt_user_data")));
    }

    // Sync runs are bound to an establishment: a new user of another
    // establishment (or none) must stop them, a first sign-in or a fresh
    // copy of the same user must not.
    void establishmentChangeRule_data()
    {
        QTest::addColumn<int>("before"); // 0: no user, -1: a user without establishment
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("changes");
        QTest::newRow("first sign-in") << 0 << 12 << 0;
        QTest::newRow("fresh copy, same establishment") << 12 << 12 << 0;
        QTest::newRow("another establishment") << 12 << 13 << 1;
        QTest::newRow("signed out") << 12 << 0 << 1;
        QTest::newRow("establishment dropped") << 12 << -1 << 1;
        QTest::newRow("establishment given") << -1 << 12 << 0;
    }
    void establishmentChangeRule()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(int, changes);
        const auto userFor = [](int instance) -> std::optional<User> {
            if (instance == 0)
                return std::nullopt;
            return fullUser(instance > 0 ? std::optional<qint64>(instance) : std::nullopt);
        };
        StoreRun run;
        run.store.setLoggedIn(true);
        run.store.setUser(userFor(before));
        QSignalSpy users(&run.store, &SessionStore::userChanged);
        QSignalSpy establishments(&run.store, &SessionStore::establishmentChanged);
        run.store.setUser(userFor(after));
        QCOMPARE(users.size(), 1);
        QCOMPARE(establishments.size(), changes);
        const std::optional<qint64> expected = after > 0 ? std::optional<qint64>(after) : std::nullopt;
        QCOMPARE(run.store.signedInInstanceId(), expected);
        // Only a signed-in user has a current establishment.
        run.store.setLoggedIn(false);
        QVERIFY(!run.store.signedInInstanceId().has_value());
    }
};

TAVELO_TEST(SessionStoreTest)
#include "session_store_test.moc"
