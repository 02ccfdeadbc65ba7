/*
 * Runs the shared synced-table logic against the real configuration of each listed table, on
 * databases made new for the data row. A table name from the test data is turned into its
 * configuration by configOf, and a SyncedTable is built from that and the database's owner. The
 * store helper puts local rows in place first, dbtest::await then runs the asynchronous call, and
 * the outcome is checked on the returned value and often on rows read back with plain SQL. Pending
 * lists take their establishment from the installed session, while reconciliation and paging
 * receive it as an argument.
 */
#include "tests/database/daos/dao_test_support.h"

#include "app/database/daos/annee_dao.h"
#include "app/database/daos/api_externe_dao.h"
#include "app/database/daos/banque_dao.h"
#include "app/database/daos/classe_dao.h"
#include "app/database/daos/cour_dao.h"
#include "app/database/daos/groupe_dao.h"
#include "app/database/daos/matiere_classe_dao.h"
#include "app/database/daos/matiere_dao.h"
#include "app/database/daos/mention_dao.h"
#include "app/database/daos/role_dao.h"
#include "app/database/daos/section_dao.h"
#include "app/database/daos/synced_table.h"
#include "app/database/daos/type_compte_journalier_dao.h"
#include "app/database/daos/type_document_dao.h"
#include "app/database/daos/type_prime_dao.h"
#include "app/database/daos/user_dao.h"
#include "app/database/sqlite/sqlite_connection.h"

#include "tests/support/test_registry.h"

#include <QTest>

using app::SyncedTable;
using app::SyncedTableConfig;
using LocalOnly = SyncedTableConfig::LocalOnly;

namespace {

// Pairs an SQL table name with the function that returns its configuration. The name also travels
// through the test data as a string, and configOf turns it back into the configuration.
struct Member
{
    const char *name;
    const SyncedTableConfig &(*config)();
};

// Every table whose writes and reads go through the generic pattern.
const QList<Member> &members()
{
    // A static list is built once and stays alive, so the reference handed out remains valid for
    // the whole run.
    static const QList<Member> list{
        {"classes", &app::ClasseDao::tableConfig},
        {"groupes", &app::GroupeDao::tableConfig},
        {"sections", &app::SectionDao::tableConfig},
        {"matieres", &app::MatiereDao::tableConfig},
        {"matiere_classe", &app::MatiereClasseDao::tableConfig},
        {"cours", &app::CourDao::tableConfig},
        {"annees", &app::AnneeDao::tableConfig},
        {"users", &app::UserDao::tableConfig},
        {"roles", &app::RoleDao::tableConfig},
        {"mentions", &app::MentionDao::tableConfig},
        {"api_externes", &app::ApiExterneDao::tableConfig},
        {"types_prime", &app::TypePrimeDao::tableConfig},
        {"types_compte_journalier", &app::TypeCompteJournalierDao::tableConfig},
        {"banques", &app::BanqueDao::tableConfig},
        {"types_document", &app::TypeDocumentDao::tableConfig},
    };
    return list;
}

// A linear search by exact name. An unknown name aborts the run through qFatal, which does not
// return, so no fallback value is needed.
const SyncedTableConfig &configOf(const QString &table)
{
    for (const Member &m : members())
        if (QLatin1String(m.name) == table)
            return m.config();
    qFatal("unknown table");
}

// The annees table stores its ids as text; the other listed tables are given integer ids.
bool textKeyed(const QString &table)
{
    return table == QLatin1String("annees");
}

// Ids must be bound with the type the table stores: 5 becomes the text "5" for annees and stays
// the integer 5 elsewhere. Inserts, lookups and upserts of a table under test should share this
// conversion.
QVariant idValue(const QString &table, qint64 id)
{
    return textKeyed(table) ? QVariant(QString::number(id)) : QVariant(id);
}

// Six fractional digits let a case differ from this date by a single microsecond, which a
// comparison in milliseconds would not see.
const char *const kLocalDate = "2024-05-01T10:00:00.123456";

} // namespace

