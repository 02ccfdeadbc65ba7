// The lenient reading rules shared by every record.
#include "app/utils/json_reader.h"
#include "tests/data/model_test_helpers.h"
#include "tests/support/test_registry.h"

#include <QTest>

#include <limits>

using namespace app;
using namespace app::json;

namespace {
// These overloads let one table column hold either a value or nothing: an absent optional becomes
// an invalid variant, which matches an expected QVariant().
QVariant opt(const std::optional<qint64> &v)
{
    return v ? QVariant(qlonglong(*v)) : QVariant();
}
QVariant opt(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant();
}
QVariant opt(const std::optional<bool> &v)
{
    return v ? QVariant(*v) : QVariant();
}
} // namespace

// Runs each reading rule over a table of values. The rules differ mainly in what they refuse and
// in what a refusal gives: nothing, a neutral value such as 0, or a FormatError.
class JsonReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void parsedJsonKeepsIntegersApart()
    {
        const QVariantMap m = modeltest::obj(R"({"id": -173456789012345678, "big": 9007199254740993, "r": 12.5})");
        QCOMPARE(kindOf(m.value("id")), Kind::Integer);
        QCOMPARE(*integer(m.value("id")), Q_INT64_C(-173456789012345678));
        // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold; read through
        // one it would end in 2.
        QCOMPARE(*integer(m.value("big")), Q_INT64_C(9007199254740993));
        QCOMPARE(kindOf(m.value("r")), Kind::Real);
        // Written back, the id keeps every digit.
        QVERIFY(QJsonDocument(toJsonObject(m)).toJson(QJsonDocument::Compact).contains("-173456789012345678"));
    }

    void integerRule_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("integer") << QVariant(qlonglong(5)) << QVariant(qlonglong(5));
        QTest::newRow("text with blanks") << QVariant(" 42 ") << QVariant(qlonglong(42));
        QTest::newRow("signed text") << QVariant("-17") << QVariant(qlonglong(-17));
        QTest::newRow("18-digit negative text") << QVariant("-173456789012345678")
                                                << QVariant(qlonglong(Q_INT64_C(-173456789012345678)));
        QTest::newRow("smallest 64-bit") << QVariant("-9223372036854775808")
                                         << QVariant(qlonglong(std::numeric_limits<qint64>::min()));
        // 2^63 is one past the largest qint64. It must give nothing, neither wrapping to a
        // negative number nor stopping at the maximum.
        QTest::newRow("overflow") << QVariant("9223372036854775808") << QVariant();
        QTest::newRow("letters") << QVariant("12a") << QVariant();
        // A real is refused even when it is whole, just as its text "2.0" is below; wholeNumber is
        // the rule that takes both.
        QTest::newRow("real 2.0 is no integer text") << QVariant(2.0) << QVariant();
        QTest::newRow("text 2.0") << QVariant("2.0") << QVariant();
        QTest::newRow("boolean") << QVariant(true) << QVariant();
        QTest::newRow("none") << QVariant() << QVariant();
        // Qt turns a JSON null into a variant holding nullptr, which is valid, unlike the
        // QVariant() of the row above. Both must read as nothing.
        QTest::newRow("json null") << QVariant::fromValue(nullptr) << QVariant();
    }
    void integerRule()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        QCOMPARE(opt(integer(value)), expected);
    }

    // Accepts what integer() does in these rows and also reals and texts whose fraction is zero. A
    // real fraction gives nothing instead of being rounded.
    void wholeNumberRule_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("real 2.0") << QVariant(2.0) << QVariant(qlonglong(2));
        QTest::newRow("text 2.00") << QVariant("2.00") << QVariant(qlonglong(2));
        QTest::newRow("text 3") << QVariant(" 3 ") << QVariant(qlonglong(3));
        QTest::newRow("real 2.5") << QVariant(2.5) << QVariant();
        QTest::newRow("text 2.5") << QVariant("2.5") << QVariant();
        QTest::newRow("text abc") << QVariant("abc") << QVariant();
        QTest::newRow("boolean") << QVariant(true) << QVariant();
        QTest::newRow("none") << QVariant() << QVariant();
    }
    void wholeNumberRule()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        QCOMPARE(opt(wholeNumber(value)), expected);
    }

    // Reals from the back end outside the integer range never reach a cast.
    void realsToIntegersStayInRange_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QVariant>("whole");
        QTest::addColumn<int>("clamped");
        QTest::newRow("small") << 42.0 << QVariant(qlonglong(42)) << 42;
        // The two functions part here: wholeReal refuses 2.5, while clampedInt cuts it to 2.
        QTest::newRow("fraction") << 2.5 << QVariant() << 2;
        // The largest qint64 turns into exactly 2^63 as a double, so a check for "not above the
        // maximum" would let this value through to a cast that is undefined.
        QTest::newRow("2^63") << 9223372036854775808.0 << QVariant() << std::numeric_limits<int>::max();
        // -2^63 is exact as a double and still in range, so the lower bound is included while the
        // upper one is not.
        QTest::newRow("-2^63") << -9223372036854775808.0 << QVariant(std::numeric_limits<qlonglong>::min())
                               << std::numeric_limits<int>::min();
        QTest::newRow("1e300") << 1e300 << QVariant() << std::numeric_limits<int>::max();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QVariant()
                                  << std::numeric_limits<int>::max();
        // NaN is neither above nor below a bound, so clamping has no side to choose and gives 0.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << QVariant() << 0;
    }
    void realsToIntegersStayInRange()
    {
        QFETCH(double, value);
        // QTEST compares with the named column of the current row, so whole and clamped need no
        // QFETCH.
        QTEST(opt(wholeReal(value)), "whole");
        QTEST(clampedInt(value), "clamped");
    }

    // A count always comes out as a number, with 0 for whatever cannot be read.
    void countRule_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qlonglong>("expected");
        QTest::newRow("real truncated") << QVariant(12.9) << 12LL;
        QTest::newRow("negative real toward zero") << QVariant(-3.7) << -3LL;
        // The real 12.9 is cut to 12, but the text "12.9" is no integer text and gives 0.
        QTest::newRow("text with fraction") << QVariant("12.9") << 0LL;
        QTest::newRow("text with blanks") << QVariant(" 12 ") << 12LL;
        QTest::newRow("none") << QVariant() << 0LL;
        QTest::newRow("nan") << QVariant(std::numeric_limits<double>::quiet_NaN()) << 0LL;
        // Out of range gives 0 here, whereas clampedInt would stop at the largest int.
        QTest::newRow("huge real") << QVariant(1e30) << 0LL;
    }
    void countRule()
    {
        QFETCH(QVariant, value);
        QFETCH(qlonglong, expected);
        QCOMPARE(count(value), expected);
    }

    // Both rules read the same numbers; they differ on failure, where decimal gives nothing and
    // average gives 0.0.
    void decimalRules_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("decimalExpected");
        QTest::addColumn<double>("averageExpected");
        QTest::newRow("integer") << QVariant(qlonglong(3)) << QVariant(3.0) << 3.0;
        QTest::newRow("text with blanks") << QVariant(" 12.5 ") << QVariant(12.5) << 12.5;
        QTest::newRow("comma is no separator") << QVariant("12,5") << QVariant() << 0.0;
        QTest::newRow("exponent") << QVariant("1e3") << QVariant(1000.0) << 1000.0;
        // A NaN let in here would spread through every sum and average made from it, so the text
        // counts as unreadable.
        QTest::newRow("not a number") << QVariant("NaN") << QVariant() << 0.0;
        QTest::newRow("none") << QVariant() << QVariant() << 0.0;
    }
    void decimalRules()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, decimalExpected);
        QFETCH(double, averageExpected);
        QCOMPARE(opt(decimal(value)), decimalExpected);
        QCOMPARE(average(value), averageExpected);
    }

    // Each row puts one value through five flag rules. In these rows flagOne takes true and a
    // number equal to 1; flagOneOrText adds the text "1"; flagAccount takes what flagNonZero does
    // and also "Actif"; triState can answer true, false or nothing.
    void flagRules_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("one");
        QTest::addColumn<bool>("oneOrText");
        QTest::addColumn<bool>("nonZero");
        QTest::addColumn<bool>("account");
        QTest::addColumn<QVariant>("tri");
        QTest::newRow("true") << QVariant(true) << true << true << true << true << QVariant(true);
        QTest::newRow("integer 1") << QVariant(qlonglong(1)) << true << true << true << true << QVariant(true);
        // Integer 2 separates the rules: it is on for flagNonZero and flagAccount, but a plain
        // false for triState, which takes 1 alone as true.
        QTest::newRow("integer 2") << QVariant(qlonglong(2)) << false << false << true << true << QVariant(false);
        // The real 1.0 goes the other way: it equals 1 for the first two rules, while the last
        // three do not read reals as flags.
        QTest::newRow("real 1.0") << QVariant(1.0) << true << true << false << false << QVariant();
        QTest::newRow("text 1") << QVariant("1") << false << true << true << true << QVariant(true);
        // Case and the trailing blank do not matter to the last three rules; the first two know no
        // word at all.
        QTest::newRow("text TRUE ") << QVariant("TRUE ") << false << false << true << true << QVariant(true);
        QTest::newRow("text Actif") << QVariant("Actif") << false << false << false << true << QVariant();
        QTest::newRow("text yes") << QVariant("yes") << false << false << false << false << QVariant();
        // For triState "0" is a clear no, while "yes" above is unknown and gives nothing; the
        // other rules cannot tell the two apart.
        QTest::newRow("text 0") << QVariant("0") << false << false << false << false << QVariant(false);
        QTest::newRow("none") << QVariant() << false << false << false << false << QVariant();
    }
    void flagRules()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, one);
        QFETCH(bool, oneOrText);
        QFETCH(bool, nonZero);
        QFETCH(bool, account);
        QFETCH(QVariant, tri);
        QCOMPARE(flagOne(value), one);
        QCOMPARE(flagOneOrText(value), oneOrText);
        QCOMPARE(flagNonZero(value), nonZero);
        QCOMPARE(flagAccount(value), account);
        QCOMPARE(opt(triState(value)), tri);
    }

    void textForm_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << QVariant(qlonglong(10)) << "10";
        // The ".0" stays, so the text of a whole real remains distinct from that of an integer.
        QTest::newRow("whole real keeps its fraction") << QVariant(2.0) << "2.0";
        QTest::newRow("real") << QVariant(10.5) << "10.5";
        QTest::newRow("tiny real") << QVariant(0.000001) << "0.000001";
        // 0.000001 is still written out in full, but 1.5e-7 takes an exponent, without the padding
        // zero of C's "e-07". Large values carry a plus sign, as in 1e+21.
        QTest::newRow("small real") << QVariant(1.5e-7) << "1.5e-7";
        QTest::newRow("large real") << QVariant(1e21) << "1e+21";
        QTest::newRow("boolean") << QVariant(false) << "false";
        // Entries are joined by a comma and a blank, texts have no quotes, and an invalid variant
        // is written as null.
        QTest::newRow("list") << QVariant(QVariantList{qlonglong(1), "a", QVariant()}) << "[1, a, null]";
    }
    void textForm()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(json::textForm(value), expected);
    }

    // These rules throw where the lenient ones give nothing, though an absent value still passes
    // plainText without an exception.
    void strictRulesThrow()
    {
        QVERIFY_THROWS_EXCEPTION(FormatError, plainText(QVariant(qlonglong(3)), "nom"));
        QCOMPARE(plainText(QVariant(), "nom"), std::optional<QString>());
        QVERIFY_THROWS_EXCEPTION(FormatError, integerOrTextStrict(QVariant(2.5), "id"));
        // A text that is no integer gives nothing here; the exception is for a wrong kind, such as
        // the real 2.5 above.
        QCOMPARE(integerOrTextStrict(QVariant("x"), "id"), std::optional<qint64>());
        QVERIFY_THROWS_EXCEPTION(FormatError, mustBeBool(QVariant("true"), false, "isCurrent"));
        QVERIFY_THROWS_EXCEPTION(FormatError, mustBeInteger(QVariant("3"), "nombre_tranches"));
        // A whole real passes, yet the text "3" just above throws: mustBeInteger looks at the
        // kind, not only at the number.
        QCOMPARE(*mustBeInteger(QVariant(3.0), "nombre_tranches"), 3);
        // A readable value wins over the second argument, in both directions on these two lines.
        // One that cannot be read, such as "maybe", throws instead of falling back to it.
        QCOMPARE(storedFlag(QVariant(qlonglong(0)), true, "isActive"), false);
        QCOMPARE(storedFlag(QVariant(" TRUE"), false, "isActive"), true);
        QVERIFY_THROWS_EXCEPTION(FormatError, storedFlag(QVariant("maybe"), true, "isActive"));
    }

    void dateRules()
    {
        const auto d = date(QVariant("2024-05-01T10:20:30.123456Z"));
        QVERIFY(d);
        QVERIFY(d->isUtc());
        // Only the digits past the millisecond are returned: .123456 is 123 ms and 456 µs.
        QCOMPARE(d->microsecond(), 456);
        QCOMPARE(d->toIso(), QStringLiteral("2024-05-01T10:20:30.123456Z"));
        QVERIFY(!date(QVariant("pas une date")));
        QVERIFY(!dateFromText(QVariant(qlonglong(20240101))));
        QVERIFY(date(QVariant(qlonglong(20240101)))); // its text is a compact date

        const PreciseDateTime before = PreciseDateTime::now();
        const PreciseDateTime fallback = dateOrNow(QVariant("garbage"));
        // The clock was read before the call, so the fallback may be equal to it but not earlier;
        // asking for strictly later could fail within one tick.
        QVERIFY(!(fallback < before));

        const QString prefix = QStringLiteral("test: ");
        // Numbers are seconds since the epoch, fractions included: 1.5 becomes 1500 ms.
        QCOMPARE(epochAwareDate(QVariant(1.5), false, prefix)->toMillisecondsSinceEpoch(), 1500);
        // Zero is a real date, the epoch itself, and must not be taken for a missing value.
        QCOMPARE(epochAwareDate(QVariant(qlonglong(0)), false, prefix)->toMillisecondsSinceEpoch(), 0);
        QVERIFY(!epochAwareDate(QVariant("   "), false, prefix));
        QVERIFY(!epochAwareDate(QVariant("not a date"), true, prefix));
        QVERIFY(!epochAwareDate(QVariant(QVariantList{}), false, prefix));
    }

    void firstOfSkipsNulls()
    {
        const QVariantMap m = modeltest::obj(R"({"a": null, "b": "", "c": 3})");
        // Only null is skipped: "b" holds an empty text, which counts as a value and ends the
        // search before "c". Without "b" the search reaches 3.
        QCOMPARE(firstOf(m, {"a", "b", "c"}).toString(), QString());
        QCOMPARE(firstOf(m, {"a", "c"}).toLongLong(), 3);
        QVERIFY(isNone(firstOf(m, {"a", "z"})));
    }
};

TAVELO_TEST(JsonReaderTest)
#include "json_reader_test.moc"
