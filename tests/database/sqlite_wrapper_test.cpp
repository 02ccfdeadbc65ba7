/*
 * Exercises the thin C++ layer over SQLite: binding and reading values, refusing bad calls, error
 * details, transactions, savepoints and identifier quoting. The tests work on one scratch file in
 * a directory shared by the whole object, and each gets its connection from openScratch, which
 * rebuilds the table t. No test therefore depends on rows left in t by another.
 */
#include "tests/database/database_test_support.h"

#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_error.h"
#include "app/database/sqlite/sqlite_savepoint.h"
#include "app/database/sqlite/sqlite_statement.h"
#include "app/database/sqlite/sqlite_transaction.h"

#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include <QDate>
#include <QTest>

using app::SqliteConnection;
using app::SqliteError;
using app::SqliteSavepoint;
using app::SqliteTransaction;

class SqliteWrapperTest : public QObject {
    Q_OBJECT

private:
    // The file outlives each connection, so t may still hold rows from an earlier test and is
    // dropped first. Column v has no declared type on purpose: SQLite then stores a value as it
    // was bound, where a TEXT or INTEGER column could convert it and spoil the typeof checks.
    std::unique_ptr<SqliteConnection> openScratch()
    {
        auto db = SqliteConnection::open(m_dir.filePath(QStringLiteral("scratch.db")));
        db->exec(QStringLiteral("DROP TABLE IF EXISTS t; CREATE TABLE t (id INTEGER PRIMARY KEY, v)"));
        return db;
    }

    testsupport::TempDir m_dir;

private slots:
    void valuesKeepTheirTypes_data()
    {
        QTest::addColumn<QVariant>("bound");
        QTest::addColumn<QString>("storedType");
        QTest::addColumn<QVariant>("readBack");

        QTest::newRow("null") << QVariant() << "null" << QVariant();
        QTest::newRow("bool") << QVariant(true) << "integer" << QVariant(qlonglong(1));
        // This is 2^53 + 1, the first positive integer a double cannot hold. A detour through
        // double would give back 9007199254740992 and fail the comparison.
        QTest::newRow("int64") << QVariant(qlonglong(9007199254740993LL)) << "integer"
                               << QVariant(qlonglong(9007199254740993LL));
        QTest::newRow("negative int") << QVariant(-42) << "integer" << QVariant(qlonglong(-42));
        QTest::newRow("double") << QVariant(2.5) << "real" << QVariant(2.5);
        QTest::newRow("text") << QVariant(QStringLiteral("École ߒߞߏ")) << "text"
                              << QVariant(QStringLiteral("École ߒߞߏ"));
        // The string is empty but not null, so it must be stored as text of length zero and not as
        // NULL.
        QTest::newRow("empty text") << QVariant(QString(QLatin1String(""))) << "text" << QVariant(QString(QLatin1String("")));
        // The length is given because the first byte is zero; read as a C string the array would
        // end at once.
        QTest::newRow("blob") << QVariant(QByteArray("\x00\x01\xff", 3)) << "blob"
                              << QVariant(QByteArray("\x00\x01\xff", 3));
    }

    void valuesKeepTheirTypes()
    {
        QFETCH(QVariant, bound);
        QFETCH(QString, storedType);
        QFETCH(QVariant, readBack);

        auto db = openScratch();
        db->execute(QStringLiteral("INSERT INTO t (id, v) VALUES (?, ?)"), {1, bound});
        QCOMPARE(db->queryValue(QStringLiteral("SELECT typeof(v) FROM t")).toString(), storedType);
        const QVariant value = db->queryValue(QStringLiteral("SELECT v FROM t WHERE id = ?"), {1});
        // Nullness is compared on its own, since for a null only that matters and not which type
        // the QVariant carries.
        QCOMPARE(value.isNull(), readBack.isNull());
        if (!readBack.isNull()) {
            QCOMPARE(value.metaType(), readBack.metaType());
            QCOMPARE(value, readBack);
        }
    }

    void typedReadsAndNamedParameters()
    {
        auto db = openScratch();
        auto insert = db->prepare(QStringLiteral("INSERT INTO t (id, v) VALUES (:id, :v)"));
        insert.bind(QStringLiteral(":id"), 7).bind(QStringLiteral(":v"), QStringLiteral("sept"));
        QCOMPARE(insert.run(), 1);
        insert.reset();
        // In SQLite a reset keeps the bound values. Without this call row 8 would be inserted with
        // "sept" again, and the isNull check below would fail.
        insert.clearBindings();
        insert.bind(QStringLiteral(":id"), 8);
        insert.run();

        auto select = db->prepare(QStringLiteral("SELECT id, v FROM t ORDER BY id"));
        QVERIFY(select.step());
        QCOMPARE(select.columnInt64(0), 7);
        QCOMPARE(select.columnText(1), QStringLiteral("sept"));
        QCOMPARE(select.value(QStringLiteral("v")).toString(), QStringLiteral("sept"));
        QVERIFY(select.step());
        QVERIFY(select.isNull(1));
        QCOMPARE(select.row().value(QStringLiteral("id")).toLongLong(), 8);
        QVERIFY(!select.step());
    }

