// The five amount texts of the enrolment screens, byte for byte: the shared
// panels (U+202F groups, " GNF"), the form dialog (plain spaces, " FGN"),
// the fee edit rows (plain spaces, " GNF"), the details page (no grouping,
// " FGN", any value read) and the save question (U+202F, U+00A0 "GNF").
#include "tests/support/test_registry.h"

#include "app/modules/inscriptions/views/inscription_amount_formats.h"

#include <QTest>

#include <limits>

using namespace app;

namespace inscription_amount_formats_test {

// The expected text as UTF-8 bytes, so a space of the wrong kind fails.
QByteArray bytesOf(const QString &text)
{
    // Hex output makes a failure readable: the three kinds of space look alike when printed, but
    // here they show as 20, c2 a0 and e2 80 af. For example "1 FGN" becomes "31 20 46 47 4e".
    return text.toUtf8().toHex(' ');
}

} // namespace inscription_amount_formats_test

// Each slot with a _data twin runs once for each row of that table. The first table puts the same
// four amounts (large, fractional, zero, negative) through all five forms, so two forms differ
// only by spacing and currency. The other slots cover rounding, range and the reading of untyped
// values.
class InscriptionAmountFormatsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyFormOnTheSameAmounts_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QByteArray>("utf8");
        // The row name is built from form and amount, and %g shortens large numbers: 1500000 under
        // "panel" is listed as "panel 1.5e+06".
        const auto row = [](const char *form, double amount, const char *utf8) {
            QTest::addRow("%s %g", form, amount) << QString::fromLatin1(form) << amount << QByteArray(utf8);
        };
        // U+202F is e2 80 af, U+00A0 is c2 a0.
        row("panel", 1500000, "1\xe2\x80\xaf" "500\xe2\x80\xaf" "000 GNF");
        // The literal is cut after \xaf because a hex escape takes all the hex digits that follow,
        // so "\xaf000" would be read as one escape. The amount is rounded before it is grouped:
        // 999.6 becomes 1000 and so gets a separator.
        row("panel", 999.6, "1\xe2\x80\xaf" "000 GNF");
        row("panel", 0, "0 GNF");
        row("panel", -2500, "-2\xe2\x80\xaf" "500 GNF");
        row("form", 1500000, "1 500 000 FGN");
        row("form", 999.6, "1 000 FGN");
        row("form", 0, "0 FGN");
        row("form", -2500, "-2 500 FGN");
        row("editRow", 1500000, "1 500 000 GNF");
        row("editRow", 999.6, "1 000 GNF");
        row("editRow", 0, "0 GNF");
        row("editRow", -2500, "-2 500 GNF");
        row("details", 1500000, "1500000 FGN");
        row("details", 999.6, "1000 FGN");
        row("details", 0, "0 FGN");
        row("details", -2500, "-2500 FGN");
        // No cut is needed after \xa0, since G is not a hex digit.
        row("confirm", 1500000, "1\xe2\x80\xaf" "500\xe2\x80\xaf" "000\xc2\xa0GNF");
        row("confirm", 999.6, "1\xe2\x80\xaf" "000\xc2\xa0GNF");
        row("confirm", 0, "0\xc2\xa0GNF");
        row("confirm", -2500, "-2\xe2\x80\xaf" "500\xc2\xa0GNF");
    }
    void everyFormOnTheSameAmounts()
    {
        using namespace inscription_amount_formats_test;
        QFETCH(QString, form);
        QFETCH(double, amount);
        QFETCH(QByteArray, utf8);
        QString text;
        // A new form needs its own branch here: the last else formats whatever name is left as the
        // save question does.
        if (form == QLatin1String("panel"))
            text = InscriptionAmountFormats::panelGnf(amount);
        else if (form == QLatin1String("form"))
            text = InscriptionAmountFormats::formFgn(amount);
        else if (form == QLatin1String("editRow"))
            text = InscriptionAmountFormats::editRowGnf(amount);
        else if (form == QLatin1String("details"))
            text = InscriptionAmountFormats::detailsFgn(amount);
        else
            text = InscriptionAmountFormats::confirmDialogGnf(amount);
        QCOMPARE(bytesOf(text), bytesOf(QString::fromUtf8(utf8)));
    }

    void halvesGoAwayFromZero()
    {
        // 2.5 and 1000000.5 are exact in binary, so these are true ties. Rounding to even would
        // give 2, -2 and 1 000 000 instead.
        QCOMPARE(InscriptionAmountFormats::detailsFgn(2.5), QStringLiteral("3 FGN"));
        QCOMPARE(InscriptionAmountFormats::detailsFgn(-2.5), QStringLiteral("-3 FGN"));
        QCOMPARE(InscriptionAmountFormats::formFgn(1000000.5), QStringLiteral("1 000 001 FGN"));
        QCOMPARE(InscriptionAmountFormats::panelDigits(300000),
                 QString::fromUtf8("300\xe2\x80\xaf" "000"));
    }

    // What cannot be a franc amount writes 0 rather than garbage.
    void amountsOutOfRangeWriteZero()
    {
        QCOMPARE(InscriptionAmountFormats::formFgn(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("0 FGN"));
        QCOMPARE(InscriptionAmountFormats::detailsFgn(std::numeric_limits<double>::infinity()), QStringLiteral("0 FGN"));
        // 1e300 is finite but far beyond a 64-bit integer, so there is no amount at all. -0.4
        // below does give an amount, which rounds to zero francs.
        QVERIFY(!InscriptionAmountFormats::toMoney(1e300).has_value());
        QCOMPARE(InscriptionAmountFormats::toMoney(-0.4)->francs(), 0);
    }

    void detailsPageReadsAnyValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("absent") << QVariant() << QStringLiteral("0 FGN");
        // This variant is valid and holds a null pointer, unlike the invalid one of the row above;
        // both must read as zero.
        QTest::newRow("null") << QVariant::fromValue(nullptr) << QStringLiteral("0 FGN");
        QTest::newRow("number") << QVariant(1500000) << QStringLiteral("1500000 FGN");
        QTest::newRow("decimal text") << QVariant(QStringLiteral("75000.6")) << QStringLiteral("75001 FGN");
        QTest::newRow("blanks around") << QVariant(QStringLiteral("  2.5 ")) << QStringLiteral("3 FGN");
        // Only outer blanks are dropped. A grouped number is refused whole and not read up to its
        // space, which would give 150.
        QTest::newRow("inner space") << QVariant(QStringLiteral("150 000")) << QStringLiteral("0 FGN");
        QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << QStringLiteral("0 FGN");
        // QVariant itself would convert true to 1, so a flag has to be told apart from a number
        // first.
        QTest::newRow("flag") << QVariant(true) << QStringLiteral("0 FGN");
    }
    void detailsPageReadsAnyValue()
    {
        QFETCH(QVariant, value);
        // QTEST fetches the expected value from the "text" column by itself, hence no QFETCH for
        // it.
        QTEST(InscriptionAmountFormats::detailsFgnOf(value), "text");
    }
};

TAVELO_TEST(InscriptionAmountFormatsTest)

#include "inscription_amount_formats_test.moc"
