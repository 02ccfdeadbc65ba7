/*
 * Exercises AppDatabase::discardUnsyncedLocalData on a real database file. The tests insert rows
 * with chosen sync statuses, run the discard over the table list from AppPages, then compare the
 * returned count, the rows left behind and, in some tests, the log line. All of them work through
 * one connection, opened before a test and dropped after it, so no rows carry over.
 */
#include "tests/database/database_test_support.h"

#include "app/database/app_database.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_error.h"
#include "app/startup/app_pages.h"

#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include <QTest>

using app::AppDatabase;
using app::SqliteConnection;
using app::SqliteError;

// Qt Test runs the private slots as tests, apart from init, cleanup and the _data function. The
// helpers above them are plain members, so they are not run.
class UnsyncedDataDiscardTest : public QObject {
    Q_OBJECT

private:
    // The tables the features declare, as the pending-changes view hands them down.
    static QStringList declaredTables() { return app::AppPages::pendingSyncCatalog().discardTables; }

    qint64 add(const char *table, const char *status)
    {
        return dbtest::insertRow(*m_db, QString::fromLatin1(table),
                                 {{QStringLiteral("sync_status"), QString::fromLatin1(status)}});
    }

    // Declared before m_owner so that it is destroyed after it: the database goes before the
    // directory holding its file.
    std::unique_ptr<testsupport::TempDir> m_dir;
    std::unique_ptr<AppDatabase> m_owner;
    // Borrowed from m_owner, so it must not be used once the owner is reset.
    SqliteConnection *m_db = nullptr;

private slots:
    void init()
    {
        // Qt Test calls init before each test function and also before each data row, so every row
        // of the table-driven test gets its own file.
        m_dir = std::make_unique<testsupport::TempDir>();
        m_owner = std::make_unique<AppDatabase>(m_dir->filePath(QStringLiteral("tavelo.db")));
        m_db = dbtest::await(m_owner->database());
    }

    void cleanup()
    {
        // Undoes init in reverse: the borrowed pointer first, then the database, and the directory
        // last.
        m_db = nullptr;
        m_owner.reset();
        m_dir.reset();
    }

    void removesWaitingRowsAcrossTables()
    {
        add("classes", "pending");
        add("classes", "synced");
        add("pending_notes", "error");
        add("pending_notes", "synced");
        add("schools", "pending_delete");
        add("schools", "synced");
        // Queue rows are inserted without a status and still count: three waiting rows plus these
        // two give the 5 expected below.
        for (int i = 0; i < 2; ++i)
            dbtest::insertRow(*m_db, QStringLiteral("sync_queue"));

        dbtest::LogCapture log;
        QCOMPARE(dbtest::await(m_owner->discardUnsyncedLocalData(declaredTables())), 5);
        QVERIFY(log.contains(QStringLiteral("🧹 AppDatabase: 5 ligne(s) locale(s) non synchronisée(s) effacée(s)")));
        for (const char *table : {"classes", "pending_notes", "schools"}) {
            QCOMPARE(dbtest::rowCount(*m_db, QString::fromLatin1(table)), 1);
            // No WHERE is needed, since the count just checked leaves a single row to read.
            QCOMPARE(m_db->queryValue(QStringLiteral("SELECT sync_status FROM %1").arg(QString::fromLatin1(table))).toString(),
                     QStringLiteral("synced"));
        }
        QCOMPARE(dbtest::rowCount(*m_db, QStringLiteral("sync_queue")), 0);
    }

    // Feeds whatGoesAndWhatStays through Qt Test's _data naming. Column names and types must match
    // the QFETCH calls there.
    void whatGoesAndWhatStays_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("removed");