class SyncedTablePatternTest : public QObject
{
    Q_OBJECT

private:
    // One stored row of the table with the given columns (others filled).
    QVariantMap store(daotest::Database &d, const QString &table, qint64 id, const QVariantMap &values)
    {
        // Works on a copy, into which the id and the unique keys are written last, so they win
        // over values of the same name from the caller.
        QVariantMap all = values;
        all.insert(QStringLiteral("id"), idValue(table, id));
        // Unique keys of their own, so that rows never collide.
        if (table == QLatin1String("matiere_classe")) {
            // Using the id for both columns gives each row a pair of its own: row 1 holds (1, 1)
            // and row 2 holds (2, 2).
            all.insert(QStringLiteral("classe_id"), id);
            all.insert(QStringLiteral("matiere_id"), id);
        }
        if (table == QLatin1String("users")) {
            // Row 5 gets "u5@x" and "625", so two users with different ids share neither value.
            all.insert(QStringLiteral("email"), QStringLiteral("u%1@x").arg(id));
            all.insert(QStringLiteral("telephone"), QStringLiteral("62%1").arg(id));
        }
        dbtest::insertRow(*d.db, table, all);
        // Reading the row back returns its full set of columns, including the filled ones. Tests
        // use this map as a complete starting point for a server row or a local edit.
        return d.row(table, idValue(table, id));
    }

