/*
 * Tests the local SQLite store from the bottom up: the connection's statement cache, units of
 * work, the tablesChanged signal, and the rules by which synced tables accept server copies and
 * tell waiting rows from refused ones. Most tests are table-driven, with a _data slot that lists
 * the cases and a slot of the same name that runs once for each. The cache tests share one file,
 * whose table is made anew by scratch(), while the others create a daotest::Database per run.
 * Changes are announced only when the event loop turns, so tests that count signals wait briefly
 * before they look.
 */
#include "tests/database/daos/dao_test_support.h"

#include "app/database/daos/banque_dao.h"
#include "app/database/daos/depense_dao.h"
#include "app/database/daos/matiere_dao.h"
#include "app/database/daos/pending_inscription_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_error.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/database/unsynced_data_discard.h"
#include "app/startup/app_pages.h"

#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>

#include <functional>
#include <stdexcept>

using app::SqliteConnection;
using app::SyncedTable;
using app::SyncedTableConfig;
using app::UnitOfWork;

namespace {

// The SQL texts of the statements the connection holds prepared.
QStringList preparedStatementTexts(SqliteConnection &db)
{
    QStringList texts;
    // Asks SQLite itself and not the cache, so a statement that left the cache without being
    // finalized would still show up.
    for (sqlite3_stmt *stmt = sqlite3_next_stmt(db.handle(), nullptr); stmt; stmt = sqlite3_next_stmt(db.handle(), stmt))
        texts << QString::fromUtf8(sqlite3_sql(stmt));
    return texts;
}

// Tests compare column names as a set: a table laid out as id, x, v gives id, v, x here.
QStringList sortedKeys(const QVariantMap &row)
{
    QStringList keys = row.keys();
    keys.sort();
    return keys;
}

// A bank as the server would send it. The instance is fixed at 3, the one the tests sign in to.
app::Banque bankRecord(const QString &id, const QString &updatedAt)
{
    app::Banque b;
    b.id = id;
    b.codeBanque = QStringLiteral("B") + id;
    b.nomBanque = QStringLiteral("Banque ") + id;
    b.instanceId = QStringLiteral("3");
    b.updatedAt = app::PreciseDateTime::parseIso(updatedAt);
    return b;
}

using StoreStep = std::function<QCoro::Task<void>(daotest::Database &)>;

// One scenario for tablesChangedOncePerTurn.
struct ChangeCase
{
    const char *tag;
    QList<StoreStep> turns; // each one runs, then the event loop turns
    // One entry for each expected signal, with its table names sorted; an empty list means that no
    // signal may come.
    QList<QStringList> expected;
};

// Both the _data slot and the test index this list, so it is built once and kept. That also keeps
// the lambdas alive while the coroutines they start are running.
const QList<ChangeCase> &changeCases()
{
    static const QList<ChangeCase> cases{
        {"a thousand rows of one table",
         {[](daotest::Database &d) -> QCoro::Task<void> {
             const app::BanqueDao banks(*d.owner);
             // A thousand writes must end in a single signal that names the table once.
             for (int i = 1; i <= 1000; ++i)
                 co_await banks.insertOrUpdate(bankRecord(QString::number(i), QStringLiteral("2024-05-01T10:00:00")),
                                               true, true);
         }},
         {{QStringLiteral("banques")}}},
        {"several operations and a queue in one turn",
         {[](daotest::Database &d) -> QCoro::Task<void> {
             // Insert, soft delete and status change hit one table and the queue insert another,
             // yet one signal must name both, without repeats.
             const app::BanqueDao banks(*d.owner);
             co_await banks.insertOrUpdate(bankRecord(QStringLiteral("1"), QStringLiteral("2024-05-01T10:00:00")), false);
             co_await banks.softDelete(1);
             co_await banks.markAsSynced(1);
             co_await app::PendingInscriptionDao(*d.owner).insert(QStringLiteral("u-1"), 1, 3, QStringLiteral("create"),
                                                                   {});
         }},
         {{QStringLiteral("banques"), QStringLiteral("pending_inscriptions")}}},
        {"reads only",
         {[](daotest::Database &d) -> QCoro::Task<void> {
             const app::BanqueDao banks(*d.owner);
             co_await banks.ofInstance(3);
             co_await banks.pending(false);
             co_await banks.byId(1);
         }},
         {}},
        {"a write in each of two turns",
         {[](daotest::Database &d) -> QCoro::Task<void> {
              co_await app::BanqueDao(*d.owner).insertOrUpdate(
                  bankRecord(QStringLiteral("1"), QStringLiteral("2024-05-01T10:00:00")), false);
          },
          [](daotest::Database &d) -> QCoro::Task<void> {
              // The second write bypasses the DAOs and goes straight to the connection. It still
              // has to be announced, in a signal separate from that of the first turn.
              co_await app::MatiereDao(*d.owner).deletePermanently(1);
              dbtest::insertRow(*d.db, QStringLiteral("matieres"), {{QStringLiteral("id"), 2}});
          }},
         {{QStringLiteral("banques")}, {QStringLiteral("matieres")}}},
    };
    return cases;
}

} // namespace

