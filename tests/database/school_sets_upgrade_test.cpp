/*
 * Builds a database file in an older layout, fills its user links by hand, then opens it through
 * AppDatabase and checks which establishments still have a set of links waiting to be sent. The
 * raw connection does its work first and goes out of scope before AppDatabase opens the same path.
 * After the upgrade the test goes through UtilisateurInstanceDao alone for its changes, and each
 * check builds on the state left by the one before.
 */
#include "tests/database/database_test_support.h"

#include "app/database/app_database.h"
#include "app/database/daos/school_dao.h"
#include "app/database/daos/utilisateur_instance_dao.h"
#include "app/database/sqlite/sqlite_connection.h"

#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include <QTest>

using app::AppDatabase;
using app::SqliteConnection;
using app::UtilisateurInstanceDao;

// A file written before the linked-user sets kept a mark of their own: a
// set saved offline (rows still pending) keeps waiting after the upgrade,
// a synced one does not, and an emptied set saved afterwards waits too.
class SchoolSetsUpgradeTest : public QObject {
    Q_OBJECT

private slots:
    void pendingSetsKeepWaitingAfterTheUpgrade()
    {
        testsupport::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("tavelo.db"));
        dbtest::buildFixture(path, 60);
        {
            auto raw = dbtest::openRaw(path);
            // These two checks prove that the fixture really lacks the new table and column.
            // Without them the test could pass on a file that needed no upgrade.
            QVERIFY(!raw->tableExists(QStringLiteral("utilisateur_instance_sets")));
            QVERIFY(!raw->columnNames(QStringLiteral("schools")).contains(QStringLiteral("motif_refus")));
            raw->execute(QStringLiteral("DELETE FROM utilisateur_instance"));
            const auto link = [&raw](int user, int instance, const char *status) {
                raw->execute(QStringLiteral("INSERT INTO utilisateur_instance (uuid, utilisateur_id, instance_id, "
                                            "is_active, created_at, updated_at, sync_status) VALUES (?, ?, ?, 1, "
                                            "'2024-09-01T00:00:00', '2024-09-01T00:00:00', ?)"),
                             {QStringLiteral("u-%1-%2").arg(user).arg(instance), user, instance,
                              QString::fromLatin1(status)});
            };
            // Instance 3 gets two pending rows and instance 4 one synced row, so the upgrade has
            // to turn two rows into a single waiting entry for 3.
            link(5, 3, "pending");
            link(9, 3, "pending");
            link(5, 4, "synced");
        }

        dbtest::LogCapture log;
        AppDatabase owner(path);
        SqliteConnection *db = dbtest::await(owner.database());
        QCOMPARE(db->userVersion(), AppDatabase::kSchemaVersion);
        QCOMPARE(log.warnings(), QStringList());
        QVERIFY(db->columnNames(QStringLiteral("schools")).contains(QStringLiteral("motif_refus")));

        const UtilisateurInstanceDao links(owner);
        QCOMPARE(dbtest::await(links.pendingSetInstances()), (QList<qint64>{3}));
        QVERIFY(!dbtest::await(links.setStatus(4)).has_value());

        // Emptied offline: no row is left, the mark is.
        dbtest::await(links.replaceForInstance(4, false, {}));
        // The two rows left are the links of users 5 and 9 to instance 3.
        QCOMPARE(dbtest::rowCount(*db, QStringLiteral("utilisateur_instance")), 2);
        QCOMPARE(dbtest::await(links.setStatus(4)), std::optional<QString>(QStringLiteral("pending")));
        // The back end's set settles it.
        dbtest::await(links.replaceForInstance(3, true, {}));
        // Instance 4 is still listed because settling one set must not touch the mark of another.
        QCOMPARE(dbtest::await(links.pendingSetInstances()), (QList<qint64>{4}));
    }
};

TAVELO_TEST(SchoolSetsUpgradeTest)
#include "school_sets_upgrade_test.moc"
