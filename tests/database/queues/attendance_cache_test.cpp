/*
 * Checks the local cache of student and teacher attendance: what is stored, how it is filtered and
 * ordered, and how a day is summed up. Records go in as nested maps through upsertMany, which
 * flattens them into table columns, and come back through query, statsSummary or a direct look at
 * the row. The roll-call and form caches are tested apart, as JSON documents kept under a key or
 * an establishment. The slots share no members: each opens its own session for establishment 3 and
 * its own database, so their order does not matter.
 */
#include "tests/database/daos/dao_test_support.h"

#include "app/database/daos/presence_eleve_dao.h"
#include "app/database/daos/presence_enseignant_dao.h"
#include "app/database/sqlite/sqlite_connection.h"

#include "tests/support/test_registry.h"

#include <QDate>
#include <QTest>

using namespace app;

namespace {

// Builds one record with the class and the student as nested maps. The id is a QVariant so that a
// test can pass text, a fraction or a double. Every record has student 500, so tests tell records
// apart by their own id.
QVariantMap presence(QVariant id, const QString &type, const QString &date, qint64 classeId, const QString &prenom,
                     const QString &nom, qint64 instanceId = 3)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("type_presence"), type},
            {QStringLiteral("date"), date},
            {QStringLiteral("instance_id"), instanceId},
            {QStringLiteral("classe"), QVariantMap{{QStringLiteral("id"), classeId}, {QStringLiteral("nom"), QStringLiteral("6e")}}},
            {QStringLiteral("eleve"), QVariantMap{{QStringLiteral("id"), 500}, {QStringLiteral("nom"), nom},
                                                  {QStringLiteral("prenom"), prenom}}}};
}

// Keeps the order of the records, so comparing the result checks the sorting as well as the
// content.
QStringList idsOf(const QList<QVariantMap> &records)
{
    QStringList ids;
    for (const QVariantMap &r : records)
        ids << r.value(QStringLiteral("id")).toString();
    return ids;
}

// The data rows hold plain ints, so a negative number stands for a filter that is not set. Zero
// would still be passed on as an id.
std::optional<qint64> optionalId(int value)
{
    return value < 0 ? std::nullopt : std::optional<qint64>(value);
}

