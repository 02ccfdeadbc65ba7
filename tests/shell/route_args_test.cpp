/*
 * Pins down how loosely typed navigation arguments are read as text, number, flag, date and
 * amount. One table lists the expected reading of a name by all five getters, and the same
 * argument map and query string serve every row, so a value accepted by one getter is also shown
 * to be refused by the others. Two further tests cover nested maps and the arguments taken from a
 * live router.
 */
#include "tests/support/test_registry.h"

#include "app/core/navigation/route_args.h"
#include "app/core/navigation/router.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTest>

using app::RouteArgs;

namespace {

// A name of the fixture's arguments and what each getter reads from it.
struct ArgReading {
    // An optional without a value means the getter found nothing it could read under that name,
    // which keeps "none" apart from 0, false or an empty text.
    std::optional<QString> text;
    std::optional<qint64> integer;
    std::optional<bool> flag;
    std::optional<QDate> date;
    std::optional<qint64> francs;
};

ArgReading readArg(const RouteArgs &args, const QString &name)
{
    // The amount starts as none and is replaced below by its plain number of francs, so that it
    // can be compared like the other integers.
    ArgReading r{args.text(name), args.integer(name), args.flag(name), args.date(name), std::nullopt};
    if (const auto money = args.money(name))
        r.francs = money->francs();
    return r;
}

} // namespace

class RouteArgsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedGetters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");     // "-" for none
        QTest::addColumn<qint64>("integer");   // -1 for none
        QTest::addColumn<int>("flag");         // -1 none, 0 false, 1 true
        QTest::addColumn<QString>("date");     // ISO, empty for none
        QTest::addColumn<qint64>("francs");    // -1 for none
        // 42 is a number, a text and an amount but no flag; the "one" row below shows that 1 does
        // read as true.
        QTest::newRow("whole number") << "eleveId" << "42" << qint64(42) << -1 << "" << qint64(42);
        // The spaces are ignored for the number and the amount, yet text() returns " 7 "
        // untouched.
        QTest::newRow("number in a text") << "classeId" << " 7 " << qint64(7) << -1 << "" << qint64(7);
        QTest::newRow("zero or one") << "one" << "1" << qint64(1) << 1 << "" << qint64(1);
        QTest::newRow("boolean") << "forced" << "-" << qint64(-1) << 1 << "" << qint64(-1);
        // The word "false" is readable both as text and as a flag, whereas the real boolean of the
        // row above gives no text.
        QTest::newRow("flag text") << "archived" << "false" << qint64(-1) << 0 << "" << qint64(-1);
        QTest::newRow("date value") << "jour" << "-" << qint64(-1) << -1 << "2024-10-01" << qint64(-1);
        // The time of day is dropped: "2024-09-02T08:00:00" reads as the date 2024-09-02.
        QTest::newRow("date text") << "debut" << "2024-09-02T08:00:00" << qint64(-1) << -1 << "2024-09-02"
                                   << qint64(-1);
        // Spaces between digits and the currency are accepted for an amount only; integer()
        // refuses the same text.
        QTest::newRow("amount text") << "montant" << "150 000 GNF" << qint64(-1) << -1 << "" << qint64(150000);
        // 2.5 is not rounded or cut to 2: no getter gives a value for it, not even text().
        QTest::newRow("real with a fraction") << "ratio" << "-" << qint64(-1) << -1 << "" << qint64(-1);
        QTest::newRow("map") << "eleve" << "-" << qint64(-1) << -1 << "" << qint64(-1);
        QTest::newRow("null") << "vide" << "-" << qint64(-1) << -1 << "" << qint64(-1);
        QTest::newRow("absent") << "nothing" << "-" << qint64(-1) << -1 << "" << qint64(-1);
        QTest::newRow("from the query") << "page" << "3" << qint64(3) << -1 << "" << qint64(3);
        // "tab" is "notes" in the map and "finance" in the query, and the map's value is the one
        // returned.
        QTest::newRow("map wins over the query") << "tab" << "notes" << qint64(-1) << -1 << "" << qint64(-1);
    }
    void typedGetters()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(qint64, integer);
        QFETCH(int, flag);
        QFETCH(QString, date);
        QFETCH(qint64, francs);
        // Types matter here: 42 and 1 are stored as integers, " 7 " and "false" as texts. "vide"
        // is present with an invalid QVariant, while "nothing" is left out, and both must read as
        // none.
        const QVariantMap map{{"eleveId", 42},
                              {"classeId", " 7 "},
                              {"one", 1},
                              {"forced", true},
                              {"archived", "false"},
                              {"jour", QDate(2024, 10, 1)},
                              {"debut", "2024-09-02T08:00:00"},
                              {"montant", "150 000 GNF"},
                              {"ratio", 2.5},
                              {"eleve", QVariantMap{{"id", 1}}},
                              {"vide", QVariant()},
                              {"tab", "notes"}};
        const RouteArgs args(map, QUrlQuery(QStringLiteral("page=3&tab=finance")));
        const ArgReading r = readArg(args, name);
        QCOMPARE(r.text.value_or(QStringLiteral("-")), text);
        QCOMPARE(r.integer.value_or(-1), integer);
        // Turned into 0 or 1 before comparing, so a flag that is false (0) stays distinct from a
        // missing one (-1).
        QCOMPARE(r.flag ? int(*r.flag) : -1, flag);
        QCOMPARE(r.date ? r.date->toString(Qt::ISODate) : QString(), date);
        QCOMPARE(r.francs.value_or(-1), francs);
    }

    void mapOfARecord()
    {
        // "nom" exists but holds a text, so has() finds it while map() gives nothing.
        const RouteArgs args(QVariantMap{{"eleve", QVariantMap{{"id", 1}}}, {"nom", "Awa"}});
        QCOMPARE(args.map("eleve")->value("id").toInt(), 1);
        QVERIFY(!args.map("nom"));
        QVERIFY(args.has("nom"));
        // Arguments that are not a map (a bare id) give nothing by name.
        QVERIFY(!RouteArgs(QVariant(5)).has("id"));
    }

    void readsTheRoutersCurrentRoute()
    {
        // Declared before the router, which receives its address, so it is destroyed after the
        // router.
        QStackedWidget stack;
        std::vector<app::RouteDefinition> routes{
            {QStringLiteral("/eleve"), [] { return new QLabel(); }, nullptr, {}, {}}};
        app::Router router(&stack, std::move(routes), QStringLiteral("/eleve"), [] { return new QLabel(); });
        // A null router gives empty arguments instead of failing.
        QVERIFY(!RouteArgs::of(nullptr).has("id"));
        // The id comes from the query and "onglet" from the map, so the two checks below show that
        // both sources reach the same RouteArgs.
        router.toNamed(QStringLiteral("/eleve?id=4"), QVariantMap{{"onglet", "notes"}});
        const RouteArgs args = RouteArgs::of(&router);
        // QCOMPARE needs the same type on both sides, hence the expected value written as an
        // optional; this also makes a missing argument fail the comparison.
        QCOMPARE(args.integer("id"), std::optional<qint64>(4));
        QCOMPARE(args.text("onglet"), std::optional<QString>(QStringLiteral("notes")));
    }
};

TAVELO_TEST(RouteArgsTest)
#include "route_args_test.moc"
