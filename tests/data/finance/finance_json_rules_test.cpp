/*
 * Checks the rules that turn JSON values into amounts, whole numbers, flags, nested containers and
 * dates. Most tests come in pairs: a slot ending in _data fills a table, and Qt Test runs the slot
 * of the same name once per row, so the column names and types must agree in both. A cell of JSON
 * text goes through val(), then through the rule, and opt() makes the result comparable, with an
 * invalid QVariant standing for no value. Rules that refuse their input are checked by the
 * FormatError they throw. No state passes from one test to another.
 */
#include "tests/support/test_registry.h"

#include "app/data/models/finance_json_rules.h"
#include "tests/data/finance/finance_test_support.h"

#include <QTest>

#include <cmath>

using namespace app::json;
using financetest::opt;
using financetest::val;

class FinanceJsonRulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Separators are told apart by the digits around them: "12,5" has one digit after the comma
    // and gives 12.5, while in "1,500" three digits follow and the comma groups thousands, giving
    // 1500.
    void amountInText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("plain") << "150000" << QVariant(150000.0);
        // Joining all the digits would give 15000000, a hundred times too much.
        QTest::newRow("two decimals are decimals") << "150000.00" << QVariant(150000.0);
        QTest::newRow("half franc kept") << "1500.50" << QVariant(1500.5);
        QTest::newRow("decimal comma") << "12,5" << QVariant(12.5);
        QTest::newRow("spaces and currency") << "150 000 GNF" << QVariant(150000.0);
        QTest::newRow("dots group thousands") << "1.500.000" << QVariant(1500000.0);
        QTest::newRow("three digits group") << "1,500" << QVariant(1500.0);
        QTest::newRow("mixed grouping and decimals") << "1.500.000,00" << QVariant(1500000.0);
        QTest::newRow("spaced with decimal comma") << "1 500,50" << QVariant(1500.5);
        // The sign is lost here, whereas wholeFrancs keeps it ("-300" gives -300), so the two
        // rules cannot be swapped where negative amounts matter.
        QTest::newRow("sign dropped") << "-5000" << QVariant(5000.0);
        QTest::newRow("no digit") << "GNF" << QVariant();
        QTest::newRow("empty") << "" << QVariant();
    }
    void amountInText()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        // The qualified name is needed: inside the class, plain amountInText would find this slot
        // and not the rule.
        QCOMPARE(opt(app::json::amountInText(text)), expected);
    }

    // Runs two readers over the same input. They differ in one row: "50 000" is no number for
    // wholeFrancs, while wholeFrancsUnspaced removes the space and gives 50000.
    void wholeFrancs_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("plain");
        QTest::addColumn<QVariant>("unspaced");
        // Empty bytes stand for a missing value, as distinct from the JSON word null in the next
        // row; both must give no amount.
        QTest::newRow("absent") << QByteArray() << QVariant() << QVariant();
        QTest::newRow("null") << QByteArray("null") << QVariant() << QVariant();
        QTest::newRow("integer") << QByteArray("25000") << QVariant(25000LL) << QVariant(25000LL);
        QTest::newRow("whole real") << QByteArray("1500.0") << QVariant(1500LL) << QVariant(1500LL);
        QTest::newRow("real rounds half up") << QByteArray("1500.5") << QVariant(1501LL) << QVariant(1501LL);
        QTest::newRow("integer text") << QByteArray("\"25000\"") << QVariant(25000LL) << QVariant(25000LL);
        QTest::newRow("decimal text") << QByteArray("\"25000.00\"") << QVariant(25000LL) << QVariant(25000LL);
        QTest::newRow("negative text") << QByteArray("\"-300\"") << QVariant(-300LL) << QVariant(-300LL);
        QTest::newRow("spaced text") << QByteArray("\"50 000\"") << QVariant() << QVariant(50000LL);
        QTest::newRow("letters") << QByteArray("\"abc\"") << QVariant() << QVariant();
        // A bare QVariant conversion would turn true into 1, so the rule has to look at the type
        // first.
        QTest::newRow("boolean") << QByteArray("true") << QVariant() << QVariant();
    }
    void wholeFrancs()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariant, plain);
        QFETCH(QVariant, unspaced);
        QCOMPARE(opt(app::json::wholeFrancs(val(json))), plain);
        QCOMPARE(opt(wholeFrancsUnspaced(val(json))), unspaced);
    }

    // There is no absent result here: null and text without digits both give 0, so the expected
    // column is a plain qint64 and a caller cannot tell a real zero from an unreadable value.
    void instalmentFrancs_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << QByteArray("100000") << qint64(100000);
        QTest::newRow("real, half away from zero") << QByteArray("99999.5") << qint64(100000);
        QTest::newRow("spaced text") << QByteArray("\"75 000\"") << qint64(75000);
        QTest::newRow("text with currency") << QByteArray("\"150 000 GNF\"") << qint64(150000);
        QTest::newRow("decimal text not glued") << QByteArray("\"150000.00\"") << qint64(150000);
        // Read as 1500.5 first, then rounded to 1501; dropping the dot would give 150050.
        QTest::newRow("half franc text") << QByteArray("\"1500.50\"") << qint64(1501);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        QTest::newRow("letters") << QByteArray("\"n/a\"") << qint64(0);
    }
    void instalmentFrancs()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, expected);
        QCOMPARE(app::json::instalmentFrancs(val(json)), expected);
    }

    // The three readers differ in what they forgive. "25 000" gives 25000 in the first two and
    // throws in the third; "1 500 000 GNF" gives 0, then 1500000, then throws.
    void amounts_data()
    {
        // Columns: the value, then unspacedAmountOr0, cleanedAmount and
        // amountStrict ("fail" when it throws).
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("unspacedOr0");
        QTest::addColumn<QVariant>("cleaned");
        QTest::addColumn<QVariant>("strict");
        // The strict column holds either a double or this text as a marker. amounts() looks at the
        // type of the cell and not at its wording.
        const QVariant fails = QStringLiteral("fail");
        // A missing value is not an error even for amountStrict, which gives 0.0.
        QTest::newRow("absent") << QByteArray() << 0.0 << QVariant() << QVariant(0.0);
        QTest::newRow("integer") << QByteArray("15000") << 15000.0 << QVariant(15000.0) << QVariant(15000.0);
        QTest::newRow("decimal text") << QByteArray("\"150000.00\"") << 150000.0 << QVariant(150000.0)
                                      << QVariant(150000.0);
        QTest::newRow("spaced text") << QByteArray("\"25 000\"") << 25000.0 << QVariant(25000.0) << fails;
        QTest::newRow("currency text") << QByteArray("\"1 500 000 GNF\"") << 0.0 << QVariant(1500000.0) << fails;
        QTest::newRow("decimal comma") << QByteArray("\"12,5\"") << 0.0 << QVariant(12.5) << fails;
        // cleanedAmount finds no number here, although amountInText reads the same text as
        // 1500000.
        QTest::newRow("dotted thousands") << QByteArray("\"1.500.000\"") << 0.0 << QVariant() << fails;
        QTest::newRow("letters") << QByteArray("\"abc\"") << 0.0 << QVariant() << fails;
        QTest::newRow("boolean") << QByteArray("true") << 0.0 << QVariant() << fails;
    }
    void amounts()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, unspacedOr0);
        QFETCH(QVariant, cleaned);
        QFETCH(QVariant, strict);
        QCOMPARE(unspacedAmountOr0(val(json)), unspacedOr0);
        QCOMPARE(opt(cleanedAmount(val(json))), cleaned);
        if (strict.typeId() == QMetaType::QString)
            QVERIFY_THROWS_EXCEPTION(FormatError, amountStrict(val(json), "montant"));
        else
            QCOMPARE(amountStrict(val(json), "montant"), strict.toDouble());
    }

    // Missing and unreadable input stay apart: null gives no value and "quinze" throws, where
    // unspacedAmountOr0 answers 0.0 both for an absent value and for "abc". Inner spaces are still
    // removed, so "15 000" is 15000.
    void unspacedAmountStrictKeepsNoneApart()
    {
        QCOMPARE(opt(unspacedAmountStrict(val("null"), "k")), QVariant());
        QCOMPARE(opt(unspacedAmountStrict(val("\"15 000\""), "k")), QVariant(15000.0));
        QVERIFY_THROWS_EXCEPTION(FormatError, unspacedAmountStrict(val("\"quinze\""), "k"));
    }

    // An invalid expected value means that the rule must throw. Absent and null throw too, so this
    // rule suits keys that have to be present.
    void integerOrFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("integer") << QByteArray("12") << QVariant(12LL);
        QTest::newRow("text") << QByteArray("\" 12 \"") << QVariant(12LL);
        QTest::newRow("absent") << QByteArray() << QVariant();
        QTest::newRow("null") << QByteArray("null") << QVariant();
        // A real is refused even when it is whole, unlike in wholeFrancs, which takes 1500.0 as
        // 1500.
        QTest::newRow("real") << QByteArray("12.0") << QVariant();
        QTest::newRow("letters") << QByteArray("\"x\"") << QVariant();
    }
    void integerOrFail()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariant, expected);
        if (expected.isValid())
            QCOMPARE(app::json::integerOrFail(val(json), "id"), expected.toLongLong());
        else
            QVERIFY_THROWS_EXCEPTION(FormatError, app::json::integerOrFail(val(json), "id"));
    }

    void flags_data()
    {
        // Columns: the value, then settingFlag (none invalid), yesNo with
        // fallback true, and isTrue.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<bool>("yesNoTrue");
        QTest::addColumn<bool>("exactlyTrue");
        QTest::newRow("absent") << QByteArray() << QVariant() << true << false;
        QTest::newRow("null") << QByteArray("null") << QVariant() << true << false;
        QTest::newRow("true") << QByteArray("true") << QVariant(true) << true << true;
        QTest::newRow("false") << QByteArray("false") << QVariant(false) << false << false;
        QTest::newRow("one") << QByteArray("1") << QVariant(true) << true << false;
        QTest::newRow("three") << QByteArray("3") << QVariant(true) << true << false;
        QTest::newRow("zero") << QByteArray("0") << QVariant(false) << false << false;
        // A real is not taken as a flag: settingFlag gives none, and yesNo gives true merely
        // because that is its fallback.
        QTest::newRow("real one") << QByteArray("1.0") << QVariant() << true << false;
        // settingFlag trims the text before comparing and yesNo does not, so the same padded text
        // is true for one and false for the other.
        QTest::newRow("padded TRUE") << QByteArray("\" TRUE \"") << QVariant(true) << false << false;
        QTest::newRow("TRUE") << QByteArray("\"TRUE\"") << QVariant(true) << true << false;
        QTest::newRow("text one") << QByteArray("\"1\"") << QVariant(true) << true << false;
        QTest::newRow("False") << QByteArray("\"False\"") << QVariant(false) << false << false;
        // Unknown text counts as false and not as missing, so yesNo does not use its fallback
        // here.
        QTest::newRow("yes") << QByteArray("\"yes\"") << QVariant(false) << false << false;
        QTest::newRow("oui") << QByteArray("\"oui\"") << QVariant(false) << false << false;
    }
    void flags()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariant, setting);
        QFETCH(bool, yesNoTrue);
        QFETCH(bool, exactlyTrue);
        QCOMPARE(opt(settingFlag(val(json))), setting);
        // Passing true makes the fallback visible: with false, the absent and null rows would look
        // the same as a plain no.
        QCOMPARE(yesNo(val(json), true), yesNoTrue);
        QCOMPARE(isTrue(val(json)), exactlyTrue);
    }

    // No conversion takes place: 1 and "true" throw, though settingFlag accepts 1 as true. Null
    // still means no value.
    void boolOrFailAcceptsOnlyBooleans()
    {
        QCOMPARE(opt(boolOrFail(val("null"), "k")), QVariant());
        QCOMPARE(opt(boolOrFail(val("true"), "k")), QVariant(true));
        QVERIFY_THROWS_EXCEPTION(FormatError, boolOrFail(val("1"), "k"));
        QVERIFY_THROWS_EXCEPTION(FormatError, boolOrFail(val("\"true\""), "k"));
    }

    // Missing input gives no value, while a container of the wrong kind throws in objectOrFail and
    // listOrFail.
    void nesting()
    {
        QVERIFY(!objectOrFail(val("null"), "k"));
        QCOMPARE(objectOrFail(val("{\"a\": 1}"), "k")->value(QStringLiteral("a")).toLongLong(), 1);
        QVERIFY_THROWS_EXCEPTION(FormatError, objectOrFail(val("[]"), "k"));
        // Text that contains JSON is not parsed a second time.
        QVERIFY_THROWS_EXCEPTION(FormatError, objectOrFail(val("\"{}\""), "k"));

        QVERIFY(!listOrFail(val(""), "k"));
        QCOMPARE(listOrFail(val("[1, 2]"), "k")->size(), 2);
        QVERIFY_THROWS_EXCEPTION(FormatError, listOrFail(val("{}"), "k"));

        // objectsOf skips elements that are not objects, so two of the four remain.
        QCOMPARE(objectsOf(val("[{\"a\": 1}, 3, \"x\", {\"b\": 2}]"))->size(), 2);
        QVERIFY(!objectsOf(val("{\"a\": 1}")));
        QCOMPARE(objectsOrFail(val("[{\"a\": 1}, {}]"), "k")->size(), 2);
        // objectsOrFail gives no value when the input is no list at all; it throws when a list
        // holds something other than an object, as the 3 in the last check.
        QVERIFY(!objectsOrFail(val("3"), "k"));
        QVERIFY_THROWS_EXCEPTION(FormatError, objectsOrFail(val("[{\"a\": 1}, 3]"), "k"));
    }

    void dateLoggedLeavesUnreadableDatesAbsent()
    {
        QVERIFY(!dateLogged(val("")));
        QVERIFY(!dateLogged(val("null")));
        // Must be registered before the call that logs. The test also fails if this message never
        // arrives, so the wording is part of what is checked.
        QTest::ignoreMessage(QtWarningMsg,
                             "Erreur de conversion de date: Invalid date format pour la valeur: hier");
        QVERIFY(!dateLogged(val("\"hier\"")));
        const auto d = dateLogged(val("\"2024-05-01T10:20:30Z\""));
        // A failed QVERIFY leaves the slot, so the next line never reads an empty result.
        QVERIFY(d);
        QCOMPARE(d->toIso(), QStringLiteral("2024-05-01T10:20:30.000Z"));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it for the
// Q_OBJECT code to be built.
TAVELO_TEST(FinanceJsonRulesTest)
#include "finance_json_rules_test.moc"