// Only a null string means no filter. An empty string that is not null is passed on as a value,
// which is why the test is isNull and not isEmpty.
std::optional<QString> optionalText(const QString &value)
{
    return value.isNull() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

class AttendanceCacheTest : public QObject
{
    Q_OBJECT

private slots:
    // Six records go in and three rows come out. The record without id, the text "12.5" and the
    // double 12.0 are skipped without stopping the rest, while the text "4" is taken as the whole
    // number 4.
    void upsertManyStoresOnlyWholeIds()
    {
        daotest::SignedIn session(3);
        daotest::Database d;
        const PresenceEleveDao dao(*d.owner);
        const QString day = QStringLiteral("2024-05-02");
        QVariantMap noId = presence(1, QStringLiteral("present"), day, 10, QStringLiteral("A"), QStringLiteral("B"));
        noId.remove(QStringLiteral("id"));
        QVariantMap deleted = presence(5, QStringLiteral("absent"), day, 10, QStringLiteral("C"), QStringLiteral("D"));
        deleted.insert(QStringLiteral("is_deleted"), true);
        QVariantMap deletedAsText = presence(6, QStringLiteral("present"), day, 10, QStringLiteral("E"), QStringLiteral("F"));
        // Only a real boolean marks a record deleted. The text "1" does not, so record 6 is stored
        // with is_deleted 0 and stays visible.
        deletedAsText.insert(QStringLiteral("is_deleted"), QStringLiteral("1"));
        dbtest::await(dao.upsertMany({noId,
                                      presence(QStringLiteral("12.5"), QStringLiteral("present"), day, 10, {}, {}),
                                      presence(12.0, QStringLiteral("present"), day, 10, {}, {}),
                                      presence(QStringLiteral("4"), QStringLiteral("present"), day, 10,
                                               QStringLiteral("Awa"), QStringLiteral("Diallo")),
                                      deleted, deletedAsText}));

        // The rows are 4, 5 and 6. Record 5 is stored although it is deleted.
        QCOMPARE(dbtest::rowCount(*d.db, QStringLiteral("presence_eleves")), qint64(3));
        const QVariantMap row = d.row(QStringLiteral("presence_eleves"), 4);
        QCOMPARE(row.value("eleve_id").toLongLong(), qint64(500));
        QCOMPARE(row.value("classe_id").toLongLong(), qint64(10));
        // The search column holds first name then name, in lower case, so a search term has to be
        // lowered in the same way to match.
        QCOMPARE(row.value("eleve_search").toString(), QStringLiteral("awa diallo"));
        QCOMPARE(d.row(QStringLiteral("presence_eleves"), 6).value("is_deleted").toInt(), 0);

        AttendanceRecordTable::Filter all;
        all.instanceId = 3;
        // Row 5 is in the table but marked deleted, so both the list and the day's total leave it
        // out: two records, not three.
        QCOMPARE(idsOf(dbtest::await(dao.query(all))), (QStringList{"4", "6"}));
        QCOMPARE(dbtest::await(dao.statsSummary(std::nullopt, std::nullopt, day, 3)).value("total").toInt(), 2);

        // Written again, a record replaces its row whole.
        dbtest::await(dao.upsertMany({presence(4, QStringLiteral("absent"), day, 11, QStringLiteral("Awa"),
                                               QStringLiteral("Diallo"))}));
        // Still three rows: the second write of id 4 replaced the first and did not add to it.
        QCOMPARE(dbtest::rowCount(*d.db, QStringLiteral("presence_eleves")), qint64(3));
        QCOMPARE(d.row(QStringLiteral("presence_eleves"), 4).value("type_presence").toString(), QStringLiteral("absent"));
    }

    // Each row sets one or two filters over the four records seeded in queryFilters. In the int
    // columns -1 means not set, and in the text columns a null string does. The expected ids are
    // in order, so each row checks the sorting too.
    void queryFilters_data()
    {
        QTest::addColumn<int>("instanceId");
        QTest::addColumn<int>("classeId");
        QTest::addColumn<QString>("allowed"); // null: no restriction
        QTest::addColumn<int>("groupeId");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        const QString none;
        // Records 1 and 2 are of 2 May and come before record 3 of 1 May. Within a day the first
        // name decides, so Awa comes before Moussa.
        QTest::newRow("establishment, newest day first") << 3 << -1 << none << -1 << none << none << none
                                                         << QStringList{"1", "2", "3"};
        // With no establishment set, record 4 of establishment 4 joins in. The order is Awa,
        // Ibrahima, Moussa, which gives 1, 4, 2.
        QTest::newRow("every establishment, by first name") << -1 << -1 << none << -1 << "2024-05-02" << none << none
                                                            << QStringList{"1", "4", "2"};
        // Record 4 is also in class 10 but belongs to establishment 4, so the filters must all
        // hold at once.
        QTest::newRow("class") << 3 << 10 << none << -1 << none << none << none << QStringList{"1", "3"};
        QTest::newRow("allowed classes") << 3 << -1 << "11" << -1 << none << none << none << QStringList{"2"};
        // An empty list of allowed classes lets nothing through, even when a class is named.
        // statsSummary differs: there the named class wins over an empty list.
        QTest::newRow("no allowed class beats the class") << 3 << 10 << "" << -1 << none << none << none << QStringList{};
        QTest::newRow("group") << 3 << -1 << none << 100 << none << none << none << QStringList{"1"};
        QTest::newRow("day") << 3 << -1 << none << -1 << "2024-05-01" << none << none << QStringList{"3"};
        QTest::newRow("kind") << 3 << -1 << none << -1 << none << "absent" << none << QStringList{"2"};
        // The term is trimmed and lowered before matching. Record 4 is a Diallo too, but
        // establishment 3 shuts it out.
        QTest::newRow("search trimmed, any case") << 3 << -1 << none << -1 << none << none << " DIAllo "
                                                  << QStringList{"1", "3"};
        // Only the class filter is left to work here, so the answer is record 2, the one in class
        // 11.
        QTest::newRow("blank search ignored") << 3 << 11 << none << -1 << none << none << "  " << QStringList{"2"};
    }
    void queryFilters()
    {
        QFETCH(int, instanceId);
        QFETCH(int, classeId);
        QFETCH(QString, allowed);
        QFETCH(int, groupeId);
        QFETCH(QString, date);
        QFETCH(QString, type);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);

        daotest::SignedIn session(3);
        daotest::Database d;
        const PresenceEleveDao dao(*d.owner);
        QVariantMap first = presence(1, QStringLiteral("present"), QStringLiteral("2024-05-02"), 10,
                                     QStringLiteral("Awa"), QStringLiteral("Diallo"));
        // The group is a plain field at the top of the record, unlike the class and the student.
        // Only this record has one, so the group filter can find nothing else.
        first.insert(QStringLiteral("groupe_id"), 100);
        dbtest::await(dao.upsertMany(
            {first,
             presence(2, QStringLiteral("absent"), QStringLiteral("2024-05-02"), 11, QStringLiteral("Moussa"),
                      QStringLiteral("Camara")),
             presence(3, QStringLiteral("present"), QStringLiteral("2024-05-01"), 10, QStringLiteral("Fanta"),
                      QStringLiteral("Diallo")),
             presence(4, QStringLiteral("present"), QStringLiteral("2024-05-02"), 10, QStringLiteral("Ibrahima"),
                      QStringLiteral("Diallo"), 4)}));

        AttendanceRecordTable::Filter filter;
        filter.instanceId = optionalId(instanceId);
        filter.classeId = optionalId(classeId);
        filter.groupeId = optionalId(groupeId);
        filter.date = optionalText(date);
        filter.typePresence = optionalText(type);
        filter.search = optionalText(search);
        // A null text leaves the filter unset, while a text without any part sets it to an empty
        // list. SkipEmptyParts matters: without it an empty part would be read as class 0 and the
        // list would not be empty.
        if (!allowed.isNull()) {
            QList<qint64> ids;
            for (const QString &part : allowed.split(QLatin1Char(','), Qt::SkipEmptyParts))
                ids << part.toLongLong();
            filter.allowedClasseIds = ids;
        }
        QCOMPARE(idsOf(dbtest::await(dao.query(filter))), expected);
    }

    // Seven records belong to the day, class and establishment asked for, three present and four
    // absent. Records 8, 9 and 10 each miss on one point: the day, the class or the establishment.
    void statsSummaryCountsTheDay()
    {
        daotest::SignedIn session(3);
        daotest::Database d;
        const PresenceEleveDao dao(*d.owner);
        QList<QVariantMap> records;
        for (int i = 1; i <= 7; ++i) {
            // Odd records carry a bare date and even ones a date with a time. All seven must
            // count, so the summary has to compare the day alone.
            const QString date = i % 2 ? QStringLiteral("2024-05-02") : QStringLiteral("2024-05-02T09:00:00");
            records << presence(i, i <= 3 ? QStringLiteral("present") : QStringLiteral("absent"), date, 10, {}, {});
        }
        records << presence(8, QStringLiteral("present"), QStringLiteral("2024-05-03"), 10, {}, {})
                << presence(9, QStringLiteral("present"), QStringLiteral("2024-05-02"), 11, {}, {})
                << presence(10, QStringLiteral("present"), QStringLiteral("2024-05-02"), 10, {}, {}, 4);
        dbtest::await(dao.upsertMany(records));
        const QString day = QStringLiteral("2024-05-02");

        const QVariantMap summary = dbtest::await(dao.statsSummary(10, std::nullopt, day, 3));
        QCOMPARE(summary.value("total").toInt(), 7);
        QCOMPARE(summary.value("presents").toInt(), 3);
        QCOMPARE(summary.value("absents").toInt(), 4);
        // Rates are percentages rounded to one decimal: 3 of 7 is 42.857, so 42.9, and 4 of 7 is
        // 57.14, so 57.1.
        QCOMPARE(summary.value("taux_presence").toDouble(), 42.9);
        QCOMPARE(summary.value("taux_absence").toDouble(), 57.1);

        // The seven records of class 10 and record 9 of class 11 make eight.
        QCOMPARE(dbtest::await(dao.statsSummary(std::nullopt, QList<qint64>{10, 11}, day, 3)).value("total").toInt(), 8);
        // An empty class list means no class at all, unless a class is named.
        const QVariantMap none = dbtest::await(dao.statsSummary(std::nullopt, QList<qint64>{}, day, 3));
        QCOMPARE(none.value("total").toInt(), 0);
        // With no record there is nothing to divide by, so the rate is null. A zero would read as
        // everybody absent.
        QVERIFY(none.value("taux_presence").isNull());
        QCOMPARE(dbtest::await(dao.statsSummary(11, QList<qint64>{}, day, 3)).value("total").toInt(), 1);

        const QVariantMap empty = dbtest::await(dao.statsSummary(10, std::nullopt, QStringLiteral("2024-06-01"), 3));
        QCOMPARE(empty.value("total").toInt(), 0);
        QVERIFY(empty.value("taux_presence").isNull());
        QVERIFY(empty.value("taux_absence").isNull());
    }

    // Covers two caches that hold whole JSON documents: one found by a key built from the roll
    // call's details, the other by establishment. In both, a missing entry gives an empty
    // optional, which a caller must test before reading it.
    void rollCallAndFormCaches()
    {
        daotest::SignedIn session(3);
        daotest::Database d;
        const PresenceEleveDao dao(*d.owner);
        // The key lists its parts in its own order, not in that of the arguments: the date comes
        // second here but fourth in the key. upsertPointerCache has yet another order, with a 3
        // between the 4 and the 7, and these being plain numbers, a swap would compile.
        const QString key = PresenceEleveDao::pointerCacheKey(12, QStringLiteral("2024-05-02"), 4, 7,
                                                              QStringLiteral("SE"));
        QCOMPARE(key, QStringLiteral("c=12|g=4|m=7|d=2024-05-02|o=SE"));
        QVERIFY(!dbtest::await(dao.getPointerCache(key)));

        dbtest::await(dao.upsertPointerCache(key, 12, {{"eleves", QVariantList{1, 2}}}, QStringLiteral("2024-05-02"), 4,
                                             3, 7, QStringLiteral("SE")));
        dbtest::await(dao.upsertPointerCache(key, 12, {{"eleves", QVariantList{3}}}, QStringLiteral("2024-05-02"), 4, 3,
                                             7, QStringLiteral("SE")));
        // Both writes used the same key, so there is one row and it holds the second list. The
        // lists are not merged.
        QCOMPARE(dbtest::rowCount(*d.db, QStringLiteral("presence_eleve_pointer_cache")), qint64(1));
        const auto cached = dbtest::await(dao.getPointerCache(key));
        QVERIFY(cached);
        QCOMPARE(cached->value("eleves").toList(), (QVariantList{3}));

        // Per establishment; the last write wins.
        dbtest::await(dao.upsertFormDataCache({{"classes", QVariantList{10}}}, 3));
        dbtest::await(dao.upsertFormDataCache({{"classes", QVariantList{11}}}, 3));
        dbtest::await(dao.upsertFormDataCache({{"classes", QVariantList{20}}}, 4));
        // Establishment 3 gives back its own second write, and the later write for establishment 4
        // has not touched it.
        QCOMPARE(dbtest::await(dao.getFormDataCache(3))->value("classes").toList(), (QVariantList{11}));
        QCOMPARE(dbtest::await(dao.getFormDataCache(4))->value("classes").toList(), (QVariantList{20}));
        QVERIFY(!dbtest::await(dao.getFormDataCache(5)));

        // A document that is not an object reads as no entry.
        d.db->execute(QStringLiteral("UPDATE presence_eleve_form_cache SET data_json = '[1]' WHERE instance_id = 4"));
        QVERIFY(!dbtest::await(dao.getFormDataCache(4)));
    }

    // Does for teachers what the tests above do for students: flattening, the cap on a list, the
    // search and the day's rate.
    void teacherStore()
    {
        daotest::SignedIn session(3);
        daotest::Database d;
        const PresenceEnseignantDao dao(*d.owner);
        QList<QVariantMap> records;
        // 501 records, one more than a query returns, each a day later than the one before: record
        // 1 is of 2 January 2024 and record 501 of 16 May 2025. Only record 2 has the first name
        // Abcdou.
        for (int i = 1; i <= 501; ++i) {
            records << QVariantMap{
                {"id", i},
                {"type_presence", "present"},
                {"date", QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate)},
                {"instance_id", 3},
                {"enseignant", QVariantMap{{"id", 900 + i}, {"nom", "Keita"}, {"prenom", i == 2 ? "Abcdou" : "Sekou"}}}};
        }
        dbtest::await(dao.upsertMany(records));
        // The teacher's id comes from the nested map, 900 + 2 for record 2, and is stored under a
        // column name of its own.
        QCOMPARE(d.row(QStringLiteral("presence_enseignants"), 2).value("enseignant_utilisateur_id").toLongLong(),
                 qint64(902));

        // The arguments are told apart by position alone: the fourth is the establishment and the
        // sixth the search text. The result is cut at 500 after sorting by newest day, so it
        // starts with record 501.
        const auto capped = dbtest::await(
            dao.query(std::nullopt, std::nullopt, std::nullopt, 3, std::nullopt, std::nullopt, std::nullopt));
        QCOMPARE(capped.size(), 500);
        QCOMPARE(capped.first().value("id").toInt(), 501);
        QVERIFY(!idsOf(capped).contains(QStringLiteral("1"))); // the oldest day falls off

        // The spaces are trimmed and the case is ignored, so the term matches the start of Abcdou
        // and nothing else.
        const auto found = dbtest::await(dao.query(std::nullopt, std::nullopt, std::nullopt, 3, std::nullopt,
                                                   QStringLiteral(" AbC "), std::nullopt));
        QCOMPARE(idsOf(found), QStringList{"2"});

        // Two days after 1 January is the date of record 2 alone. It is present, so one of one
        // gives 100.0.
        const QString day = QDate(2024, 1, 1).addDays(2).toString(Qt::ISODate);
        QCOMPARE(dbtest::await(dao.statsSummary(std::nullopt, std::nullopt, day, 3)).value("taux_presence").toDouble(),
                 100.0);
        // A day without records gives a null rate here as well, not zero.
        QVERIFY(dbtest::await(dao.statsSummary(std::nullopt, std::nullopt, QStringLiteral("2030-01-01"), 3))
                    .value("taux_presence")
                    .isNull());
    }
};

// The class and its Q_OBJECT macro are in a .cpp, so the moc output has to be included below,
// after the class definition.
TAVELO_TEST(AttendanceCacheTest)
#include "attendance_cache_test.moc"