        QTest::newRow("enrolment left syncing") << "pending_inscriptions" << "syncing" << true;
        QTest::newRow("enrolment refused for good") << "pending_inscriptions" << "failed" << false;
        QTest::newRow("tuition payment accepted") << "pending_paiements_scolarite" << "synced" << false;
        QTest::newRow("tuition payment waiting") << "pending_paiements_scolarite" << "pending" << true;
        QTest::newRow("ranking change failed") << "pending_classement_resultats" << "error" << true;
        QTest::newRow("student cache changed offline") << "eleves" << "pending" << true;
        QTest::newRow("journal history") << "historiques_journaux_comptables" << "pending" << true;
        QTest::newRow("academic year deletion") << "annees" << "pending_delete" << true;
        QTest::newRow("row without a status waits to be sent") << "classes" << "" << true;
        // From here on the status is "pending" yet the row stays, so the table decides the
        // outcome, not the status alone.
        QTest::newRow("attendance queue") << "pending_presence_eleves" << "pending" << false;
        QTest::newRow("biometric queue") << "pending_presence_biometrique" << "pending" << false;
        QTest::newRow("user class scope") << "utilisateur_classe" << "pending" << false;
        QTest::newRow("marks cache") << "notes_list_cache" << "pending" << false;
        QTest::newRow("student attendance") << "presence_eleves" << "pending" << false;
    }

    void whatGoesAndWhatStays()
    {
        QFETCH(QString, table);
        QFETCH(QString, status);
        QFETCH(bool, removed);
        // An empty status becomes a null QVariant, which lets a QString column stand for a row
        // without a status.
        dbtest::insertRow(*m_db, table,
                          {{QStringLiteral("sync_status"), status.isEmpty() ? QVariant() : QVariant(status)}});
        QCOMPARE(dbtest::await(m_owner->discardUnsyncedLocalData(declaredTables())), removed ? 1 : 0);
        QCOMPARE(dbtest::rowCount(*m_db, table), removed ? 0 : 1);
    }

    // Every declared table is visited: a waiting row goes from each.
    void everyDeclaredTableIsEmptied()
    {
        const QStringList tables = declaredTables();
        // With an empty list, neither loop would check anything.
        QVERIFY(!tables.isEmpty());
        for (const QString &table : tables)
            dbtest::insertRow(*m_db, table, {{QStringLiteral("sync_status"), QStringLiteral("pending")}});
        // A row that a deleted parent's cascade takes away is not counted.
        QVERIFY(dbtest::await(m_owner->discardUnsyncedLocalData(tables)) > 0);
        for (const QString &table : tables)
            QVERIFY2(dbtest::rowCount(*m_db, table) == 0, qPrintable(table));
    }

    void nothingToDiscardStillReports()
    {
        add("roles", "synced");
        dbtest::LogCapture log;
        QCOMPARE(dbtest::await(m_owner->discardUnsyncedLocalData(declaredTables())), 0);
        QVERIFY(log.contains(QStringLiteral("🧹 AppDatabase: 0 ligne(s) locale(s) non synchronisée(s) effacée(s)")));
    }

    void missingTablesAreSkipped()
    {
        // Absent tables must neither raise an error nor add to the count: the 1 comes from the
        // depenses row alone.
        m_db->exec(QStringLiteral("DROP TABLE transferts"));
        m_db->exec(QStringLiteral("DROP TABLE sync_queue"));
        add("depenses", "pending");
        QCOMPARE(dbtest::await(m_owner->discardUnsyncedLocalData(declaredTables())), 1);
    }

    void failureDeletesNothing()
    {
        add("classes", "pending");
        add("eleves", "pending");
        // The thirtieth table of the list, replaced by one without a status.
        m_db->exec(QStringLiteral("DROP TABLE inscriptions"));
        // The table exists but has no sync_status column, so this is an error and not a skipped
        // table.
        m_db->exec(QStringLiteral("CREATE TABLE inscriptions (id INTEGER PRIMARY KEY)"));

        dbtest::LogCapture log;
        QVERIFY_THROWS_EXCEPTION(SqliteError, dbtest::await(m_owner->discardUnsyncedLocalData(declaredTables())));
        // Autocommit is back on only when no transaction is left open. Together with the two
        // surviving rows, this shows that the failed discard was rolled back as a whole.
        QVERIFY(m_db->isAutocommit());
        QCOMPARE(dbtest::rowCount(*m_db, QStringLiteral("classes")), 1);
        QCOMPARE(dbtest::rowCount(*m_db, QStringLiteral("eleves")), 1);
        // The summary line appears even for a count of 0, so its absence marks a discard that did
        // not complete.
        QVERIFY(!log.contains(QStringLiteral("🧹")));
    }
};

// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same file.
TAVELO_TEST(UnsyncedDataDiscardTest)
#include "unsynced_data_discard_test.moc"
