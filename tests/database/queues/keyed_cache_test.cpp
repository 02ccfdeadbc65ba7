/*
 * Runs the grade, ranking and finance dashboard caches against a database, together with the
 * queues of unsent grades and ranking changes. A cache entry is found by its key: writing the key
 * again must replace the row, and reading an unknown key must give an empty result. The queues
 * hand back unsent rows of the signed-in establishment, in order. Each slot builds its own session
 * and database, so no slot relies on rows left by another. DAO calls go through dbtest::await, and
 * the outcome is then checked through the DAO or straight in the table.
 */
#include "tests/database/daos/dao_test_support.h"

#include "app/database/daos/classement_resultat_dao.h"
#include "app/database/daos/finances_dashboard_dao.h"
#include "app/database/daos/no_establishment_error.h"
#include "app/database/daos/note_dao.h"
#include "app/database/sqlite/sqlite_connection.h"

#include "tests/support/test_registry.h"

#include <QTest>

using namespace app;

namespace {

// The table name is spliced into the SQL because a bound parameter cannot stand for an identifier,
// so pass fixed names here. The sort makes the result independent of write order: a key starting
// with a digit comes before "form|...", which comes before "grille|...", and the expected lists
// below are written in that order.
QStringList keysOf(app::SqliteConnection &db, const QString &table)
{
    QStringList keys;
    for (const QVariantMap &row : db.query(QStringLiteral("SELECT cache_key FROM %1 ORDER BY cache_key").arg(table)))
        keys << row.value(QStringLiteral("cache_key")).toString();
    return keys;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them one after another; a
// helper placed under that label would be run as a test too.
class KeyedCacheTest : public QObject
{
    Q_OBJECT

private slots:
    // Takes one key through a miss, a refused update, an insert, a replacement and an update of
    // the data alone.
    void gradeCacheWritesReadsAndReplaces()
    {
        daotest::SignedIn session(3);
        daotest::Database d;
        const NoteDao dao(*d.owner);
        const QString grid = QStringLiteral("grille|3|12|5|1er_trimetre|");
        QVERIFY(!dbtest::await(dao.getListCache(grid)));
        // An update of a key never written writes nothing.
        QVERIFY(!dbtest::await(dao.updateListCacheData(grid, QVariantList{1})));
        // The false result by itself would not show that no row was left behind, so the table is
        // counted as well.
        QCOMPARE(dbtest::rowCount(*d.db, QStringLiteral("notes_list_cache")), qint64(0));

        dbtest::await(dao.upsertListCache(grid, 12, QVariantMap{{"notes", QVariantList{12, 14}}}, 5, 3, 7, std::nullopt,
                                          QStringLiteral("1er_trimetre")));
        QCOMPARE(dbtest::await(dao.getListCache(grid))->toMap().value("notes").toList(), (QVariantList{12, 14}));
        // Same key, but a list instead of a map and a filter instead of none. The count of 1 that
        // follows shows the row was replaced, not added beside the first.
        dbtest::await(dao.upsertListCache(grid, 12, QVariantList{}, 5, 3, 7, QStringLiteral("SE"),
                                          QStringLiteral("1er_trimetre")));
        QCOMPARE(dbtest::rowCount(*d.db, QStringLiteral("notes_list_cache")), qint64(1));
        // An empty list is an entry, not a missing one.
        const auto empty = dbtest::await(dao.getListCache(grid));
        QVERIFY(empty);
        // The type has to be checked: toList() on a map or on a null value also gives an empty
        // list, so the next line alone would pass for the wrong content.
        QCOMPARE(empty->typeId(), int(QMetaType::QVariantList));
        QVERIFY(empty->toList().isEmpty());

        // This call receives just the key and the data. The option filter "SE" and matiere_id 7
        // read below come from the last upsert and must survive it.
        QVERIFY(dbtest::await(dao.updateListCacheData(grid, QVariantList{QVariantMap{{"note", 15}}})));
        QCOMPARE(dbtest::await(dao.getListCache(grid))->toList().size(), 1);
        const QVariantMap row = d.db->query(QStringLiteral("SELECT * FROM notes_list_cache")).first();
        QCOMPARE(row.value("option_filter").toString(), QStringLiteral("SE"));
        QCOMPARE(row.value("matiere_id").toLongLong(), qint64(7));
    }

    // Form entries are told apart by their key, so clearing them must leave the other entries of
    // the same establishment in place.
    void gradeFormCachesClearPerEstablishment()
    {
        daotest::SignedIn session(3);
        daotest::Database d;
        const NoteDao dao(*d.owner);
        const auto put = [&](const QString &key, qint64 instance) {
            dbtest::await(dao.upsertListCache(key, 12, QVariantMap{}, 5, instance, 7, std::nullopt, QString()));
        };
        // Run before each clear. The second run puts back the deleted form entry and overwrites
        // the three that stayed, so both clears start from the same four keys.
        const auto fill = [&] {
            put(QStringLiteral("form|3|12"), 3);
            put(QStringLiteral("form|4|12"), 4);
            put(QStringLiteral("grille|3|12|5|1er_trimetre|"), 3);
            put(QStringLiteral("3|12|5|7|1er_trimetre|"), 3);
        };
        fill();
        // Three of the four rows belong to establishment 3, yet just "form|3|12" may go. Deleting
        // by instance alone would also lose the two grade entries.
        dbtest::await(dao.clearFormDataCaches(3));
        QCOMPARE(keysOf(*d.db, QStringLiteral("notes_list_cache")),
                 (QStringList{"3|12|5|7|1er_trimetre|", "form|4|12", "grille|3|12|5|1er_trimetre|"}));
        fill();
        // Without an argument the form entries of both establishments go, although the session is
        // signed in to 3: the missing argument does not fall back to the session.
        dbtest::await(dao.clearFormDataCaches());
        QCOMPARE(keysOf(*d.db, QStringLiteral("notes_list_cache")),
                 (QStringList{"3|12|5|7|1er_trimetre|", "grille|3|12|5|1er_trimetre|"}));
    }

    void gradeQueueKeepsOrderAndNeedsAnEstablishment()
    {
        daotest::Database d;
        const NoteDao dao(*d.owner);
        {
            // Lives until the closing brace, so the signed-out state covers this block and the
            // session created after it starts afresh.
            daotest::SignedIn signedOut(std::nullopt);
            QVERIFY_THROWS_EXCEPTION(NoEstablishmentError,
                                     dbtest::await(dao.enqueuePending(QStringLiteral("u0"), std::nullopt,
                                                                      QStringLiteral("create"), {})));
            QCOMPARE(dbtest::rowCount(*d.db, QStringLiteral("pending_notes")), qint64(0));
            // Reading while signed out gives an empty list where writing throws.
            QVERIFY(dbtest::await(dao.getPending()).isEmpty());
        }
        daotest::SignedIn session(3);
        const QVariantMap mark{{"eleve_id", 8}, {"matiere_id", 7}, {"note", 12}};
        // No establishment is passed, so the row must take 3 from the session; the instance_id
        // check below confirms it. The next call passes 3 itself and must end up in the same
        // queue.
        const qint64 a = dbtest::await(dao.enqueuePending(QStringLiteral("u1"), std::nullopt, QStringLiteral("create"), mark));
        const qint64 b = dbtest::await(dao.enqueuePending(QStringLiteral("u2"), 3, QStringLiteral("create"), mark));
        // Filed under 4 while signed in to 3: the write is accepted, but getPending must not show
        // it.
        dbtest::await(dao.enqueuePending(QStringLiteral("u3"), 4, QStringLiteral("create"), mark));
        const auto pending = dbtest::await(dao.getPending());
        QCOMPARE(pending.size(), 2);
        QCOMPARE(pending.at(0).value("id").toLongLong(), a);
        QCOMPARE(pending.at(1).value("id").toLongLong(), b);
        QCOMPARE(pending.at(0).value("instance_id").toLongLong(), qint64(3));
        // QVariant compares numbers by value, so the ints in mark still match if the stored
        // payload reads back with another numeric type.
        QCOMPARE(pending.at(0).value("payload").toMap(), mark);

        // A row in error stays in the queue for another try, while a synced one leaves it. The 600
        // characters go past the limit on purpose: 500 are kept.
        dbtest::await(dao.markPendingError(a, QString(600, QLatin1Char('e'))));
        dbtest::await(dao.markPendingSynced(b));
        const auto retried = dbtest::await(dao.getPending());
        QCOMPARE(retried.size(), 1);
        QCOMPARE(retried.first().value("sync_error").toString().size(), 500);
    }

    // Covers both halves of the ranking DAO: the cached list with its statistics, then the queue
    // of changes.
    void rankingCacheAndQueue()
    {
        daotest::SignedIn session(3);
        daotest::Database d;
        const ClassementResultatDao dao(*d.owner);
        const QString key = QStringLiteral("3|12|5|1er_trimetre|");
        QVERIFY(!dbtest::await(dao.getListCache(key)));
        const QList<QVariantMap> rows{{{"rang", 1}, {"moyenne", 15.5}}, {{"rang", 2}, {"moyenne", 14}}};
        dbtest::await(dao.upsertListCache(key, 12, 5, 3, std::nullopt, rows, QStringLiteral("1er_trimetre"),
                                          QVariantMap{{"moyenne_classe", 12.25}}));
        // The entry comes back as one map holding the rows, the statistics and the time of
        // caching.
        auto cached = dbtest::await(dao.getListCache(key));
        QVERIFY(cached);
        QCOMPARE(cached->value("rows").toList().size(), 2);
        QCOMPARE(cached->value("rows").toList().first().toMap().value("moyenne").toDouble(), 15.5);
        QCOMPARE(cached->value("statistics").toMap().value("moyenne_classe").toDouble(), 12.25);
        QVERIFY(!cached->value("cached_at").toString().isEmpty());

        // The second write has one row and no statistics. Statistics must then read as null; the
        // earlier 12.25 staying next to the new rows would describe a list that is gone.
        dbtest::await(dao.upsertListCache(key, 12, 5, 3, std::nullopt, {rows.last()}, QStringLiteral("1er_trimetre"),
                                          std::nullopt));
        QCOMPARE(dbtest::rowCount(*d.db, QStringLiteral("classement_resultats_cache")), qint64(1));
        cached = dbtest::await(dao.getListCache(key));
        QCOMPARE(cached->value("rows").toList().size(), 1);
        QVERIFY(cached->value("statistics").isNull());

        // Nothing in the application queues ranking changes; the replay reads them.
        const auto put = [&](const char *uuid, qint64 instance, const char *status, const char *created) {
            // Writing the row by SQL lets the test choose the status and the creation time, which
            // the selection and the order below depend on.
            d.db->execute(QStringLiteral("INSERT INTO pending_classement_resultats (client_uuid, operation, target_id, "
                                         "payload_json, instance_id, sync_status, created_at) "
                                         "VALUES (?, 'update', 77, ?, ?, ?, ?)"),
                          {QString::fromLatin1(uuid), QStringLiteral("{\"body\":{\"rang\":3}}"), instance,
                           QString::fromLatin1(status), QString::fromLatin1(created)});
        };
        // Inserted before "early" but created a day later, so insertion order and creation order
        // differ. The times share one fixed-width form, so sorting them as text also sorts them by
        // date.
        put("late", 3, "error", "2024-05-02T10:00:00.000");
        put("early", 3, "pending", "2024-05-01T10:00:00.000");
        // This row and the next carry the earliest date. If the establishment or status filter let
        // one through, it would come first and break both the size and the first-row check.
        put("other", 4, "pending", "2024-04-01T10:00:00.000");
        put("done", 3, "synced", "2024-04-01T10:00:00.000");
        const auto pending = dbtest::await(dao.getPending());
        QCOMPARE(pending.size(), 2);
        QCOMPARE(pending.first().value("client_uuid").toString(), QStringLiteral("early"));
        QCOMPARE(pending.first().value("target_id").toLongLong(), qint64(77));
        QCOMPARE(pending.first().value("payload").toMap().value("body").toMap().value("rang").toInt(), 3);
    }

    // An entry is identified by establishment, preset and scope together. The writes below vary
    // one of the three at a time.
    void financeDashboardKeyedPerEstablishmentScopeAndPreset()
    {
        daotest::SignedIn session(4);
        daotest::Database d;
        const FinancesDashboardDao dao(*d.owner);
        const QString all = QStringLiteral("all");
        QVERIFY(!dbtest::await(dao.getByPreset(4, QStringLiteral("mois"), all)));

        dbtest::await(dao.upsert({{"periodeLabel", "Mai 2024"}, {"recettes", 1000}}, 4, QStringLiteral("mois"), all));
        // Same three values as the line before, so 2500 takes the place of 1000.
        dbtest::await(dao.upsert({{"periodeLabel", "Mai 2024"}, {"recettes", 2500}}, 4, QStringLiteral("mois"), all));
        dbtest::await(dao.upsert({{"recettes", 7}}, 4, QStringLiteral("mois"), QStringLiteral("c:1,2")));
        dbtest::await(dao.upsert({{"recettes", 8}}, 4, QStringLiteral("annee"), all));
        // Filed under 5 although the session is signed in to 4: the argument decides, not the
        // session.
        dbtest::await(dao.upsert({{"recettes", 9}}, 5, QStringLiteral("mois"), all));

        // Five writes, one of them a replacement, leave four rows.
        QCOMPARE(dbtest::rowCount(*d.db, QStringLiteral("finances_dashboard_cache")), qint64(4));
        QCOMPARE(dbtest::await(dao.getByPreset(4, QStringLiteral("mois"), all))->value("recettes").toInt(), 2500);
        QCOMPARE(dbtest::await(dao.getByPreset(4, QStringLiteral("mois"), QStringLiteral("c:1,2")))->value("recettes").toInt(), 7);
        QCOMPARE(dbtest::await(dao.getByPreset(5, QStringLiteral("mois"), all))->value("recettes").toInt(), 9);
        QVERIFY(!dbtest::await(dao.getByPreset(4, QStringLiteral("semaine"), all)));
        // The label was given inside the data as periodeLabel and must also be filled into its own
        // column, which is read here without going through the DAO.
        QCOMPARE(d.db->queryValue(QStringLiteral("SELECT periode_label FROM finances_dashboard_cache WHERE instance_id = 4 "
                                                 "AND preset = 'mois' AND scope_key = 'all'"))
                     .toString(),
                 QStringLiteral("Mai 2024"));

        // Removes the three rows of establishment 4, whatever their preset or scope, and leaves
        // the single row of 5.
        dbtest::await(dao.clearForInstance(4));
        QVERIFY(!dbtest::await(dao.getByPreset(4, QStringLiteral("annee"), all)));
        QVERIFY(dbtest::await(dao.getByPreset(5, QStringLiteral("mois"), all)));
        QCOMPARE(dbtest::rowCount(*d.db, QStringLiteral("finances_dashboard_cache")), qint64(1));
    }
};

// The class is defined in a .cpp file, so the moc output has to be included after it; without that
// include the meta-object code would be missing at link time.
TAVELO_TEST(KeyedCacheTest)
#include "keyed_cache_test.moc"
