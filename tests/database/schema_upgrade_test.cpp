/*
 * Opens files laid out as earlier schema versions and checks where the upgrade ladder and the
 * repairs leave them. Fixtures hold the old tables with a row in each; an AppDatabase then
 * upgrades the file, and the tests read the version stamp, tables, rows and log. The later tests
 * cover the edges: a step that fails and must undo itself, a failure that is caught so that the
 * ladder goes on, and a file from a newer version. Each test uses its own directory, and raw
 * connections are closed before an owner opens the file.
 */
#include "tests/database/database_test_support.h"

#include "app/database/app_database.h"
#include "app/database/schema/schema_catalog.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_error.h"

#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include <QSet>
#include <QTest>

using app::AppDatabase;
using app::SchemaCatalog;
using app::SqliteConnection;
using app::SqliteError;
using app::TableSchema;

// Files written by earlier schema versions, opened by the current owner.
class SchemaUpgradeTest : public QObject {
    Q_OBJECT

private slots:
    void upgradesKeepingRows_data()
    {
        QTest::addColumn<int>("version");
        // Several of these sit next to a change checked below: 1 loses its users row, 43 and 44
        // lie on either side of the email rebuild, 44 and 49 on either side of version 45, and 49
        // and 55 on either side of 51.
        for (int version : {1, 2, 12, 14, 15, 21, 43, 44, 49, 55})
            QTest::addRow("from %d", version) << version;
    }

    // Whatever the starting version, the upgraded file must match the catalogue, keep its rows,
    // log no warning and give the next open nothing to do.
    void upgradesKeepingRows()
    {
        QFETCH(int, version);
        testsupport::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("tavelo.db"));
        dbtest::buildFixture(path, version);
        // The tables that existed at the starting version. Those added by the upgrade are not in
        // the list, so no row is expected in them.
        const QStringList fixtureTables = dbtest::fixtureTables(version);

        dbtest::LogCapture log;
        AppDatabase owner(path);
        SqliteConnection *db = dbtest::await(owner.database());

        QCOMPARE(db->userVersion(), app::AppDatabase::kSchemaVersion);
        QCOMPARE(log.warnings(), QStringList());
        // Catches surplus tables, which the loop over the catalogue cannot see. Adding a table to
        // the schema means raising this number.
        QCOMPARE(dbtest::userTables(*db).size(), 58);
        // The names are compared as sets because columns added by an upgrade may stand in another
        // place than in the catalogue.
        for (const TableSchema &schema : SchemaCatalog::tables()) {
            const QStringList present = db->columnNames(schema.name());
            const QStringList described = schema.columnNames();
            QCOMPARE(QSet<QString>(present.begin(), present.end()), QSet<QString>(described.begin(), described.end()));
        }
        for (const QString &table : fixtureTables) {
            // The first users layout is dropped by design.
            const qint64 expected = (table == QLatin1String("users") && version < 2) ? 0 : 1;
            QVERIFY2(dbtest::rowCount(*db, table) == expected, qPrintable(table));
        }
        // Both indexes that only the upgrade ladder makes.
        QVERIFY(db->indexExists(QStringLiteral("idx_parametres_paiement_annee")) == (version < 45));
        // Comparing with a bool checks presence and absence alike. From 44 both indexes exist,
        // from 49 just the one on classe, from 55 neither.
        QVERIFY(db->indexExists(QStringLiteral("idx_parametres_paiement_classe")) == (version < 51));
        QVERIFY(db->indexExists(QStringLiteral("idx_users_email_instance")));
        QVERIFY(db->indexExists(QStringLiteral("idx_inscriptions_parent")));
        QVERIFY(!db->tableExists(QStringLiteral("users_old_v44")));

