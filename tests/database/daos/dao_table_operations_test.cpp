/*
 * Exercises the write rules of single-table data-access objects against a real database:
 * activating a school year, merging a server role into its local copy, refreshing grants, looking
 * up phones, saving users and schools, and storing external credentials. Tests set up rows through
 * the objects, or by direct SQL where they need a state the objects would not write, then check
 * both the objects' answers and the raw columns. The recurring concern is sync_status: a refresh
 * or a side effect must not overwrite a local change that is still waiting to be sent.
 */
#include "tests/database/daos/dao_test_support.h"

#include "app/database/daos/annee_dao.h"
#include "app/database/daos/api_externe_dao.h"
#include "app/database/daos/credential_cipher.h"
#include "app/database/daos/role_dao.h"
#include "app/database/daos/role_permission_dao.h"
#include "app/database/daos/school_dao.h"
#include "app/database/daos/user_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_error.h"
#include "app/services/session/secure_storage.h"

#include "tests/support/fake_secure_storage.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace app;

namespace {

Role role(qint64 id, const QString &uuid, const QString &nom)
{
    Role r;
    r.id = id;
    r.uuid = uuid;
    r.nom = nom;
    r.instanceId = 3;
    return r;
}

User user(qint64 id, const QString &email, const QString &telephone)
{
    User u;
    u.id = id;
    u.nom = QStringLiteral("Camara");
    u.prenom = QStringLiteral("Aïssata");
    u.email = email;
    u.telephone = telephone;
    u.instanceId = 3;
    return u;
}

} // namespace

class DaoTableOperationsTest : public QObject
{
    Q_OBJECT

private slots:
    void yearActivationTouchesOnlyLiveYearsOfTheEstablishment()
    {
        daotest::Database d;
        const auto add = [&](const char *id, int status, int deleted, qint64 instance, const char *sync) {
            dbtest::insertRow(*d.db, QStringLiteral("annees"),
                              {{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("status"), status},
                               {QStringLiteral("is_deleted"), deleted}, {QStringLiteral("instance_id"), instance},
                               {QStringLiteral("sync_status"), QString::fromLatin1(sync)},
                               {QStringLiteral("updated_at"), QStringLiteral("2020-01-01T00:00:00.000")}});
        };
        // Activating 12 for establishment 3 has to switch 10 off and leave the others alone. Year
        // 13 still has status 1 but is deleted, and year 20 is active in establishment 4, so an
        // update that filtered on status alone would change both.
        add("10", 1, 0, 3, "synced");
        add("12", 0, 0, 3, "synced");
        add("13", 1, 1, 3, "pending_delete"); // deleted, deletion not pushed yet
        add("20", 1, 0, 4, "synced");         // another establishment
        const AnneeDao dao(*d.owner);
        dbtest::await(dao.activateAnnee(QStringLiteral("12"), 3));

        const auto status = [&](const char *id, const char *column) {
            return d.row(QStringLiteral("annees"), QString::fromLatin1(id)).value(QString::fromLatin1(column)).toString();
        };
        QCOMPARE(status("12", "status"), QStringLiteral("1"));
        QCOMPARE(status("10", "status"), QStringLiteral("0"));
        QCOMPARE(status("10", "sync_status"), QStringLiteral("pending"));
        QVERIFY(status("12", "updated_at") != QStringLiteral("2020-01-01T00:00:00.000"));
        // Turning this into an ordinary pending update would lose the deletion that is still to be
        // pushed.
        QCOMPARE(status("13", "sync_status"), QStringLiteral("pending_delete"));
        QCOMPARE(status("13", "is_deleted"), QStringLiteral("1"));
        QCOMPARE(status("20", "status"), QStringLiteral("1"));
        QCOMPARE(status("20", "sync_status"), QStringLiteral("synced"));
        const auto active = dbtest::await(dao.getActiveAnnee(3));
        // QVERIFY leaves the test function when it fails, so the dereference below is reached only
        // with a year present.
        QVERIFY(active);
        QCOMPARE(*active->id, QStringLiteral("12"));
    }