class LocalStoreTest : public QObject
{
    Q_OBJECT

private:
    // The file is the same for each caller within this object, so the table left by an earlier
    // test is dropped first. Column v has no declared type and stores text and numbers alike.
    std::unique_ptr<SqliteConnection> scratch()
    {
        auto db = SqliteConnection::open(m_dir.filePath(QStringLiteral("store.db")));
        db->exec(QStringLiteral("DROP TABLE IF EXISTS t; CREATE TABLE t (id INTEGER PRIMARY KEY, v)"));
        return db;
    }

    testsupport::TempDir m_dir;

private slots:
    void cachedStatementIsReusedAndLeftIdle()
    {
        auto db = scratch();
        const QString insert = QStringLiteral("INSERT INTO t (id, v) VALUES (?, ?)");
        // Three runs of the same text with different values must leave exactly one prepared
        // statement.
        for (int i = 1; i <= 3; ++i)
            db->execute(insert, {i, QStringLiteral("v%1").arg(i)});
        QCOMPARE(db->cachedStatementCount(), 1);
        QCOMPARE(preparedStatementTexts(*db), QStringList{insert});

        // Stopped after its first row: a statement still stepping would lock the table.
        QCOMPARE(db->queryValue(QStringLiteral("SELECT v FROM t ORDER BY id")).toString(), QStringLiteral("v1"));
        // One value for two placeholders must throw, and the next call with the same SQL must
        // work, so the failed call may not leave the cached statement unusable.
        QVERIFY_THROWS_EXCEPTION(app::SqliteError, db->execute(insert, {4}));
        QCOMPARE(db->execute(insert, {4, QStringLiteral("v4")}), 1);
        // SQLite refuses to drop a table while a statement is still reading, so this line fails if
        // a cached one was not reset.
        db->exec(QStringLiteral("DROP TABLE t"));
    }

    void cacheDropsTheLeastRecentlyUsed()
    {
        auto db = scratch();
        const auto sqlOf = [](int i) { return QStringLiteral("SELECT %1 + ?").arg(i); };
        // Fills the cache to its limit with distinct texts. Number i yields i + 1, which shows
        // that each text got its own statement.
        for (int i = 0; i < SqliteConnection::kStatementCacheCapacity; ++i)
            QCOMPARE(db->queryValue(sqlOf(i), {1}).toInt(), i + 1);
        db->queryValue(sqlOf(0), {1}); // used again: now the most recent
        // One text more than fits. Since 0 was just used again, 1 is now the oldest and has to go.
        // The number 1000 only needs to lie outside the range filled above, so the capacity must
        // not exceed 1000.
        db->queryValue(sqlOf(1000), {1});
        QCOMPARE(db->cachedStatementCount(), SqliteConnection::kStatementCacheCapacity);
        const QStringList held = preparedStatementTexts(*db);
        QVERIFY(held.contains(sqlOf(0)));
        QVERIFY(!held.contains(sqlOf(1)));
        QVERIFY(held.contains(sqlOf(1000)));
        db->clearStatementCache();
        QVERIFY(preparedStatementTexts(*db).isEmpty());
    }

    void cachedStatementFollowsSchemaChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("columns"); // empty: the query fails
        QTest::newRow("column added") << "ALTER TABLE t ADD COLUMN w DEFAULT 'x'" << QStringList{"id", "v", "w"};
        QTest::newRow("column renamed") << "ALTER TABLE t RENAME COLUMN v TO u" << QStringList{"id", "u"};
        // The drop takes the row with it, so it is inserted again. Column x comes before v, so a
        // statement with stale column positions or names would give the wrong keys.
        QTest::newRow("table rebuilt") << "DROP TABLE t; CREATE TABLE t (id INTEGER PRIMARY KEY, x, v);"
                                          "INSERT INTO t (id, x, v) VALUES (1, 0, 'a')"
                                       << QStringList{"id", "v", "x"};
        QTest::newRow("table dropped") << "DROP TABLE t" << QStringList{};
    }

    void cachedStatementFollowsSchemaChange()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, columns);
        auto db = scratch();
        const QString all = QStringLiteral("SELECT * FROM t");
        db->execute(QStringLiteral("INSERT INTO t (id, v) VALUES (?, ?)"), {1, QStringLiteral("a")});
        // This first run puts the statement into the cache before the schema changes; without it
        // the query below would simply be prepared afresh.
        QCOMPARE(sortedKeys(db->query(all).value(0)), (QStringList{"id", "v"}));

        db->exec(change);
        // With the table gone the query must throw. The table then returns with other columns, and
        // the same SQL text has to work again and report id and z.
        if (columns.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(app::SqliteError, db->query(all));
            db->exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, z)"));
            columns = QStringList{"id", "z"};
            db->execute(QStringLiteral("INSERT INTO t (id, z) VALUES (?, ?)"), {1, 2});
        }
        const auto rows = db->query(all);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(sortedKeys(rows.first()), columns);
    }

    void unitOfWork_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::addColumn<bool>("fail");
        QTest::newRow("committed") << true << false;
        QTest::newRow("left without commit") << false << false;
        // commit is true here as well, but the exception comes before commit() is reached, so
        // nothing may be kept.
        QTest::newRow("left by an exception") << true << true;
    }

    void unitOfWork()
    {
        QFETCH(bool, commit);
        QFETCH(bool, fail);
        daotest::Database d;
        QSignalSpy changes(d.owner.get(), &app::AppDatabase::tablesChanged);
        try {
            // Without a commit, the rows must be undone when the unit goes out of scope, whether
            // by the normal end of the block or by the exception.
            UnitOfWork unit(*d.db);
            QVERIFY(d.db->hasOpenUnit());
            dbtest::insertRow(unit.db(), QStringLiteral("banques"), {{QStringLiteral("id"), 1}});
            dbtest::insertRow(unit.db(), QStringLiteral("classes"), {{QStringLiteral("id"), 1}});
            if (fail)
                throw std::runtime_error("stopped inside the unit");
            if (commit) {
                unit.commit();
                QVERIFY(!d.db->hasOpenUnit());
            }
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!d.db->hasOpenUnit());
        // Checked next to hasOpenUnit because it shows that no transaction is left open on the
        // connection.
        QVERIFY(d.db->isAutocommit());
        const bool kept = commit && !fail;
        QCOMPARE(dbtest::rowCount(*d.db, QStringLiteral("banques")), qint64(kept ? 1 : 0));
        QCOMPARE(dbtest::rowCount(*d.db, QStringLiteral("classes")), qint64(kept ? 1 : 0));
        // The signal comes with a later turn of the event loop. Without this wait the count would
        // be 0 even after a commit.
        QTest::qWait(10);
        // Two tables written in one committed unit give one signal; a unit that was undone gives
        // none.
        QCOMPARE(changes.size(), kept ? 1 : 0);
        if (kept) {
            QStringList tables = changes.first().first().toStringList();
            tables.sort();
            QCOMPARE(tables, (QStringList{"banques", "classes"}));
        }
    }

    void tablesChangedOncePerTurn_data()
    {
        QTest::addColumn<int>("index");
        // The row carries just the index, which spares registering ChangeCase as a Qt meta type.
        for (int i = 0; i < changeCases().size(); ++i)
            QTest::newRow(changeCases().at(i).tag) << i;
    }

    void tablesChangedOncePerTurn()
    {
        QFETCH(int, index);
        const ChangeCase &c = changeCases().at(index);
        // Instance 3 is the one used by bankRecord and by the reads in the cases.
        daotest::SignedIn session(3);
        daotest::Database d;
        QSignalSpy changes(d.owner.get(), &app::AppDatabase::tablesChanged);
        QList<QStringList> seen;
        for (const StoreStep &turn : c.turns) {
            dbtest::await(turn(d));
            // Lets the changes of this turn be announced before the next one writes; otherwise
            // both turns could merge into one signal.
            QTest::qWait(10);
        }
        for (const QList<QVariant> &signal : changes) {
            QStringList tables = signal.first().toStringList();
            // The order of the names within a signal isn't part of what is tested.
            tables.sort();
            seen << tables;
        }
        QCOMPARE(seen, c.expected);
    }

    void insertOrUpdateTellsWhetherItWrote_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("stored"); // empty: no stored row
        QTest::addColumn<QString>("serverDate");
        QTest::addColumn<bool>("written");
        // Stored rows carry this date, so the server dates below, 2024-04-01 and 2024-06-01, are
        // the older and the newer copy.
        const QString local = QStringLiteral("2024-05-01T10:00:00");
        const QVariantMap pending{{QStringLiteral("sync_status"), QStringLiteral("pending")},
                                  {QStringLiteral("updated_at"), local}};
        const QVariantMap synced{{QStringLiteral("sync_status"), QStringLiteral("synced")},
                                 {QStringLiteral("updated_at"), local}};
        QVariantMap deletedSynced = synced;
        deletedSynced.insert(QStringLiteral("is_deleted"), 1);
        for (const char *table : {"banques", "depenses"}) {
            const QString t = QString::fromLatin1(table);
            QTest::addRow("%s: no stored row", table) << t << QVariantMap() << local << true;
            QTest::addRow("%s: local pending, older server copy", table) << t << pending << "2024-04-01T00:00:00" << false;
            QTest::addRow("%s: local pending, newer server copy", table) << t << pending << "2024-06-01T00:00:00" << true;
            // A synced row holds no local work, so even an older server copy replaces it. Dates
            // decide only against a pending row.
            QTest::addRow("%s: synced, older server copy", table) << t << synced << "2024-04-01T00:00:00" << true;
        }
        // The same stored row is used for both tables: depenses keeps its deletion against the
        // older copy, while banques accepts the copy.
        QTest::newRow("depenses: deletion beats an older server copy")
            << "depenses" << deletedSynced << "2024-04-01T00:00:00" << false;
        QTest::newRow("banques: no deletion rule") << "banques" << deletedSynced << "2024-04-01T00:00:00" << true;
    }

    void insertOrUpdateTellsWhetherItWrote()
    {
        QFETCH(QString, table);
        QFETCH(QVariantMap, stored);
        QFETCH(QString, serverDate);
        QFETCH(bool, written);
        daotest::Database d;
        if (!stored.isEmpty()) {
            // Same id and instance as the server copy built below, so that copy meets this row and
            // not a free place.
            stored.insert(QStringLiteral("id"), 5);
            stored.insert(QStringLiteral("instance_id"), 3);
            dbtest::insertRow(*d.db, table, stored);
        }
        bool result = false;
        if (table == QLatin1String("banques")) {
            result = dbtest::await(app::BanqueDao(*d.owner).insertOrUpdate(bankRecord(QStringLiteral("5"), serverDate),
                                                                          true, true));
        } else {
            app::DepenseApiModel expense;
            expense.id = 5;
            expense.montant = 1000;
            expense.updatedAt = serverDate;
            result = dbtest::await(app::DepenseDao(*d.owner).insertOrUpdate(expense, 3, true, true));
        }
        QCOMPARE(result, written);
        // Checks the row as well as the return value: a written copy is marked synced, and a
        // rejected one leaves the stored status as it was.
        QCOMPARE(d.row(table, 5).value(QStringLiteral("sync_status")).toString(),
                 written ? QStringLiteral("synced") : stored.value(QStringLiteral("sync_status")).toString());
    }

    void oneNotionOfWaiting_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<bool>("refused");
        struct Case
        {
            const char *tag;
            QVariant status;
            bool deleted, waiting, refused;
        };
        // Waiting and refused exclude each other, and a synced row is neither. A row without a
        // status counts as waiting, so it isn't lost from the push.
        const Case cases[] = {
            {"pending change", QStringLiteral("pending"), false, true, false},
            {"pending deletion", QStringLiteral("pending"), true, true, false},
            {"no status", QVariant(), false, true, false},
            {"pending_delete", QStringLiteral("pending_delete"), true, true, false},
            {"refused change", QStringLiteral("error"), false, false, true},
            {"refused deletion", QStringLiteral("error"), true, false, true},
            {"synced", QStringLiteral("synced"), false, false, false},
        };
        // Tables that had their own rule before: plain, failed pushes
        // listed, every unsynced status listed.
        for (const char *table : {"banques", "depenses", "matieres"})
            for (const Case &c : cases)
                QTest::addRow("%s: %s", table, c.tag)
                    << QString::fromLatin1(table) << c.status << c.deleted << c.waiting << c.refused;
    }

    void oneNotionOfWaiting()
    {
        QFETCH(QString, table);
        QFETCH(QVariant, status);
        QFETCH(bool, deleted);
        QFETCH(bool, waiting);
        QFETCH(bool, refused);
        // sync_status is in the map even when its value is null, so insertRow stores NULL and no
        // column default takes over.
        const QVariantMap values{{QStringLiteral("id"), 1},
                                 {QStringLiteral("instance_id"), 3},
                                 {QStringLiteral("is_deleted"), deleted ? 1 : 0},
                                 {QStringLiteral("sync_status"), status}};
        const SyncedTableConfig &config = table == QLatin1String("banques") ? app::BanqueDao::tableConfig()
            : table == QLatin1String("depenses")                            ? app::DepenseDao::tableConfig()
                                                                            : app::MatiereDao::tableConfig();
        daotest::SignedIn session(3);
        daotest::Database d;
        dbtest::insertRow(*d.db, table, values);
        const SyncedTable synced(*d.owner, config);

        QCOMPARE(dbtest::await(synced.pendingRows(deleted)).size(), waiting ? 1 : 0);
        // The flag splits changes from deletions, so a row must not appear in the other half.
        QVERIFY(dbtest::await(synced.pendingRows(!deleted)).isEmpty());
        QCOMPARE(dbtest::await(synced.refusedRows(deleted)).size(), refused ? 1 : 0);
        // The count covers waiting and refused rows together, whether deleted or not.
        QCOMPARE(dbtest::await(synced.countUnsynced()), qint64((waiting || refused) ? 1 : 0));
        // The reconciliation leaves local work alone.
        const int marked = dbtest::await(synced.markDeletedExcept({99}, 3));
        // Row 1 isn't among the ids to keep ({99}), yet only the plain synced case is marked.
        // Waiting and refused rows are local work, and a synced deletion has nothing left to mark.
        QCOMPARE(marked, (!deleted && !waiting && !refused) ? 1 : 0);

        // A second database, because the call above may have marked the row in the first one as
        // deleted.
        daotest::Database fresh;
        dbtest::insertRow(*fresh.db, table, values);
        app::UnsyncedDataDiscard::run(*fresh.db, app::AppPages::pendingSyncCatalog().discardTables);
        // The discard removes exactly the rows that countUnsynced counts, so here a synced row
        // stays and the others go.
        QCOMPARE(dbtest::rowCount(*fresh.db, table), qint64((waiting || refused) ? 0 : 1));
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the moc output has to be included below for it
// to link.
TAVELO_TEST(LocalStoreTest)
#include "local_store_test.moc"