    void misuseIsRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");

        QTest::newRow("unsupported type") << "INSERT INTO t (v) VALUES (?)" << QVariantList{QDate(2024, 1, 2)};
        // SQLite itself reads an unbound parameter as NULL and would run this insert, so the
        // wrapper has to compare the counts and throw.
        QTest::newRow("too few values") << "INSERT INTO t (id, v) VALUES (?, ?)" << QVariantList{1};
        // SQLite's prepare compiles the first statement and hands back the rest as a tail. The
        // call must be refused before the INSERT runs, which the row count of 0 in the runner
        // confirms.
        QTest::newRow("two statements") << "INSERT INTO t (v) VALUES (1); DELETE FROM t" << QVariantList{};
        QTest::newRow("syntax error") << "INSERT INTO nowhere VALUES (1)" << QVariantList{};
    }

    void misuseIsRefused()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);

        auto db = openScratch();
        QVERIFY_THROWS_EXCEPTION(SqliteError, db->execute(sql, params));
        // Throwing is not enough: a refused call must also leave no row behind.
        QCOMPARE(dbtest::rowCount(*db, QStringLiteral("t")), 0);
    }

    void constraintErrorCarriesCodeAndStatement()
    {
        auto db = openScratch();
        db->execute(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
        const QString sql = QStringLiteral("INSERT INTO t (id) VALUES (1)");
        try {
            db->execute(sql);
            QFAIL("a duplicate key was accepted");
        } catch (const SqliteError &e) {
            QVERIFY(e.isConstraintViolation());
            QCOMPARE(e.sql(), sql);
            // The key clash on t.id is reported by SQLite as a failed UNIQUE constraint, even
            // though the column is declared as a primary key.
            QVERIFY(e.message().contains(QLatin1String("UNIQUE")));
        }
    }

    void transactionRollsBackUnlessCommitted()
    {
        auto db = openScratch();
        try {
            // The second insert throws, so commit is never reached and the destructor rolls back
            // while the exception unwinds. The first insert, valid in itself, has to vanish too.
            SqliteTransaction transaction(*db);
            db->execute(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
            db->execute(QStringLiteral("INSERT INTO t (id) VALUES (1)")); // throws
            transaction.commit();
        } catch (const SqliteError &) {
        }
        // SQLite is in autocommit mode exactly when no transaction is open, so this shows that the
        // rollback really ended it.
        QVERIFY(db->isAutocommit());
        QCOMPARE(dbtest::rowCount(*db, QStringLiteral("t")), 0);

        {
            // Starting another transaction on the same connection also shows that the failed one
            // left nothing open.
            SqliteTransaction transaction(*db, SqliteTransaction::Mode::Exclusive);
            db->execute(QStringLiteral("INSERT INTO t (id) VALUES (2)"));
            transaction.commit();
        }
        QCOMPARE(dbtest::rowCount(*db, QStringLiteral("t")), 1);
    }

    void savepointNestsInsideATransaction()
    {
        auto db = openScratch();
        {
            SqliteTransaction transaction(*db);
            db->execute(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
            {
                SqliteSavepoint inner(*db, QStringLiteral("inner"));
                db->execute(QStringLiteral("INSERT INTO t (id) VALUES (2)"));
            } // not released: only the inner insert goes
            // Undoing the savepoint must not end the outer transaction, or the later insert of 3
            // would be committed by itself.
            QVERIFY(!db->isAutocommit());
            {
                SqliteSavepoint kept(*db, QStringLiteral("kept"));
                db->execute(QStringLiteral("INSERT INTO t (id) VALUES (3)"));
                kept.release();
            }
            transaction.commit();
        }
        QCOMPARE(db->query(QStringLiteral("SELECT id FROM t ORDER BY id")).size(), 2);
        // Row 1 comes from the outer transaction and row 3 from the released savepoint; row 2 went
        // with the savepoint that was not released.
        QCOMPARE(db->queryValue(QStringLiteral("SELECT group_concat(id) FROM t")).toString(), QStringLiteral("1,3"));
    }

    void quotedIdentifiersReachOddNames()
    {
        auto db = openScratch();
        // The name holds double quotes and a semicolon. As exec runs several statements in one
        // call, a quote that is not doubled could end the name early and let the DROP run; the
        // check that t still exists covers this.
        const QString table = QStringLiteral("odd \"name\"; DROP TABLE t");
        const QString quoted = SqliteConnection::quoteIdentifier(table);
        // The column is named after an SQL keyword, which is accepted as a name only when quoted.
        db->exec(QStringLiteral("CREATE TABLE %1 (%2 TEXT)").arg(quoted, SqliteConnection::quoteIdentifier(QStringLiteral("select"))));
        QVERIFY(db->tableExists(table));
        QVERIFY(db->tableExists(QStringLiteral("t")));
        QCOMPARE(db->columnNames(table), QStringList{QStringLiteral("select")});
    }
};

TAVELO_TEST(SqliteWrapperTest)
#include "sqlite_wrapper_test.moc"