    void serverRoleAbsorbsTheLocalCopyOfItsUuid()
    {
        daotest::Database d;
        const RoleDao roles(*d.owner);
        const RolePermissionDao grants(*d.owner);
        // The role exists locally under the negative id -5, and both a grant and a user point to
        // that id. The server then sends the same uuid under id 12, so the references have to move
        // along with the role. Deleting the old role before moving its grants would remove them
        // through the cascade on role_permission.
        dbtest::await(roles.insertOrUpdate(role(-5, QStringLiteral("U-1"), QStringLiteral("Comptable")), false));
        RolePermission grant;
        grant.roleId = -5;
        grant.permission = QStringLiteral("afficher_depense");
        dbtest::await(grants.insertOrUpdate(grant, false));
        dbtest::await(UserDao(*d.owner).insertOrUpdate(
            user(40, QStringLiteral("a@x"), QStringLiteral("620000001")).copyWith({.roleId = -5}), false));

        Role server = role(12, QStringLiteral("U-1"), QStringLiteral("Comptable"));
        server.updatedAt = PreciseDateTime::now().toUtc();
        // Sets the server copy one second, or 1,000,000 microseconds, ahead of the current time,
        // so that it is newer than the local role written just before.
        server.updatedAt = PreciseDateTime::fromMicrosecondsSinceEpoch(server.updatedAt->toMicrosecondsSinceEpoch() + 1000000);
        dbtest::await(roles.insertOrUpdate(server, true, true));

        QCOMPARE(dbtest::rowCount(*d.db, QStringLiteral("roles")), 1);
        QCOMPARE(d.row(QStringLiteral("roles"), 12).value(QStringLiteral("uuid")).toString(), QStringLiteral("U-1"));
        QCOMPARE(dbtest::await(grants.getAssignedPermissionKeys(12)), QStringList{QStringLiteral("afficher_depense")});
        QCOMPARE(d.row(QStringLiteral("users"), 40).value(QStringLiteral("role_id")).toLongLong(), 12);
    }

    void grantRefreshKeepsPendingWork()
    {
        daotest::Database d;
        const RolePermissionDao grants(*d.owner);
        dbtest::await(RoleDao(*d.owner).insertOrUpdate(role(7, QStringLiteral("R7"), QStringLiteral("Secrétaire")), true));
        const auto grantKey = [&](const char *key, bool synced) {
            RolePermission g;
            g.roleId = 7;
            g.permission = QString::fromLatin1(key);
            dbtest::await(grants.insertOrUpdate(g, synced));
        };
        grantKey("a", true);
        grantKey("c", true);
        grantKey("d", false);
        grantKey("e", true);
        // The starting state is now a and c synced, d pending and e pending deletion, one case for
        // each outcome of the refresh.
        dbtest::await(grants.markPendingDelete(7, QStringLiteral("e")));

        // The keys are trimmed and repeats dropped, so the incoming set is a and b. The synced a
        // is kept, b is added, and c is removed because the server no longer lists it. Neither d
        // nor e is on the list, yet both stay, since they hold local changes not yet sent.
        dbtest::await(grants.replaceSyncedAssignments(7, {QStringLiteral(" a"), QStringLiteral("b "), QStringLiteral("b")}));
        const auto statusOf = [&](const char *key) -> QString {
            const auto g = dbtest::await(grants.getRolePermission(7, QString::fromLatin1(key)));
            if (!g)
                return QStringLiteral("gone");
            return d.row(QStringLiteral("role_permission"), *g->id).value(QStringLiteral("sync_status")).toString();
        };
        QCOMPARE(statusOf("a"), QStringLiteral("synced"));
        QCOMPARE(statusOf("b"), QStringLiteral("synced"));
        QCOMPARE(statusOf("c"), QStringLiteral("gone"));
        QCOMPARE(statusOf("d"), QStringLiteral("pending"));
        QCOMPARE(statusOf("e"), QStringLiteral("pending_delete"));
        // Counts d and e: a grant awaiting deletion is unsynced work too.
        QCOMPARE(dbtest::await(grants.countUnsyncedForRole(7)), 2);

        // An empty list is a real answer, meaning that no grants are left, and not a missing one.
        // It clears the synced rows and still spares d.
        dbtest::await(grants.replaceSyncedAssignments(7, {}));
        QCOMPARE(statusOf("a"), QStringLiteral("gone"));
        QCOMPARE(statusOf("d"), QStringLiteral("pending"));

        // A grant that never reached the back end is simply removed.
        dbtest::await(grants.markPendingDelete(7, QStringLiteral("d")));
        QCOMPARE(statusOf("d"), QStringLiteral("gone"));
    }

