// Whole-franc amounts: the lenient reading of typed amounts, the grouped and
// compact texts, and sums that fail instead of wrapping.
#include "app/utils/money.h"
#include "tests/support/test_registry.h"

#include <QTest>

#include <limits>

using app::Money;

// These slots push typed strings and raw franc counts through Money and compare what comes back.
// Qt Test calls a slot ending in _data first, then runs the slot of the same base name once per
// row, so each pair shares only its column names and types. Reading and arithmetic answer
// optionals, so a failure is an empty optional and never a special amount. The slots keep no state
// between them and can run in any order.
class MoneyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        // Each row streams its values in this column order, and parse() fetches them by these
        // names and types. On unreadable rows the third value is filler: parse() compares francs
        // only when the text is readable.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<qint64>("francs");
        QTest::newRow("grouped with currency") << "150 000 GNF" << true << qint64(150000);
        QTest::newRow("plain digits") << "150000" << true << qint64(150000);
        // One dot followed by three digits groups thousands, so this is 150000 and not 150. Two
        // digits after the dot, as in "150000.00" below, make it a decimal point instead.
        QTest::newRow("dot groups thousands") << "150.000" << true << qint64(150000);
        QTest::newRow("dots group millions") << "1.500.000" << true << qint64(1500000);
        QTest::newRow("commas group") << "1,500,000" << true << qint64(1500000);
        QTest::newRow("two decimals") << "150000.00" << true << qint64(150000);
        // Decimals are rounded to the nearest franc with the half going up: 1500.50 gives 1501,
        // while 1500.49 in the next row gives 1500.
        QTest::newRow("decimal comma rounds half up") << "1 500,50" << true << qint64(1501);
        QTest::newRow("decimal below the half") << "1 500,49" << true << qint64(1500);
        // Typographic blanks must group like the ordinary one: this row mixes U+00A0 and U+202F,
        // the next uses U+2009.
        QTest::newRow("no-break spaces") << QString::fromUtf8("1\u00a0500\u202f000 GNF") << true << qint64(1500000);
        QTest::newRow("thin space") << QString::fromUtf8("75\u2009000") << true << qint64(75000);
        QTest::newRow("FG") << "2 500 FG" << true << qint64(2500);
        QTest::newRow("currency in lower case") << "500 gnf" << true << qint64(500);
        // Units are not matched without regard to case throughout: k and K both mean a thousand,
        // but "5 m" is refused further down while "M" is a million.
        QTest::newRow("compact k") << "150k" << true << qint64(150000);
        QTest::newRow("compact K spaced") << "150 K" << true << qint64(150000);
        QTest::newRow("compact M with comma") << "1,5 M" << true << qint64(1500000);
        QTest::newRow("compact M with point and currency") << "2.25 M GNF" << true << qint64(2250000);
        QTest::newRow("compact Md") << "2 Md" << true << qint64(2000000000);
        // The unit is applied before rounding: 1.2345678 × 1000 = 1234.5678, which becomes 1235.
        // Rounding the typed number first would give 1000.
        QTest::newRow("compact fraction to the franc") << "1,2345678 k" << true << qint64(1235);
        QTest::newRow("zero") << "0" << true << qint64(0);
        QTest::newRow("blanks around") << "  42  " << true << qint64(42);
        // This is 2^63 - 1, which a double cannot hold exactly, so a detour through floating point
        // would break this row or the next.
        QTest::newRow("largest") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
        QTest::newRow("beyond 64 bits") << "9223372036854775808" << false << qint64(0);
        // The typed digits fit in 64 bits here; it is the multiplication by the unit that
        // overflows, 9.3 × 10^18 against a limit of about 9.22 × 10^18.
        QTest::newRow("compact beyond 64 bits") << "9300000000 Md" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("currency alone") << "GNF" << false << qint64(0);
        QTest::newRow("letters") << "12abc" << false << qint64(0);
        // Money itself can be negative and toText() writes the sign, but typed text with a minus
        // is refused.
        QTest::newRow("minus sign") << "-500" << false << qint64(0);
        QTest::newRow("two separators in a compact amount") << "1,5.2 M" << false << qint64(0);
        QTest::newRow("unknown unit") << "5 m" << false << qint64(0);
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(qint64, francs);
        const auto money = Money::parse(text);
        QCOMPARE(money.has_value(), readable);
        // An unreadable text leaves no value, so the amount may be looked at only behind this
        // check.
        if (readable)
            QCOMPARE(money->francs(), francs);
    }

    void texts_data()
    {
        QTest::addColumn<qint64>("francs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("compact");
        QTest::newRow("zero") << qint64(0) << "0 GNF" << "0 GNF";
        QTest::newRow("below a thousand") << qint64(950) << "950 GNF" << "950 GNF";
        QTest::newRow("thousands") << qint64(150000) << "150 000 GNF" << "150 k GNF";
        QTest::newRow("a thousand and a half") << qint64(1500) << "1 500 GNF" << "1,5 k GNF";
        QTest::newRow("millions") << qint64(1500000) << "1 500 000 GNF" << "1,5 M GNF";
        // The compact text keeps one decimal, rounded half up: 1250000 is 1.25 million and shows
        // as 1,3.
        QTest::newRow("tenths half up") << qint64(1250000) << "1 250 000 GNF" << "1,3 M GNF";
        // Rounding can push an amount into the next unit: 999950 is 999.95 thousand, which rounds
        // to 1000,0 k and must therefore show as 1 M. A zero decimal is left out.
        QTest::newRow("just below a million") << qint64(999950) << "999 950 GNF" << "1 M GNF";
        QTest::newRow("billions") << qint64(2300000000) << "2 300 000 000 GNF" << "2,3 Md GNF";
        QTest::newRow("negative") << qint64(-1500000) << "-1 500 000 GNF" << "-1,5 M GNF";
        // The magnitude of this value is one more than the largest qint64, so code that negates
        // first and formats afterwards would overflow.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-9 223 372 036 854 775 808 GNF"
                                  << "-9 223 372 036,9 Md GNF";
    }
    void texts()
    {
        QFETCH(qint64, francs);
        QFETCH(QString, text);
        QFETCH(QString, compact);
        const Money money = Money::fromFrancs(francs);
        QCOMPARE(money.toText(), text);
        QCOMPARE(money.toCompactText(), compact);
    }

    void writtenTextReadsBack()
    {
        // The amounts are zero or more because parse() refuses a minus sign.
        for (const qint64 francs : {qint64(0), qint64(7), qint64(1000), qint64(150000), qint64(123456789012)}) {
            const Money money = Money::fromFrancs(francs);
            QCOMPARE(Money::parse(money.toText()), std::optional<Money>(money));
        }
        // The compact text reads back only when one decimal loses nothing, as with 1,5 M. 1250000
        // would be written 1,3 M and come back as 1300000.
        QCOMPARE(Money::parse(Money::fromFrancs(1500000).toCompactText()), std::optional<Money>(Money::fromFrancs(1500000)));
    }

    void arithmeticFailsInsteadOfWrapping()
    {
        const Money max = Money::fromFrancs(std::numeric_limits<qint64>::max());
        const Money min = Money::fromFrancs(std::numeric_limits<qint64>::min());
        QCOMPARE(Money::fromFrancs(150000).plus(Money::fromFrancs(50000)), std::optional<Money>(Money::fromFrancs(200000)));
        QCOMPARE(Money::fromFrancs(150000).minus(Money::fromFrancs(200000)), std::optional<Money>(Money::fromFrancs(-50000)));
        QCOMPARE(Money::fromFrancs(25000).times(12), std::optional<Money>(Money::fromFrancs(300000)));
        QVERIFY(!max.plus(Money::fromFrancs(1)));
        QVERIFY(!min.minus(Money::fromFrancs(1)));
        QVERIFY(!max.times(2));
        // The negated minimum is 2^63, one above the maximum, so this product overflows although
        // the factor is only -1.
        QVERIFY(!min.times(-1));
        // The final total, max - 4, would fit, but adding 1 to max already overflows on the way.
        // The sum must report that and not wrap and come back.
        QVERIFY(!Money::sum({max, Money::fromFrancs(1), Money::fromFrancs(-5)}));
        // Exact in whole francs where doubles are not: 0.1-style drift never
        // enters, and a total of many small amounts is exact.
        QList<Money> many(100000, Money::fromFrancs(333));
        QCOMPARE(Money::sum(many)->francs(), qint64(33300000));
        // An empty list has a sum; an empty optional is kept for overflow.
        QVERIFY(Money::sum({}).has_value());
        QVERIFY(Money::fromFrancs(5) < Money::fromFrancs(6));
    }
};

TAVELO_TEST(MoneyTest)
#include "money_test.moc"