    // One data row per listed table, for the tests that need no other input.
    void addTables()
    {
        QTest::addColumn<QString>("table");
        for (const Member &m : members())
            QTest::newRow(m.name) << QString::fromLatin1(m.name);
    }

private slots:
    void conflictRuleByStatusAndDate_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("localStatus");
        QTest::addColumn<QString>("localDate");
        QTest::addColumn<QString>("serverDate");
        QTest::addColumn<bool>("written");
        struct Case
        {
            const char *tag;
            const char *status;
            const char *local;
            const char *server;
            bool written;
        };
        // A local row with waiting work, in error or marked for deletion gives way only to a
        // strictly later server date. An equal date, a missing server date or an unreadable local
        // one keeps the local row. A synced row has nothing to protect and is replaced even by an
        // older server date.
        const Case cases[] = {
            {"pending, same instant", "pending", kLocalDate, kLocalDate, false},
            {"pending, one microsecond later", "pending", kLocalDate, "2024-05-01T10:00:00.123457", true},
            {"pending, earlier", "pending", kLocalDate, "2024-05-01T09:00:00", false},
            {"error, earlier", "error", kLocalDate, "2024-04-30T10:00:00", false},
            {"pending_delete, later", "pending_delete", kLocalDate, "2024-05-02T10:00:00", true},
            {"pending, local date unreadable", "pending", "pas une date", "2030-01-01T00:00:00", false},
            {"pending, no server date", "pending", kLocalDate, "", false},
            {"synced, earlier server", "synced", kLocalDate, "2020-01-01T00:00:00", true},
        };
        // Crosses the 15 tables with the 8 cases, giving 120 data rows. The tag starts with the
        // table name, so a failure shows which configuration broke the common rule.
        for (const Member &m : members())
            for (const Case &c : cases)
                QTest::addRow("%s: %s", m.name, c.tag) << QString::fromLatin1(m.name) << QString::fromLatin1(c.status)
                                                       << QString::fromLatin1(c.local) << QString::fromLatin1(c.server)
                                                       << c.written;
    }

    void conflictRuleByStatusAndDate()
    {
        QFETCH(QString, table);
        QFETCH(QString, localStatus);
        QFETCH(QString, localDate);
        QFETCH(QString, serverDate);
        QFETCH(bool, written);

        daotest::Database d;
        const SyncedTable synced(*d.owner, configOf(table));
        // The server row starts as a copy of the stored one, so it has every column the table
        // needs and differs just in the fields changed below.
        QVariantMap server = store(d, table, 5,
                                   {{QStringLiteral("sync_status"), localStatus},
                                    {QStringLiteral("updated_at"), localDate},
                                    {QStringLiteral("instance_id"), 3}});
        server.insert(QStringLiteral("sync_status"), QStringLiteral("synced"));
        // Without a server date the map carries the text "x" while the date argument of the upsert
        // is null. The case thus expects a refusal although the map's own column is not empty.
        server.insert(QStringLiteral("updated_at"), serverDate.isEmpty() ? QStringLiteral("x") : serverDate);
        server.insert(QStringLiteral("is_deleted"), 0);

        const bool result = dbtest::await(synced.upsert(idValue(table, 5), server,
                                                        serverDate.isEmpty() ? QVariant() : QVariant(serverDate),
                                                        true, true));
        // The returned flag must agree with the table. It is the telling check for the synced
        // case, where the status reads the same whether or not the write took place.
        QCOMPARE(result, written);
        const QVariantMap after = d.row(table, idValue(table, 5));
        QCOMPARE(after.value(QStringLiteral("sync_status")).toString(),
                 written ? QStringLiteral("synced") : localStatus);
        // An accepted write replaces the row of that id; a second row would mean it was added
        // beside the old one.
        QCOMPARE(dbtest::rowCount(*d.db, table), 1);
    }

    // A page written in one unit of work ends exactly as the same rows
    // written one by one: every conflict case, a new row, an id met twice
    // in the page, and a row whose write fails without taking the others.
    void pageWritesAsRowByRow_data() { addTables(); }
    void pageWritesAsRowByRow()
    {
        QFETCH(QString, table);
        struct Local
        {
            qint64 id;
            const char *status;
            const char *date;
        };
        // Each local row meets one branch of the conflict rule: row 1 has the same instant as its
        // first incoming version, 2 and 4 are older than theirs, 3 is newer, 5 is synced and 6 has
        // no readable date.
        const Local locals[] = {
            {1, "pending", kLocalDate},      {2, "pending", "2024-04-01T00:00:00"},
            {3, "error", kLocalDate},        {4, "pending_delete", "2024-04-01T00:00:00"},
            {5, "synced", "2030-01-01T00:00:00"}, {6, "pending", "pas une date"},
        };
        struct Incoming
        {
            qint64 id;
            const char *date;
            bool fails = false;
        };
        // Order matters in this page. Row 1 is first refused for an equal date, then accepted with
        // the one from June, and row 20 is created before its July version updates it. Row 7 fails
        // between valid rows, so the entries after it show that the page carries on.
        const Incoming page[] = {
            {1, "2024-05-01T10:00:00.123456"}, {2, "2024-05-01T00:00:00"}, {3, "2024-04-30T10:00:00"},
            {4, "2024-05-01T00:00:00"},        {5, "2020-01-01T00:00:00"}, {6, "2031-01-01T00:00:00"},
            {20, "2024-05-01T00:00:00"},       {7, "2024-05-01T00:00:00", true},
            {1, "2024-06-01T00:00:00"},        {20, "2024-07-01T00:00:00"},
        };
        // The same stored rows in both databases.
        daotest::Database oneByOne;
        daotest::Database paged;
        // The map read back from the first database is inserted into the second, so values filled
        // in by the helper or the schema are the same on both sides.
        for (const Local &l : locals)
            dbtest::insertRow(*paged.db, table,
                              store(oneByOne, table, l.id,
                                    {{QStringLiteral("sync_status"), QString::fromLatin1(l.status)},
                                     {QStringLiteral("updated_at"), QString::fromLatin1(l.date)},
                                     {QStringLiteral("instance_id"), 3}}));

        // The server's rows, made once before any write.
        QList<SyncedTable::Upsert> rows;
        // The incoming rows are completed from the first database before any upsert runs there.
        // Building them during the writes would let earlier results leak into later rows.
        for (const Incoming &in : page) {
            QVariantMap row = oneByOne.row(table, idValue(table, in.id));
            if (row.isEmpty()) {
                // An id that is not stored yet is inserted to obtain a full set of columns and
                // deleted at once, so the upsert still meets a missing row. Id 20 goes through
                // this twice, as it is absent again by its second entry.
                row = store(oneByOne, table, in.id, {{QStringLiteral("instance_id"), 3}});
                oneByOne.db->execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table), {idValue(table, in.id)});
            }
            row.insert(QStringLiteral("sync_status"), QStringLiteral("synced"));
            row.insert(QStringLiteral("updated_at"), QString::fromLatin1(in.date));
            row.insert(QStringLiteral("is_deleted"), 0);
            // A column the table does not have makes the SQL statement fail, which gives a write
            // error independent of the conflict rule.
            if (in.fails)
                row.insert(QStringLiteral("colonne_inconnue"), 1);
            rows.append({idValue(table, in.id), row, QString::fromLatin1(in.date)});
        }

        const SyncedTable single(*oneByOne.owner, configOf(table));
        QList<bool> expected;
        QList<bool> expectedFailures;
        // This loop sets the reference result. An exception counts as not stored and as a failure,
        // while a refused conflict counts as not stored without one, so the two lists keep these
        // outcomes apart.
        for (const SyncedTable::Upsert &row : std::as_const(rows)) {
            try {
                expected << dbtest::await(single.upsert(row.id, row.map, row.recordUpdatedAt, true, true));
                expectedFailures << false;
            } catch (const std::exception &) {
                expected << false;
                expectedFailures << true;
            }
        }

        const SyncedTable pager(*paged.owner, configOf(table));
        const auto outcomes = dbtest::await(pager.upsertPage(rows, true, true));
        QCOMPARE(outcomes.size(), rows.size());
        // Outcomes are matched by position, so the page call must return one per entry and in the
        // order given, including both entries of a repeated id.
        for (qsizetype i = 0; i < outcomes.size(); ++i) {
            QCOMPARE(outcomes.at(i).stored, expected.at(i));
            QCOMPARE(!outcomes.at(i).error.isEmpty(), expectedFailures.at(i));
        }
        // Guards against a page that proves nothing: there must be a failure, a successful write
        // and, since the failed row already accounts for one false, at least one more row that was
        // not stored.
        QVERIFY(expectedFailures.contains(true));
        QVERIFY(expected.contains(true));
        QVERIFY(expected.count(false) > 1);

        // Ordering by id makes the two results comparable row by row, and selecting all columns
        // catches a difference in any field.
        const QString all = QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table);
        QCOMPARE(paged.db->query(all), oneByOne.db->query(all));
    }

    void localEditKeepsConfirmationTime_data() { addTables(); }
    void localEditKeepsConfirmationTime()
    {
        QFETCH(QString, table);
        const SyncedTableConfig &config = configOf(table);
        daotest::Database d;
        const SyncedTable synced(*d.owner, config);
        QVariantMap edit = store(d, table, 8,
                                 {{QStringLiteral("sync_status"), QStringLiteral("synced")},
                                  {QStringLiteral("synced_at"), QStringLiteral("2024-01-01T00:00:00.000")},
                                  {QStringLiteral("instance_id"), 3}});
        // The edit arrives without a confirmation time, although the stored row has one.
        edit.insert(QStringLiteral("synced_at"), QVariant());
        edit.insert(QStringLiteral("sync_status"), QStringLiteral("pending"));
        dbtest::await(synced.upsert(idValue(table, 8), edit, QVariant(), false, false));
        const QVariantMap after = d.row(table, idValue(table, 8));
        QCOMPARE(after.value(QStringLiteral("sync_status")).toString(), QStringLiteral("pending"));
        // Tables with carrySyncedAt keep the stored time through the local edit; in the others the
        // null from the edit replaces it. Losing the time would matter to isLocalOnly, whose cases
        // below treat a row synced once as known to the server.
        QCOMPARE(after.value(QStringLiteral("synced_at")).isNull(), !config.carrySyncedAt);
    }

    void localOnly_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("syncedAt");
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<bool>("expected");
        for (const Member &m : members()) {
            const QString table = QString::fromLatin1(m.name);
            // Years are left out because this test passes integer ids to isLocalOnly, while their
            // rows are stored under text ids.
            if (textKeyed(table))
                continue;
            // The rule decides what a pending, never synced row with a positive id proves. Without
            // a uuid it counts as local, except under LocalUuidForPositiveId, which asks for a
            // uuid such as "local-7". Under NoUuid even that uuid makes the answer false.
            const LocalOnly rule = m.config().localOnly;
            QTest::addRow("%s: pending, never synced", m.name) << table << qint64(7) << "pending" << "" << "" << (rule != LocalOnly::LocalUuidForPositiveId);
            QTest::addRow("%s: pending, synced once", m.name) << table << qint64(7) << "pending" << "2024-01-01" << "" << false;
            QTest::addRow("%s: error, never synced", m.name) << table << qint64(7) << "error" << "" << "" << false;
            // Id 0 is a marker here: the test looks up an id that was not stored.
            QTest::addRow("%s: no row", m.name) << table << qint64(0) << "" << "" << "" << false;
            // A negative id is enough by itself. The empty status means that no row is stored for
            // -5, and the answer is still true.
            QTest::addRow("%s: temporary id", m.name) << table << qint64(-5) << "" << "" << "" << true;
            // The uuid cases are made just for rules that look at the uuid; StatusOnly tables are
            // skipped.
            if (rule != LocalOnly::StatusOnly) {
                QTest::addRow("%s: server uuid", m.name) << table << qint64(7) << "pending" << "" << "9f2c" << false;
                QTest::addRow("%s: local uuid", m.name) << table << qint64(7) << "pending" << "" << "local-7" << (rule != LocalOnly::NoUuid);
            }
        }
    }

    void localOnly()
    {
        QFETCH(QString, table);
        QFETCH(qint64, id);
        QFETCH(QString, status);
        QFETCH(QString, syncedAt);
        QFETCH(QString, uuid);
        QFETCH(bool, expected);
        daotest::Database d;
        const SyncedTable synced(*d.owner, configOf(table));
        if (!status.isEmpty()) {
            // An empty text in the test data stands for "never synced" and is stored as NULL, not
            // as an empty string.
            QVariantMap values{{QStringLiteral("sync_status"), status},
                               {QStringLiteral("synced_at"), syncedAt.isEmpty() ? QVariant() : QVariant(syncedAt)}};
            if (!uuid.isEmpty())
                values.insert(QStringLiteral("uuid"), uuid);
            store(d, table, id, values);
        }
        // A lookup miss must not read another row.
        store(d, table, 99, {{QStringLiteral("sync_status"), QStringLiteral("pending")}});
        // Id 0 becomes 1234, which has no row. Row 99 is pending and was not synced, so reading it
        // by mistake would give true for the tables that go by status.
        QCOMPARE(dbtest::await(synced.isLocalOnly(id == 0 ? 1234 : id)), expected);
    }

    void pendingListsNeedASignedInEstablishment_data() { addTables(); }
    void pendingListsNeedASignedInEstablishment()
    {
        QFETCH(QString, table);
        if (textKeyed(table))
            QSKIP("years list their pending rows with their own statement");
        daotest::Database d;
        const SyncedTable synced(*d.owner, configOf(table));
        // Row 1 is a change in establishment 3, row 2 the same in establishment 4, and row 3 a
        // deleted row of establishment 3. All three are pending, so establishment and deletion
        // flag alone separate them.
        store(d, table, 1, {{QStringLiteral("sync_status"), QStringLiteral("pending")}, {QStringLiteral("instance_id"), 3}});
        store(d, table, 2, {{QStringLiteral("sync_status"), QStringLiteral("pending")}, {QStringLiteral("instance_id"), 4}});
        store(d, table, 3, {{QStringLiteral("sync_status"), QStringLiteral("pending")}, {QStringLiteral("instance_id"), 3},
                            {QStringLiteral("is_deleted"), 1}});
        {
            // The destructor sets the session back to null rather than to an earlier one, so
            // sessions must not be nested. The block ends this one before the next is installed.
            daotest::SignedIn nobody(std::nullopt);
            QVERIFY(dbtest::await(synced.pendingRows(false)).isEmpty());
        }
        daotest::SignedIn user(3);
        // The argument selects by the deletion flag: false lists live rows with changes to send,
        // true lists deleted ones. A pending row thus belongs to one list and not to both.
        const auto changes = dbtest::await(synced.pendingRows(false));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().value(QStringLiteral("id")).toLongLong(), 1);
        const auto deletions = dbtest::await(synced.pendingRows(true));
        QCOMPARE(deletions.size(), 1);
        QCOMPARE(deletions.first().value(QStringLiteral("id")).toLongLong(), 3);
    }

    void reconcile_data()
    {
        QTest::addColumn<QString>("table");
        for (const char *t : {"classes", "users", "roles"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }

    void reconcile()
    {
        QFETCH(QString, table);
        daotest::Database d;
        const SyncedTable synced(*d.owner, configOf(table));
        const auto add = [&](qint64 id, const char *status, qint64 instance) {
            store(d, table, id, {{QStringLiteral("sync_status"), QString::fromLatin1(status)},
                                 {QStringLiteral("instance_id"), instance}});
        };
        // With {1} as the server's listing for establishment 3, row 2 is the one row to go: 3 and
        // 4 hold local work and 5 belongs to establishment 4.
        add(1, "synced", 3);         // listed by the server
        add(2, "synced", 3);         // gone from the server
        add(3, "pending", 3);        // local work
        add(4, "error", 3);          // local work
        add(5, "synced", 4);         // another establishment
        // A row that is absent reads as an empty map and so counts as not deleted. The integer id
        // suits the three tables of this test.
        const auto deleted = [&](qint64 id) { return d.row(table, id).value(QStringLiteral("is_deleted")).toInt() == 1; };

        // Neither an empty listing nor a missing establishment tells which rows went.
        QCOMPARE(dbtest::await(synced.markDeletedExcept({}, 3)), 0);
        QCOMPARE(dbtest::await(synced.markDeletedExcept({1}, std::nullopt)), 0);
        // Rows 2 and 5 are the synced rows that a listing taken too literally would have marked.
        QVERIFY(!deleted(2) && !deleted(5));

        // The return value is the number of rows newly marked, here just row 2.
        QCOMPARE(dbtest::await(synced.markDeletedExcept({1}, 3)), 1);
        QVERIFY(!deleted(1));
        QVERIFY(deleted(2));
        // The row is marked but stays stored, and its status remains synced because the removal
        // came from the server and is not a local change to send.
        QCOMPARE(d.row(table, 2).value(QStringLiteral("sync_status")).toString(), QStringLiteral("synced"));
        QVERIFY(!deleted(3) && !deleted(4) && !deleted(5));
    }

    void paging_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<qint64>("total");
        // This text is not a column name. The expected result is the order by nom, the same as in
        // the plain descending case, so the text must not reach the statement as a sort key.
        const char *sortCaller = "nom; DROP TABLE users";
        for (const char *t : {"classes", "groupes", "matieres"}) {
            // Page 0 is treated like page 1. With two rows per page, the three visible names give
            // Alpha and Bravo first, then Charlie.
            QTest::addRow("%s: page 0 is the first", t) << QString::fromLatin1(t) << 0 << "nom" << "asc" << "" << QStringList{"Alpha", "Bravo"} << qint64(3);
            QTest::addRow("%s: second page", t) << QString::fromLatin1(t) << 2 << "nom" << "asc" << "" << QStringList{"Charlie"} << qint64(3);
            // The total stays 3 although page 5 is empty, so a caller can still tell how many rows
            // exist.
            QTest::addRow("%s: beyond the end", t) << QString::fromLatin1(t) << 5 << "nom" << "asc" << "" << QStringList{} << qint64(3);
            QTest::addRow("%s: descending", t) << QString::fromLatin1(t) << 1 << "nom" << "DESC" << "" << QStringList{"Charlie", "Bravo"} << qint64(3);
            QTest::addRow("%s: caller text never sorts", t) << QString::fromLatin1(t) << 1 << sortCaller << "desc" << "" << QStringList{"Charlie", "Bravo"} << qint64(3);
            // The spaces around the search text are dropped, and the rest matches inside a name:
            // "rav" finds Bravo.
            QTest::addRow("%s: search", t) << QString::fromLatin1(t) << 1 << "nom" << "asc" << " rav " << QStringList{"Bravo"} << qint64(1);
            QTest::addRow("%s: blank search", t) << QString::fromLatin1(t) << 1 << "nom" << "asc" << "   " << QStringList{"Alpha", "Bravo"} << qint64(3);
            // The search ignores case: "A" matches Alpha, Bravo and Charlie, which leaves Charlie
            // for the second page.
            QTest::addRow("%s: search, last page", t) << QString::fromLatin1(t) << 2 << "nom" << "asc" << "A" << QStringList{"Charlie"} << qint64(3);
            QTest::addRow("%s: search beyond the end", t) << QString::fromLatin1(t) << 4 << "nom" << "asc" << "a" << QStringList{} << qint64(3);
            QTest::addRow("%s: search matching nothing", t) << QString::fromLatin1(t) << 1 << "nom" << "asc" << "zz" << QStringList{} << qint64(0);
        }
    }

    void paging()
    {
        QFETCH(QString, table);
        QFETCH(int, page);
        QFETCH(QString, sortField);
        QFETCH(QString, direction);
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        QFETCH(qint64, total);
        daotest::Database d;
        const SyncedTable synced(*d.owner, configOf(table));
        qint64 id = 1;
        // The names are stored out of order, so a result in insertion order or by id would not
        // pass as sorted.
        for (const char *nom : {"Bravo", "Charlie", "Alpha"})
            store(d, table, id++, {{QStringLiteral("nom"), QString::fromLatin1(nom)}, {QStringLiteral("instance_id"), 3}});
        // Aaron belongs to another establishment and Abel is deleted. Both would sort before Alpha
        // and match the search for "a", so letting either through changes the pages as well as the
        // total.
        store(d, table, id++, {{QStringLiteral("nom"), QStringLiteral("Aaron")}, {QStringLiteral("instance_id"), 4}});
        store(d, table, id++, {{QStringLiteral("nom"), QStringLiteral("Abel")}, {QStringLiteral("instance_id"), 3},
                               {QStringLiteral("is_deleted"), 1}});

        SyncedTable::PageQuery query;
        query.instanceId = 3;
        query.page = page;
        query.pageSize = 2;
        query.sortField = sortField;
        query.sortDirection = direction;
        query.search = search;
        const auto result = dbtest::await(synced.page(query));
        QStringList got;
        for (const QVariantMap &row : result.items)
            got << row.value(QStringLiteral("nom")).toString();
        QCOMPARE(got, names);
        QCOMPARE(result.total, total);
        // The page count is rounded up and is at least 1: a total of 3 gives (3 + 1) / 2 = 2, a
        // total of 1 gives 1, and a total of 0 gives 0, raised to 1.
        QCOMPARE(result.lastPage, int(qMax<qint64>(1, (total + 1) / 2)));

        // Without an establishment the query finds nothing, instead of dropping the filter and
        // counting the rows of all establishments.
        query.instanceId = std::nullopt;
        QCOMPARE(dbtest::await(synced.page(query)).total, 0);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
TAVELO_TEST(SyncedTablePatternTest)
#include "synced_table_pattern_test.moc"