        // A second open finds nothing to do.
        const auto before = dbtest::schemaSnapshot(*db);
        // The first owner is still alive here, so the second one opens the file beside it.
        dbtest::LogCapture second;
        AppDatabase again(path);
        QCOMPARE(dbtest::schemaSnapshot(*dbtest::await(again.database())), before);
        // Stricter than the first open, where only warnings were ruled out: here no line at all
        // may be logged.
        QCOMPARE(second.lines(), QStringList());
    }

    void usersKeepTheirRowsThroughTheEmailRebuild()
    {
        testsupport::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("tavelo.db"));
        // The last version before the v44 step, so the rebuild of users is certain to run. The
        // fixture already holds one user, which is why two are expected at the end.
        dbtest::buildFixture(path, 43);
        {
            auto raw = dbtest::openRaw(path);
            dbtest::insertRow(*raw, QStringLiteral("users"),
                              {{QStringLiteral("id"), 42}, {QStringLiteral("nom"), QStringLiteral("Diallo")},
                               {QStringLiteral("instance_name"), QStringLiteral("Lycée Donka")}});
        }
        dbtest::LogCapture log;
        AppDatabase owner(path);
        SqliteConnection *db = dbtest::await(owner.database());
        // The first line comes from the rebuild of the table, the second from the ladder step
        // around it; both have to have run.
        QVERIFY(log.contains(QStringLiteral("✅ users: UNIQUE email global retiré (v44)")));
        QVERIFY(log.contains(QStringLiteral("✅ Migration v44: unicité email/téléphone par instance")));
        // In SQL, joining with a null gives null, so this one value shows that both columns were
        // carried over.
        QCOMPARE(db->queryValue(QStringLiteral("SELECT nom || '/' || instance_name FROM users WHERE id = 42")).toString(),
                 QStringLiteral("Diallo/Lycée Donka"));
        QCOMPARE(dbtest::rowCount(*db, QStringLiteral("users")), 2);
    }

    // The two starting points differ in whether classes already has ordre. Both must end without
    // it.
    void orderColumnOfClassesIsGoneAgain_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("before it came") << 14;
        QTest::newRow("while it was there") << 15;
    }

    void orderColumnOfClassesIsGoneAgain()
    {
        QFETCH(int, version);
        testsupport::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("tavelo.db"));
        dbtest::buildFixture(path, version);
        AppDatabase owner(path);
        SqliteConnection *db = dbtest::await(owner.database());
        QVERIFY(!db->columnNames(QStringLiteral("classes")).contains(QStringLiteral("ordre")));
        QCOMPARE(dbtest::rowCount(*db, QStringLiteral("classes")), 1);
        // matiere_classe has a column of the same name that must stay, so the removal may not
        // reach beyond classes.
        QCOMPARE(db->columnNames(QStringLiteral("matiere_classe")).count(QStringLiteral("ordre")), 1);
    }

    void failingStepLeavesTheFileAsItWas()
    {
        testsupport::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("tavelo.db"));
        // Starting from 3 makes the step to version 4 the first one to run, and that is the step
        // the view breaks.
        dbtest::buildFixture(path, 3);
        QMap<QString, QString> before;
        {
            // A view under the name of the academic-years table: the table
            // step passes over it and its index fails.
            auto raw = dbtest::openRaw(path);
            raw->exec(QStringLiteral("CREATE VIEW annees AS SELECT 1 AS instance_id, 1 AS status, 1 AS sync_status"));
            // Taken after the view is created, so the view is part of the state that must be found
            // again.
            before = dbtest::schemaSnapshot(*raw);
        }

        dbtest::LogCapture log;
        {
            AppDatabase owner(path);
            // The failure has to reach the caller as an exception, not as a connection to a file
            // upgraded halfway.
            QVERIFY_THROWS_EXCEPTION(SqliteError, dbtest::await(owner.database()));
            // The next request runs the ladder again, and fails again.
            QVERIFY_THROWS_EXCEPTION(SqliteError, dbtest::await(owner.database()));
        }
        QVERIFY(log.contains(QStringLiteral("❌ Erreur lors de la migration vers la version 4: ")));

        {
            // Read through a raw connection, since opening it with an owner would start the ladder
            // once more.
            auto raw = dbtest::openRaw(path);
            // The stamp has to stay with the schema: a file marked 4 with the tables of 3 would
            // skip the failed step at the next open.
            QCOMPARE(raw->userVersion(), 3);
            QCOMPARE(dbtest::schemaSnapshot(*raw), before);
            QCOMPARE(dbtest::rowCount(*raw, QStringLiteral("users")), 1);
            QCOMPARE(dbtest::rowCount(*raw, QStringLiteral("parametres_paiement")), 1);
        }

        AppDatabase atStartup(path);
        // Unlike database(), initialize() does not throw on the same file. It logs a warning, and
        // the failure shows in isAvailable().
        dbtest::await(atStartup.initialize());
        QVERIFY(!atStartup.isAvailable());
        QVERIFY(log.contains(QStringLiteral("⚠️ SQLite local indisponible: ")));
    }

    // The counterpart of the previous test: the step for sections catches its own error, so the
    // same kind of obstacle costs a warning and the ladder still reaches the current version.
    void guardedFailureDoesNotUndoTheRest()
    {
        testsupport::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("tavelo.db"));
        // One version below the v19 step, so that step meets the view.
        dbtest::buildFixture(path, 18);
        {
            auto raw = dbtest::openRaw(path);
            raw->exec(QStringLiteral("CREATE VIEW sections AS SELECT 1 AS uuid, 1 AS instance_id, 1 AS sync_status"));
        }
        dbtest::LogCapture log;
        AppDatabase owner(path);
        SqliteConnection *db = dbtest::await(owner.database());
        QVERIFY(log.contains(QStringLiteral("⚠️ Migration v19 sections: ")));
        QCOMPARE(db->userVersion(), app::AppDatabase::kSchemaVersion);
        // These checks look at other tables, to show that the rest of the schema is complete and
        // the existing rows are kept.
        QVERIFY(db->tableExists(QStringLiteral("utilisateur_groupe")));
        QVERIFY(db->columnNames(QStringLiteral("parametres_paiement")).contains(QStringLiteral("classe_nom")));
        QCOMPARE(dbtest::rowCount(*db, QStringLiteral("matieres")), 1);
    }

    void laterVersionIsNeitherUpgradedNorRestamped()
    {
        testsupport::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("tavelo.db"));
        {
            AppDatabase first(path);
            dbtest::await(first.database());
        }
        {
            auto raw = dbtest::openRaw(path);
            // A stamp one above the current version imitates a file from a newer program. The
            // extra table must be left alone, while the dropped one gives the repairs something to
            // do.
            raw->setUserVersion(AppDatabase::kSchemaVersion + 1);
            raw->exec(QStringLiteral("CREATE TABLE table_from_later (x)"));
            raw->exec(QStringLiteral("DROP TABLE types_prime"));
        }
        dbtest::LogCapture log;
        AppDatabase owner(path);
        SqliteConnection *db = dbtest::await(owner.database());
        // Writing the current version here would make the newer program run its own upgrade again
        // on a file that already has it.
        QCOMPARE(db->userVersion(), AppDatabase::kSchemaVersion + 1);
        QVERIFY(db->tableExists(QStringLiteral("table_from_later")));
        QVERIFY(db->tableExists(QStringLiteral("types_prime"))); // the repairs still run
        // Exactly one warning may name the newer version.
        QCOMPARE(log.warnings().filter(QStringLiteral("version %1").arg(AppDatabase::kSchemaVersion + 1)).size(), 1);
    }
};

TAVELO_TEST(SchemaUpgradeTest)
#include "schema_upgrade_test.moc"
