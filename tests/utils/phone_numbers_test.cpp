// Phone numbers: Guinea by default, other countries by calling code.
#include "app/utils/phone_numbers.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace app;

// The slots check the country table first, then the functions that turn one typed number into its
// international form, its API form and its country, and last the tests for empty, valid and
// complete numbers. The functions take plain strings and share no state here, so the slots can run
// in any order. Guinea is the answer when a text names no other country.
class PhoneNumbersTest : public QObject
{
    Q_OBJECT

private slots:
    void countryList()
    {
        const auto gn = phoneCountryForIso(QStringLiteral("GN"));
        QVERIFY(gn);
        QCOMPARE(gn->dialCode, QStringLiteral("224"));
        QCOMPARE(gn->maxLength, 9);
        QVERIFY(phoneCountries().size() > 200);
        // Shared calling codes go to their main country.
        QCOMPARE(splitCompletePhone(QStringLiteral("+12025550123"))->iso, QStringLiteral("US"));
        // Code 7 is shared with Kazakhstan, as code 1 is with Canada and others, so the lookup
        // needs a fixed choice for each.
        QCOMPARE(splitCompletePhone(QStringLiteral("+79161234567"))->iso, QStringLiteral("RU"));
        // A blank inside the code, or a code starting with 0, gives no result at all.
        QVERIFY(!splitCompletePhone(QStringLiteral("+22 4")));
        QVERIFY(!splitCompletePhone(QStringLiteral("+0123")));
        // Empty text is different from unreadable text: a result is present, with an empty iso,
        // which is why it can be dereferenced.
        QCOMPARE(splitCompletePhone(QString())->iso, QString());
    }

    void international_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("international");
        // The API form drops the calling code for Guinean numbers only; a foreign number keeps its
        // plus and code.
        QTest::addColumn<QString>("forApi");
        QTest::addColumn<QString>("iso");
        QTest::newRow("00224") << "00224 622 12 34 56" << "+224622123456" << "622123456" << "GN";
        QTest::newRow("+224 with dashes") << "+224-622-12-34-56" << "+224622123456" << "622123456" << "GN";
        QTest::newRow("224 in brackets") << "(224) 622 123 456" << "+224622123456" << "622123456" << "GN";
        QTest::newRow("bare nine digits") << "622123456" << "+224622123456" << "622123456" << "GN";
        QTest::newRow("bare 66x") << "664123456" << "+224664123456" << "664123456" << "GN";
        // A single leading 0 is dropped before the Guinean code is added: 0622123456 becomes
        // 622123456.
        QTest::newRow("leading zero") << "0622123456" << "+224622123456" << "622123456" << "GN";
        // Without a plus, the leading digits are taken as a foreign code when the rest fits that
        // country: 33 leaves nine digits, so this is French.
        QTest::newRow("french digits") << "33612345678" << "+33612345678" << "+33612345678" << "FR";
        QTest::newRow("french with plus") << "+33 6 12 34 56 78" << "+33612345678" << "+33612345678" << "FR";
        // Here 33 leaves only four digits, too few for France, so the whole text is taken as
        // national digits and gets 224 in front.
        QTest::newRow("foreign wrong length kept") << "336123" << "+224336123" << "336123" << "GN";
        QTest::newRow("long foreign kept as typed") << "3361234567890" << "+3361234567890" << "+3361234567890" << "FR";
        QTest::newRow("no digits") << "abc" << "" << "" << "GN";
        // The plus decides how a bare 224 is read: without it the digits count as national and the
        // code is added again, with it they are the code. The API form is empty in both cases.
        QTest::newRow("code alone") << "224" << "+224224" << "" << "GN";
        QTest::newRow("plus code alone") << "+224" << "+224" << "" << "GN";
    }
    void international()
    {
        QFETCH(QString, input);
        QFETCH(QString, international);
        QFETCH(QString, forApi);
        QFETCH(QString, iso);
        QCOMPARE(toInternationalPhoneGn(input), international);
        QCOMPARE(normalizePhoneForApi(input), forApi);
        QCOMPARE(countryIsoFromPhone(input), iso);
    }

    void emptiness_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("empty");
        QTest::newRow("blank") << "  " << true;
        QTest::newRow("plus") << "+" << true;
        // A calling code with nothing after it counts as empty, whichever way it is written, as a
        // field filled only with its prefix would be.
        QTest::newRow("224") << "224" << true;
        QTest::newRow("+224") << "+224" << true;
        QTest::newRow("00224") << "00224" << true;
        QTest::newRow("letters") << "abc" << true;
        // One started number is enough to be non-empty, although it is far too short to be valid.
        QTest::newRow("number") << "+224622" << false;
        QTest::newRow("+1 alone") << "+1" << true;
    }
    void emptiness()
    {
        QFETCH(QString, input);
        QFETCH(bool, empty);
        QCOMPARE(isPhoneEffectivelyEmpty(input), empty);
    }

    void validAndComplete()
    {
        QVERIFY(isValidInternationalPhone(QStringLiteral("+224622123456")));
        QVERIFY(isCompleteInternationalPhone(QStringLiteral("+224 622 12 34 56")));
        // A Guinean fixed line has eight digits: valid, not complete.
        QVERIFY(isValidInternationalPhone(QStringLiteral("+22430241234")));
        // Complete asks for the full nine digits after 224; this number has eight.
        QVERIFY(!isCompleteInternationalPhone(QStringLiteral("+22430241234")));
        QVERIFY(!isValidInternationalPhone(QStringLiteral("+2246221")));
        QVERIFY(!isValidInternationalPhone(QStringLiteral("+")));
        // A stray letter makes the number invalid; it is not skipped.
        QVERIFY(!isValidInternationalPhone(QStringLiteral("622123456x")));
        QCOMPARE(nationalDigitsFromInternational(QStringLiteral("00224 622 12 34 56")), QStringLiteral("622123456"));
        QCOMPARE(nationalDigitsFromInternational(QStringLiteral("")), QString());
        // A blank text falls back to Guinea here, whereas splitCompletePhone answers an empty iso
        // for an empty one.
        QCOMPARE(countryIsoFromPhone(QStringLiteral("  ")), QStringLiteral("GN"));
    }
};

TAVELO_TEST(PhoneNumbersTest)
#include "phone_numbers_test.moc"
