/*
 * Exercises the negative ids given to rows made offline, from the moment one is drawn until the
 * row gets its server id or is thrown away. TemporaryIds hands the ids out, and IdReferences knows
 * which columns and JSON paths may hold them. That knowledge serves three ends here: telling
 * whether a row must wait for its parent, moving children to a new parent id, and finding what
 * must go with a discarded row. Each database test seeds its rows with plain SQL, makes one store
 * call and reads the tables back.
 */
#include "tests/database/database_test_support.h"
#include "tests/database/daos/dao_test_support.h"

#include "app/database/app_database.h"
#include "app/database/id_references.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/database/temporary_ids.h"
#include "app/startup/app_pages.h"

#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include <QSet>
#include <QTest>

using namespace app;

// The temporary-id rule and what the declared references give the store:
// rows waiting for a parent, and the discard of offline rows with the rows
// that name them.
class OfflineIdentityStoreTest : public QObject {
    Q_OBJECT

private slots:
    // Draws 500 ids from one open database, then 50 more after closing and reopening the same
    // file, and holds them all in one set. A repeat would leave the set short of 500 or, later,
    // fail the contains check.
    void temporaryIdsNeverRepeatWithinASecondOrAcrossAReopen()
    {
        // Declared before both owners, so it is destroyed after them and the folder is still there
        // while either has the file open.
        testsupport::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("tavelo.db"));
        QSet<qint64> seen;
        {
            AppDatabase owner(path);
            SqliteConnection *db = dbtest::await(owner.database());
            // A row left by an older build with a time-based negative id.
            db->execute(QStringLiteral("INSERT INTO classes (id, nom, created_at, updated_at) VALUES (?, 'Ancienne', "
                                       "'2026-01-01', '2026-01-01')"),
                        {qint64(-173500000000012)});
            for (int i = 0; i < 500; ++i)
                seen.insert(TemporaryIds::take(*db));
            QCOMPARE(seen.size(), 500);
            // A new id has to be strictly below the lowest one already stored, not merely unused
            // so far. That is what keeps it clear of the row seeded above.
            for (qint64 id : std::as_const(seen))
                QVERIFY(id < -173500000000012);
            // A write rolled back gives nothing away twice: the id taken
            // inside it is simply not used.
            db->execute(QStringLiteral("BEGIN"));
            // This id is left out of seen, so the loop after the reopen neither forbids nor
            // requires its return, and the final count is 550, not 551.
            const qint64 undone = TemporaryIds::take(*db);
            db->execute(QStringLiteral("ROLLBACK"));
            QVERIFY(!seen.contains(undone));
        }
        // The block above has closed the first owner, so the 50 ids drawn here must carry on from
        // what the file kept, not from memory.
        AppDatabase reopened(path);
        SqliteConnection *db = dbtest::await(reopened.database());
        for (int i = 0; i < 50; ++i) {
            const qint64 id = dbtest::await(TemporaryIds::take(reopened));
            QVERIFY2(!seen.contains(id), qPrintable(QString::number(id)));
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 550);
        QVERIFY(db->tableExists(QStringLiteral("temporary_ids")));
    }

    // A row waits when a declared reference in it holds a negative id. The row's own id does not
    // count: the section with id -4 waits for class -3 but not for class 12. A null parent is no
    // reference at all.
    void aRowNamingATemporaryIdWaitsForItsParent_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<bool>("waits");
        QTest::newRow("section of an offline class") << "sections" << QVariantMap{{"id", -4}, {"classe_id", -3}} << true;
        QTest::newRow("section of a server class") << "sections" << QVariantMap{{"id", -4}, {"classe_id", 12}} << false;
        QTest::newRow("section without class") << "sections" << QVariantMap{{"id", -4}, {"classe_id", QVariant()}} << false;
        // Class 12 is a server id, so the group alone makes the row wait. Its id comes as the text
        // "-8", which must count like the number.
        QTest::newRow("transfer to an offline group")
            << "transferts" << QVariantMap{{"classe_id", 12}, {"groupe_id", QStringLiteral("-8")}} << true;
        // The plain column already holds a server id, and only the id inside the cached JSON is
        // negative. Looking at classe_id alone would let this row go too early.
        QTest::newRow("fee setting whose cached class is offline")
            << "parametre_frais_scolarite"
            << QVariantMap{{"classe_id", 12}, {"classe_json", QStringLiteral("{\"id\":-3,\"nom\":\"6e\"}")}} << true;
        // JSON that cannot be parsed names no parent: the answer is false and no exception
        // escapes.
        QTest::newRow("unreadable cached JSON")
            << "parametre_frais_scolarite" << QVariantMap{{"classe_json", QStringLiteral("{not json")}} << false;
    }

    void aRowNamingATemporaryIdWaitsForItsParent()
    {
        QFETCH(QString, table);
        QFETCH(QVariantMap, row);
        QFETCH(bool, waits);
        QCOMPARE(IdReferences::waitsForParent(table, row), waits);
    }

    void theMissedTransferColumnIsAReferrerOfClasses()
    {
        QSet<QString> columns;
        // The names are built as table, dot, column, then the JSON path, which starts with $ for a
        // reference inside a document and adds nothing for a plain column. Only the listed names
        // are required, so further referrers do not break the test.
        for (const auto &r : IdReferences::referrersOf(QStringLiteral("classes")))
            columns.insert(r.table + QLatin1Char('.') + r.column + r.jsonPath);
        for (const char *expected : {"transferts.classe_id", "sections.classe_id", "matiere_classe.classe_id",
                                     "eleves.data_json$.classe.id", "pending_inscriptions.payload_json$.classe"})
            QVERIFY2(columns.contains(QString::fromLatin1(expected)), expected);
    }

    // A role made offline takes its server id as a swap does it: its
    // permissions (held by the file's own foreign key, with a cascade) follow
    // it instead of failing the move or going with the old row; a second
    // role moved in the same statement keeps its own.
    void rolesMovedTogetherKeepTheirPermissionsUnderTheForeignKey()
    {
        daotest::Database d;
        SqliteConnection &db = *d.db;
        const QString stamp = QStringLiteral("2026-12-01T09:00:00");
        db.execute(QStringLiteral("INSERT INTO roles (id, nom, sync_status, created_at, updated_at) VALUES "
                                  "(-3, 'Surveillant', 'pending', ?, ?), (-4, 'Comptable', 'pending', ?, ?)"),
                   {stamp, stamp, stamp, stamp});
        db.execute(QStringLiteral("INSERT INTO role_permission (role_id, permission, sync_status, created_at, "
                                  "updated_at) VALUES (-3, 'view_eleves', 'pending', ?, ?), "
                                  "(-3, 'edit_eleves', 'pending', ?, ?), (-4, 'view_depenses', 'pending', ?, ?)"),
                   {stamp, stamp, stamp, stamp, stamp, stamp});
        {
            UnitOfWork unit(db);
            // The permissions must move before the old roles are deleted, or the cascade would
            // take them along. Until the insert below they name roles 30 and 40, which do not
            // exist yet, so all three steps belong in one unit of work.
            IdReferences::rewrite(db, QStringLiteral("roles"), QList<IdReferences::Move>{{-3, 30}, {-4, 40}});
            db.execute(QStringLiteral("DELETE FROM roles WHERE id IN (-3, -4)"));
            db.execute(QStringLiteral("INSERT INTO roles (id, nom, sync_status, created_at, updated_at) VALUES "
                                      "(30, 'Surveillant', 'synced', ?, ?), (40, 'Comptable', 'synced', ?, ?)"),
                       {stamp, stamp, stamp, stamp});
            unit.commit();
        }
        // Two permissions under role 30, one under role 40 and three in all: none was lost,
        // doubled or given to the other role.
        QCOMPARE(db.queryValue(QStringLiteral("SELECT COUNT(*) FROM role_permission WHERE role_id = 30")).toLongLong(),
                 qint64(2));
        QCOMPARE(db.queryValue(QStringLiteral("SELECT permission FROM role_permission WHERE role_id = 40")).toString(),
                 QStringLiteral("view_depenses"));
        QCOMPARE(db.queryValue(QStringLiteral("SELECT COUNT(*) FROM role_permission")).toLongLong(), qint64(3));
        QCOMPARE(db.queryValue(QStringLiteral("PRAGMA foreign_key_check")), QVariant());
    }

    // Seeds an offline class -3 and a server class 12, with rows naming each, then discards. What
    // names -3 must go whatever its own sync status, and what names 12 must stay.
    void discardingAnOfflineRowTakesTheRowsNamingItFirst()
    {
        daotest::Database d;
        SqliteConnection &db = *d.db;
        const QString stamp = QStringLiteral("2026-12-01T09:00:00");
        db.execute(QStringLiteral("INSERT INTO classes (id, nom, sync_status, created_at, updated_at) VALUES "
                                  "(-3, '6e B', 'pending', ?, ?), (12, '5e A', 'synced', ?, ?)"),
                   {stamp, stamp, stamp, stamp});
        // A teacher's assignment (never discarded by status) and a synced
        // cached student naming the offline class; a subject of the class,
        // named by a planned evaluation in turn.
        db.execute(QStringLiteral("INSERT INTO utilisateur_classe (utilisateur_id, classe_id, created_at, updated_at, "
                                  "sync_status) VALUES (5, -3, ?, ?, 'synced'), (5, 12, ?, ?, 'synced')"),
                   {stamp, stamp, stamp, stamp});
        // The students hold their class only inside data_json, so student 70 can be found only
        // through the JSON path. Student 71 names class 12 and shows that the match is on the id,
        // not on the mere presence of a class.
        db.execute(QStringLiteral("INSERT INTO eleves (id, nom, data_json, sync_status, created_at, updated_at) VALUES "
                                  "(70, 'Camara', '{\"classe\":{\"id\":-3}}', 'synced', ?, ?), "
                                  "(71, 'Diallo', '{\"classe\":{\"id\":12}}', 'synced', ?, ?)"),
                   {stamp, stamp, stamp, stamp});
        // This transfer names both the offline class and student 70, who goes too, yet it may be
        // counted only once.
        db.execute(QStringLiteral("INSERT INTO transferts (id, type, eleve_id, classe_id, sync_status, created_at, "
                                  "updated_at) VALUES (-9, 'classe', 70, -3, 'synced', ?, ?)"),
                   {stamp, stamp});
        db.execute(QStringLiteral("INSERT INTO pending_inscriptions (id, kind, client_uuid, payload_json, sync_status, "
                                  "created_at) VALUES (-20, 'create', 'u1', '{\"classe\":-3}', 'failed', ?)"),
                   {stamp});

        const qint64 removed = dbtest::await(d.owner->discardUnsyncedLocalData(app::AppPages::pendingSyncCatalog().discardTables));

        // Five rows: class -3, its assignment, student 70, transfer -9 and pending enrolment -20.
        // The total includes the rows removed for naming the class, not just the class itself.
        QCOMPARE(removed, qint64(5));
        QCOMPARE(db.queryValue(QStringLiteral("SELECT COUNT(*) FROM classes")).toLongLong(), qint64(1));
        QCOMPARE(db.queryValue(QStringLiteral("SELECT classe_id FROM utilisateur_classe")).toLongLong(), qint64(12));
        QCOMPARE(db.queryValue(QStringLiteral("SELECT id FROM eleves")).toLongLong(), qint64(71));
        QCOMPARE(db.queryValue(QStringLiteral("SELECT COUNT(*) FROM transferts")).toLongLong(), qint64(0));
        QCOMPARE(db.queryValue(QStringLiteral("SELECT COUNT(*) FROM pending_inscriptions")).toLongLong(), qint64(0));
    }
};

TAVELO_TEST(OfflineIdentityStoreTest)
#include "offline_identity_store_test.moc"