    void phoneLookup_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<qint64>("expected"); // 0: none
        // These eight digits are the start of the stored number 621475809, so a bare substring
        // search would find it. An incomplete number has to give no match.
        QTest::newRow("eight digits") << "62147580" << qint64(0);
        QTest::newRow("country code and blanks") << "+224 621 47 58 09" << qint64(2);
        QTest::newRow("plain nine digits") << "621475809" << qint64(2);
        QTest::newRow("no such number") << "629999999" << qint64(0);
    }

    void phoneLookup()
    {
        QFETCH(QString, query);
        QFETCH(qint64, expected);
        daotest::Database d;
        const UserDao users(*d.owner);
        // Users 1 and 2 hold the same nine digits, user 1 with the country code in front and a
        // later date. The lookup is expected to return 2, so the most recent date does not decide
        // by itself.
        User newer = user(1, QStringLiteral("a@x"), QStringLiteral("224621475809"));
        newer.updatedAt = PreciseDateTime::parseIso(QStringLiteral("2024-06-01T00:00:00")).value();
        User parent = user(2, QStringLiteral("b@x"), QStringLiteral("621475809"));
        parent.roleId = 5;
        parent.instanceId = 3;
        parent.updatedAt = PreciseDateTime::parseIso(QStringLiteral("2024-01-01T00:00:00")).value();
        dbtest::await(users.insertOrUpdate(newer, true));
        // Same number, other establishment: never a match for establishment 3.
        dbtest::await(users.insertOrUpdate(user(3, QStringLiteral("c@x"), QStringLiteral("621475809")).copyWith({}), true));
        // The helper puts user 3 in establishment 3, so the row is moved by SQL. This has to
        // happen before the parent is written: both have the phone 621475809, and phones are
        // unique within an establishment.
        d.db->execute(QStringLiteral("UPDATE users SET instance_id = 9 WHERE id = 3"));
        // Written with blanks between the digits: the LIKE of the lookup misses it.
        dbtest::await(users.insertOrUpdate(user(4, QStringLiteral("d@x"), QStringLiteral("621 47 58 09")), true));
        dbtest::await(users.insertOrUpdate(parent, true));

        const auto found = dbtest::await(users.findByTelephone(query, 3));
        // No row here has the id 0, so it can stand for "nothing found" in the expected column.
        QCOMPARE(found ? *found->id : qint64(0), expected);
        QCOMPARE(dbtest::await(users.telephoneExistsInInstance(query, 2, 3)), false);
    }

    void writingAUserNeverDeletesAnother()
    {
        daotest::Database d;
        const UserDao users(*d.owner);
        // The absent e-mail has to reach the table as a value and not as NULL, because SQLite does
        // not treat two NULLs as equal in a unique key. That is why the second user without e-mail
        // collides with this one although their phones differ.
        dbtest::await(users.insertOrUpdate(user(1, QString(), QStringLiteral("621000001")), true));
        // Another user of the establishment without e-mail: the write fails
        // loudly instead of replacing the first one.
        QVERIFY_THROWS_EXCEPTION(SqliteError,
                                 dbtest::await(users.insertOrUpdate(user(2, QString(), QStringLiteral("621000002")), false)));
        QVERIFY(dbtest::await(users.byIdIncludingDeleted(1)));
        // Updating the user itself goes in place, with no credential stored.
        User edit = user(1, QString(), QStringLiteral("621000009"));
        // The password is set on the object to show that the write drops it: the column is still
        // NULL afterwards, while the phone number is updated.
        edit.password = QStringLiteral("secret");
        dbtest::await(users.insertOrUpdate(edit, false));
        QCOMPARE(dbtest::rowCount(*d.db, QStringLiteral("users")), 1);
        QVERIFY(d.row(QStringLiteral("users"), 1).value(QStringLiteral("password")).isNull());
        QCOMPARE(dbtest::await(users.byIdIncludingDeleted(1))->telephone, QStringLiteral("621000009"));
    }

    void establishmentCreatedOfflineIsPending()
    {
        daotest::Database d;
        const SchoolDao schools(*d.owner);
        School current;
        current.id = 3;
        current.nom = QStringLiteral("Lycée Donka");
        dbtest::await(schools.insertOrUpdate(current, true));
        School offline;
        // A negative id marks a school that the back end has not numbered yet. It is written as
        // unsynced along with the inputs needed to create it, whereas schools 3 and 8 are written
        // as synced.
        offline.id = -77;
        offline.nom = QStringLiteral("École Kaloum");
        SchoolDao::OfflineInputs inputs;
        inputs.adminEmail = QStringLiteral("dir@kaloum.gn");
        dbtest::await(schools.insertOrUpdate(offline, false, inputs));
        School other;
        other.id = 8;
        other.nom = QStringLiteral("Autre");
        dbtest::await(schools.insertOrUpdate(other, true));

        daotest::SignedIn signedIn(3);
        const auto pending = dbtest::await(schools.getUnsyncedSchools());
        // The session belongs to school 3, yet the school returned is -77, so the list is not
        // narrowed to the signed-in establishment.
        QCOMPARE(pending.size(), 1);
        QCOMPARE(*pending.first().id, -77);

        // Confirmed by the back end: the offline inputs go.
        dbtest::await(schools.insertOrUpdate(offline, true));
        QVERIFY(d.row(QStringLiteral("schools"), -77).value(QStringLiteral("admin_email")).isNull());
        QVERIFY(dbtest::await(schools.getUnsyncedSchools()).isEmpty());
    }

    void externalAccountCredentialsAreStoredProtected()
    {
        // The declaration order matters: the cipher keeps working through the storage it was given
        // by pointer, and the data-access object uses the cipher, so each must outlive the next.
        // The key ends up in the fake store, as checked below.
        testsupport::FakeSecureStorage store;
        SecureStorage storage;
        CredentialCipher cipher(&storage);
        daotest::Database d;
        const ApiExterneDao dao(*d.owner, cipher);

        ApiExterne account;
        account.id = QStringLiteral("4");
        account.nom = QStringLiteral("Djomy");
        account.url = QStringLiteral("https://example.test");
        account.token = QStringLiteral("tok-123");
        // An empty secret is stored as empty text and not encrypted, so that hasSecretKey can read
        // as false.
        account.secretKey = QString();
        account.instanceId = QStringLiteral("3");
        dbtest::await(dao.insertOrUpdate(account, false));

        // Read straight from the table, because byId() would hand back the decrypted token.
        const QVariantMap row = d.row(QStringLiteral("api_externes"), 4);
        const QString stored = row.value(QStringLiteral("token")).toString();
        QVERIFY(CredentialCipher::isProtected(stored));
        QVERIFY(!stored.contains(QStringLiteral("tok-123")));
        QCOMPARE(row.value(QStringLiteral("secret_key")).toString(), QString());
        QVERIFY(store.contains(QString::fromLatin1(CredentialCipher::kDefaultKeyName)));

        auto read = dbtest::await(dao.byId(4));
        QCOMPARE(read->token, std::optional<QString>(QStringLiteral("tok-123")));
        QCOMPARE(read->hasToken, std::optional<bool>(true));
        QCOMPARE(read->hasSecretKey, std::optional<bool>(false));

        // A value from before protection is read as it is and protected on
        // the next write of the row.
        d.db->execute(QStringLiteral("UPDATE api_externes SET token = 'ancien' WHERE id = 4"));
        read = dbtest::await(dao.byId(4));
        QCOMPARE(read->token, std::optional<QString>(QStringLiteral("ancien")));
        dbtest::await(dao.insertOrUpdate(*read, false));
        QVERIFY(CredentialCipher::isProtected(d.row(QStringLiteral("api_externes"), 4).value(QStringLiteral("token")).toString()));
        QCOMPARE(dbtest::await(dao.byId(4))->token, std::optional<QString>(QStringLiteral("ancien")));

        // A tampered value does not open: the token is shown as missing.
        // (One byte of the sealed data flipped: flipping a base64 letter can
        // land on padding bits that decode to the same bytes.)
        const QString sealed = d.row(QStringLiteral("api_externes"), 4).value(QStringLiteral("token")).toString();
        // The sealed text is a prefix followed by a base64 payload. Base64 has no colon in its
        // alphabet, so the last colon is where the prefix ends and the payload begins one
        // character later.
        const int payloadAt = sealed.lastIndexOf(QLatin1Char(':')) + 1;
        QByteArray bytes = QByteArray::fromBase64(sealed.mid(payloadAt).toLatin1());
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
        const QString tampered = sealed.left(payloadAt) + QString::fromLatin1(bytes.toBase64());
        // Written by SQL because insertOrUpdate() would protect the altered text as if it were a
        // new token.
        d.db->execute(QStringLiteral("UPDATE api_externes SET token = ? WHERE id = 4"), {tampered});
        QCOMPARE(dbtest::await(dao.byId(4))->hasToken, std::optional<bool>(false));
    }

    void credentialsAreNotStoredWithoutAKey()
    {
        testsupport::FakeSecureStorage store;
        // Makes reads from the secure store fail, so the cipher cannot obtain its key.
        store.failReads.insert(QStringLiteral("*"));
        SecureStorage storage;
        CredentialCipher cipher(&storage);
        daotest::Database d;
        const ApiExterneDao dao(*d.owner, cipher);
        ApiExterne account;
        account.id = QStringLiteral("5");
        account.nom = QStringLiteral("Orange");
        account.url = QStringLiteral("https://example.test");
        account.secretKey = QStringLiteral("s3cr3t");
        // The write must fail as a whole. Falling back to plain text would expose the secret, and
        // saving the account without it would lose the secret silently, so the row count has to
        // stay at 0.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, dbtest::await(dao.insertOrUpdate(account, false)));
        QCOMPARE(dbtest::rowCount(*d.db, QStringLiteral("api_externes")), 0);
    }
};

TAVELO_TEST(DaoTableOperationsTest)
#include "dao_table_operations_test.moc"
