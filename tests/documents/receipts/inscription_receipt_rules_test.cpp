/*
 * Pins down the rules of printed registration receipts: how amounts, dates and references are
 * written, how an advance is split into lines, what the verification token holds, and how header
 * and detail tables are chosen. The first groups of tests call the receipt service directly with
 * literal values. The later ones fill a branding or an input object and look at the header or
 * receipt copy built from it, so they also cover how the single rules combine. Expected labels and
 * file names are compared character by character, so a wording change in the receipt code has to
 * be repeated here. The tests share helpers but no state, so each one can run alone.
 */
#include "tests/support/test_registry.h"

#include "app/documents/receipts/inscription_receipt_service.h"
#include "app/documents/receipts/receipt_copy.h"
#include "app/documents/receipts/receipt_header.h"
#include "app/documents/receipts/receipt_header_painter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using app::InscriptionReceiptInputs;
using app::InscriptionReceiptService;
using app::ReceiptCopy;
using app::ReceiptDetailLine;
using app::ReceiptHeader;
using app::ReceiptQrValues;

using ReceiptLines = QList<ReceiptDetailLine>;
using ReceiptAmountMap = QMap<QString, double>;
using ReceiptOptionalSlices = std::optional<QList<double>>;
using ReceiptOptionalCount = std::optional<int>;
using ReceiptOptionalText = std::optional<QString>;
using ReceiptOptionalId = std::optional<qint64>;
// The aliases are needed because the preprocessor splits macro arguments at commas: QMap<QString,
// double> written directly would count as two arguments. The declarations let QtTest keep these
// types in its data tables, and they have to stand outside any namespace, ahead of the first
// addColumn that uses them.
Q_DECLARE_METATYPE(ReceiptLines)
Q_DECLARE_METATYPE(ReceiptAmountMap)
Q_DECLARE_METATYPE(ReceiptOptionalSlices)
Q_DECLARE_METATYPE(ReceiptOptionalCount)
Q_DECLARE_METATYPE(ReceiptOptionalText)
Q_DECLARE_METATYPE(ReceiptOptionalId)

namespace {

// "label=amount" per line, for readable comparisons.
QStringList receiptRulesLineTexts(const ReceiptLines &lines)
{
    // Amounts are written with one decimal, so 33333.33 would show as 33333.3 and fail against
    // 33333.0, while a difference below 0.05 can disappear. Order counts too, since the lists are
    // compared element by element.
    QStringList out;
    for (const ReceiptDetailLine &line : lines)
        out << line.label + QLatin1Char('=') + QString::number(line.amount, 'f', 1);
    return out;
}

// The JSON text a verification token carries.
QByteArray receiptRulesTokenJson(const QString &token)
{
    // With the abort flag a foreign character makes the decoding fail; without it Qt would skip
    // the character and could still return plausible JSON. A failure becomes an empty array, which
    // the callers' comparisons then reject. Missing "=" padding is accepted.
    const auto decoded = QByteArray::fromBase64Encoding(
        token.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

// Common starting point with only identity, class, date and school name filled in. Amounts,
// discount, detail lines, receipt number and payment id are left as constructed, so each test sets
// just the values its expectation depends on.
InscriptionReceiptInputs receiptRulesInputs()
{
    InscriptionReceiptInputs in;
    in.nom = QStringLiteral("Diallo");
    in.prenom = QStringLiteral("Fatoumata");
    in.matricule = QStringLiteral("ELV-0042");
    in.classeNom = QStringLiteral("7e année");
    in.groupeNom = QStringLiteral("A");
    in.date = QStringLiteral("2024-09-05");
    in.branding.ecoleNom = QStringLiteral("Groupe scolaire Horizon");
    return in;
}

} // namespace

// QtTest finds the private slots through the meta-object. A slot named like a test plus "_data"
// runs first and fills a table, then the test runs once per row, so both names have to change
// together.
class InscriptionReceiptRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gnfAmounts_data()
    {
        // The type given here has to be the one streamed into each row and the one named in
        // QFETCH. The match is checked only at run time, which is why zero is written 0.0: a plain
        // 0 would be an int and stop the test.
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0");
        QTest::newRow("999") << 999.0 << QStringLiteral("999");
        QTest::newRow("one thousand") << 1000.0 << QStringLiteral("1 000");
        // Rounding comes before grouping: 1234567.6 becomes 1234568 and is then cut into groups of
        // three from the right.
        QTest::newRow("rounded up") << 1234567.6 << QStringLiteral("1 234 568");
        // Halves separate the rounding modes: rounding to even would give 2 here, and rounding
        // upwards would turn the -2.5 further down into -2 rather than -3.
        QTest::newRow("half away from zero") << 2.5 << QStringLiteral("3");
        QTest::newRow("negative") << -1500.0 << QStringLiteral("-1 500");
        QTest::newRow("negative half") << -2.5 << QStringLiteral("-3");
        QTest::newRow("millions") << 15000000.0 << QStringLiteral("15 000 000");
        // NaN has no digits to group, so the rule prints it as a plain zero.
        QTest::newRow("not a number") << std::nan("") << QStringLiteral("0");
    }
    void gnfAmounts()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(InscriptionReceiptService::formatGnf(amount), expected);
    }

    // The printed date and the date of the verification code.
    void dates_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("qr");
        // QtTest stores a plain string literal as a QString, so these rows still match the QString
        // columns.
        QTest::newRow("iso date") << "2024-09-05" << "05/09/2024" << "2024-09-05";
        QTest::newRow("iso date-time") << "2024-09-05T14:00:00" << "05/09/2024" << "2024-09-05";
        // Neither the time nor the UTC mark moves the day: only the calendar date in the text
        // counts.
        QTest::newRow("iso with microseconds, utc") << "2024-09-05T14:00:00.000000Z" << "05/09/2024" << "2024-09-05";
        QTest::newRow("spaces around") << "  2024-09-05 " << "05/09/2024" << "2024-09-05";
        QTest::newRow("day/month/year") << "05/09/2024" << "05/09/2024" << "2024-09-05";
        // A slash date is printed as typed, without added zeros, while the code's date is rebuilt
        // as year-month-day with padded parts: 5/9/2024 gives 2024-09-05.
        QTest::newRow("short day/month/year") << "5/9/2024" << "5/9/2024" << "2024-09-05";
        QTest::newRow("year first with slashes") << "2024/9/5" << "05/09/2024" << "0005-09-2024";
        // Text that cannot be read as a date passes through both functions unchanged, so the
        // receipt still shows what was entered. The same holds for a slash date with letters in
        // it.
        QTest::newRow("not a date") << "hier" << "hier" << "hier";
        QTest::newRow("letters in a slash date") << "05/sept/2024" << "05/sept/2024" << "05/sept/2024";
    }
    void dates()
    {
        QFETCH(QString, input);
        QFETCH(QString, printed);
        QFETCH(QString, qr);
        QCOMPARE(InscriptionReceiptService::formatReceiptDate(input), printed);
        QCOMPARE(InscriptionReceiptService::qrDateYmd(input), qr);
    }

    void references_data()
    {
        QTest::addColumn<ReceiptOptionalText>("numero");
        QTest::addColumn<ReceiptOptionalId>("paiementId");
        QTest::addColumn<ReceiptOptionalText>("expected");
        // Named empty optionals are streamed instead of std::nullopt, whose own type would not
        // match the column.
        const ReceiptOptionalText none;
        const ReceiptOptionalId noId;
        QTest::newRow("provisional number kept") << ReceiptOptionalText(QStringLiteral("PI-7F3A2C")) << noId
                                                 << ReceiptOptionalText(QStringLiteral("PI-7F3A2C"));
        // A usable number wins over the payment id: the spaces are trimmed and the 3 is ignored.
        QTest::newRow("offline number kept") << ReceiptOptionalText(QStringLiteral(" OFF-20240905-1 ")) << ReceiptOptionalId(3)
                                             << ReceiptOptionalText(QStringLiteral("OFF-20240905-1"));
        // A number that is really the address of a stored file is not printed. The digits after
        // "recu_paiement_" are taken from it and put behind "SC-".
        QTest::newRow("stored file url")
            << ReceiptOptionalText(QStringLiteral("https://api.ecole.gn/storage/recus/recu_paiement_77.pdf")) << noId
            << ReceiptOptionalText(QStringLiteral("SC-77"));
        // The digits are copied as text and not read as a number, so the leading zero of 0912
        // survives.
        QTest::newRow("stored file, letter case ignored")
            << ReceiptOptionalText(QStringLiteral("RECU_PAIEMENT_0912")) << noId << ReceiptOptionalText(QStringLiteral("SC-0912"));
        // The path holds two runs of digits, 2024 and 123456. The last one is used, and it also
        // goes before the payment id 9.
        QTest::newRow("stored path, last run of digits")
            << ReceiptOptionalText(QStringLiteral("/storage/recus/2024/facture_123456.pdf")) << ReceiptOptionalId(9)
            << ReceiptOptionalText(QStringLiteral("SC-123456"));
        // The 12 in "r12" is too short to serve as a reference, so the payment id 5 takes over.
        // Backslashes mark a path just as slashes do.
        QTest::newRow("windows path, short digits, payment id")
            << ReceiptOptionalText(QStringLiteral("C:\\storage\\recus\\r12.pdf")) << ReceiptOptionalId(5)
            << ReceiptOptionalText(QStringLiteral("SC-5"));
        // With no digits in the path and no payment id there is nothing to build from, and the
        // result is an absent value rather than an empty string.
        QTest::newRow("stored file without digits nor id")
            << ReceiptOptionalText(QStringLiteral("https://x.gn/a.pdf")) << noId << none;
        QTest::newRow("empty, payment id") << ReceiptOptionalText(QStringLiteral("  ")) << ReceiptOptionalId(12)
                                           << ReceiptOptionalText(QStringLiteral("SC-12"));
        QTest::newRow("absent, no payment id") << none << noId << none;
        // The length limit includes 48: that text is kept whole. At 49 the number is dropped, not
        // shortened, and the payment id is used if there is one.
        QTest::newRow("48 characters kept") << ReceiptOptionalText(QString(48, QLatin1Char('R'))) << ReceiptOptionalId(12)
                                            << ReceiptOptionalText(QString(48, QLatin1Char('R')));
        QTest::newRow("49 characters, payment id") << ReceiptOptionalText(QString(49, QLatin1Char('R')))
                                                   << ReceiptOptionalId(12) << ReceiptOptionalText(QStringLiteral("SC-12"));
        QTest::newRow("49 characters, no payment id") << ReceiptOptionalText(QString(49, QLatin1Char('R'))) << noId << none;
    }
    void references()
    {
        QFETCH(ReceiptOptionalText, numero);
        QFETCH(ReceiptOptionalId, paiementId);
        QFETCH(ReceiptOptionalText, expected);
        QCOMPARE(InscriptionReceiptService::displayableNumeroRecu(numero, paiementId), expected);
    }

    // The paid lines of an advance, per month and per instalment.
    void paidLines_data()
    {
        QTest::addColumn<ReceiptAmountMap>("montants");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("mois");
        QTest::addColumn<ReceiptOptionalSlices>("tranches");
        QTest::addColumn<ReceiptOptionalCount>("nombre");
        QTest::addColumn<double>("avance");
        QTest::addColumn<QStringList>("expected");
        const ReceiptOptionalSlices noSlices;
        const ReceiptOptionalCount noCount;
        const QString m = QStringLiteral("Avance scolarite - ");
        // The mode is read without regard to case or outer spaces. November has an amount of 0 and
        // gets no line, and the amounts per month are used even though the advance is 0.
        QTest::newRow("months with amounts")
            << ReceiptAmountMap{{"Octobre", 100000}, {"Novembre", 0}} << " Mois " << QStringList{"Octobre", "Novembre"}
            << noSlices << noCount << 0.0 << QStringList{m + "Octobre=100000.0"};
        // Without amounts per month the advance is divided evenly and rounded down, and the last
        // month takes the rest: 100000 / 3 gives 33333 twice, then 100000 - 66666 = 33334. The
        // lines therefore add up to the advance exactly.
        QTest::newRow("months sharing the advance")
            << ReceiptAmountMap{} << "mois" << QStringList{"Octobre", "Novembre", "Décembre"} << noSlices << noCount
            << 100000.0 << QStringList{m + "Octobre=33333.0", m + "Novembre=33333.0", m + "Décembre=33334.0"};
        // With no month to attach it to, the advance is kept as one line under the bare label, so
        // the money still appears on the receipt.
        QTest::newRow("no month selected") << ReceiptAmountMap{} << "mois" << QStringList{} << noSlices << noCount
                                           << 50000.0 << QStringList{"Avance scolarite=50000.0"};
        QTest::newRow("nothing paid") << ReceiptAmountMap{} << "mois" << QStringList{"Octobre"} << noSlices << noCount
                                      << 0.0 << QStringList{};
        // The amounts are looked up under the keys "tranche_1", "tranche_2" and so on up to the
        // count. With a count of 2 the 9 under "tranche_3" is never reached, the zero of the first
        // is dropped, and the 40000 is not adjusted to the advance of 90000.
        QTest::newRow("instalments with amounts")
            << ReceiptAmountMap{{"tranche_1", 0}, {"tranche_2", 40000}, {"tranche_3", 9}} << "tranche" << QStringList{}
            << noSlices << ReceiptOptionalCount(2) << 90000.0 << QStringList{m + "Tranche 2=40000.0"};
        QTest::newRow("configured instalments")
            << ReceiptAmountMap{} << "tranche" << QStringList{} << ReceiptOptionalSlices(QList<double>{60000, 40000})
            << ReceiptOptionalCount(2) << 100000.0 << QStringList{m + "Tranche 1=60000.0", m + "Tranche 2=40000.0"};
        // The configured amounts are used up in order and the difference falls on the last: 90000
        // - 60000 leaves 30000 instead of 40000.
        QTest::newRow("configured instalments, smaller advance")
            << ReceiptAmountMap{} << "tranche" << QStringList{} << ReceiptOptionalSlices(QList<double>{60000, 40000})
            << ReceiptOptionalCount(2) << 90000.0 << QStringList{m + "Tranche 1=60000.0", m + "Tranche 2=30000.0"};
        // A gap of 0.4 is within the tolerance, so the configured amounts stay as they are. If the
        // rest were recomputed here, the second line would read 40000.4.
        QTest::newRow("configured instalments, within half a franc")
            << ReceiptAmountMap{} << "tranche" << QStringList{} << ReceiptOptionalSlices(QList<double>{60000, 40000})
            << ReceiptOptionalCount(2) << 100000.4 << QStringList{m + "Tranche 1=60000.0", m + "Tranche 2=40000.0"};
        // Configured amounts that are all zero count as not configured, and the even split
        // applies. 100001 / 2 is 50000.5, rounded down to 50000, and the last line gets 50001.
        // Rounding to nearest would put the two amounts the other way round.
        QTest::newRow("configured zeros share the advance")
            << ReceiptAmountMap{} << "tranche" << QStringList{} << ReceiptOptionalSlices(QList<double>{0, 0})
            << ReceiptOptionalCount(2) << 100001.0 << QStringList{m + "Tranche 1=50000.0", m + "Tranche 2=50001.0"};
        QTest::newRow("no instalment count") << ReceiptAmountMap{} << "tranche" << QStringList{} << noSlices << noCount
                                             << 70000.0 << QStringList{"Avance scolarite=70000.0"};
        // In a mode other than months or instalments the amounts map is ignored, and the whole
        // advance goes into a single line.
        QTest::newRow("other mode") << ReceiptAmountMap{{"x", 1}} << "annuel" << QStringList{} << noSlices << noCount
                                    << 70000.0 << QStringList{"Avance scolarite=70000.0"};
    }
    void paidLines()
    {
        QFETCH(ReceiptAmountMap, montants);
        QFETCH(QString, mode);
        QFETCH(QStringList, mois);
        QFETCH(ReceiptOptionalSlices, tranches);
        QFETCH(ReceiptOptionalCount, nombre);
        QFETCH(double, avance);
        QFETCH(QStringList, expected);
        QCOMPARE(receiptRulesLineTexts(InscriptionReceiptService::buildInscriptionPaidDetailLines(montants, mode, mois, tranches,
                                                                                                nombre, avance)),
                 expected);
    }

    void instalmentCountIsCappedAt24()
    {
        // 240000 over 24 lines is 10000 each. The sum below shows that the cap is applied before
        // dividing: shares cut for 30 instalments would be 8000 each, and 24 of them would reach
        // only 192000.
        const ReceiptLines lines = InscriptionReceiptService::buildInscriptionPaidDetailLines(
            {}, QStringLiteral("tranche"), {}, std::nullopt, 30, 240000);
        QCOMPARE(lines.size(), 24);
        QCOMPARE(lines.last().label, QStringLiteral("Avance scolarite - Tranche 24"));
        double sum = 0;
        for (const ReceiptDetailLine &line : lines)
            sum += line.amount;
        QCOMPARE(sum, 240000.0);
    }

    void textRules_data()
    {
        // One table serves two functions: "label" selects the cleaning of a detail label, and
        // other values go to the text normalisation.
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("supply prefix with dot") << "label" << QString::fromUtf8("Fourniture · Cahiers") << "Cahiers";
        // The prefix is recognised in either letter case and removed together with its separator
        // and the spaces around it, so only the name of the article remains.
        QTest::newRow("supply prefix with colon") << "label" << " fourniture: Stylos " << "Stylos";
        QTest::newRow("supply prefix with dash") << "label" << "FOURNITURE - Sac" << "Sac";
        QTest::newRow("supply prefix with space") << "label" << QString::fromUtf8("Fourniture Règle") << QString::fromUtf8("Règle");
        // The word has to be followed by a separator or a space to count as a prefix. Here an "s"
        // follows, so the label stays whole.
        QTest::newRow("plural is no prefix") << "label" << "Fournitures" << "Fournitures";
        QTest::newRow("other label trimmed") << "label" << "  Tenue  " << "Tenue";
        // Curly quotes and long dashes become their plain ASCII forms, but accented letters such
        // as the "é" stay.
        QTest::newRow("typographic quotes")
            << "normalise" << QString::fromUtf8("L’école “Horizon” – Kaloum — ‘A’") << "L'école \"Horizon\" - Kaloum - 'A'";
    }
    void textRules()
    {
        QFETCH(QString, rule);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        if (rule == QLatin1String("label"))
            QCOMPARE(InscriptionReceiptService::displayDetailLabel(input), expected);
        else
            QCOMPARE(InscriptionReceiptService::normalizeText(input), expected);
    }

    void discounts_data()
    {
        QTest::addColumn<ReceiptOptionalText>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("absent") << ReceiptOptionalText() << 0.0;
        QTest::newRow("blank") << ReceiptOptionalText(QStringLiteral("  ")) << 0.0;
        QTest::newRow("whole") << ReceiptOptionalText(QStringLiteral(" 5000 ")) << 5000.0;
        QTest::newRow("decimal") << ReceiptOptionalText(QStringLiteral("2500.5")) << 2500.5;
        // The grouping that formatGnf writes is not read back: "2 500" counts as no discount, so
        // the field has to hold a bare number.
        QTest::newRow("grouped is not a number") << ReceiptOptionalText(QStringLiteral("2 500")) << 0.0;
        QTest::newRow("words") << ReceiptOptionalText(QStringLiteral("dix")) << 0.0;
    }
    void discounts()
    {
        QFETCH(ReceiptOptionalText, text);
        QFETCH(double, expected);
        QCOMPARE(InscriptionReceiptService::remiseValue(text), expected);
    }

    // The token: compact JSON, keys in the fixed order, URL-safe base64
    // without "=" (checked at every padding length).
    void tokenKeepsKeyOrderAndHasNoPadding()
    {
        // Base64 works on groups of three bytes. Lengthening the school name by 0, 1 and 2
        // characters gives each remainder once, so the rounds include the lengths that would
        // normally end in one or two "=" signs.
        for (int extra = 0; extra < 3; ++extra) {
            ReceiptQrValues v;
            v.classe = QStringLiteral(" 7e année A ");
            v.date = QStringLiteral("05/09/2024");
            v.ecole = QStringLiteral("Groupe scolaire Horizon") + QString(extra, QLatin1Char('!'));
            v.matricule = QStringLiteral("ELV-0042");
            v.montant = 150000.5;
            v.nom = QStringLiteral("Diallo");
            // A blank text is left out of the token together with its key, as are the payment id,
            // instance id and number that are not set here.
            v.prenom = QStringLiteral("  ");
            const QString token = InscriptionReceiptService::encodeVerifyToken(InscriptionReceiptService::qrPayload(v));
            QVERIFY(!token.contains(QLatin1Char('=')));
            QVERIFY(!token.contains(QLatin1Char('+')) && !token.contains(QLatin1Char('/')));
            const QByteArray json = receiptRulesTokenJson(token);
            // The raw bytes are compared because QJsonObject sorts its keys and would hide a
            // change of order. They also show the trimmed class, the date turned into
            // year-month-day, and 150000.5 rounded to the text "150001".
            QCOMPARE(json, QStringLiteral("{\"t\":\"recu_inscription\",\"matricule\":\"ELV-0042\",\"montant\":\"150001\","
                                          "\"date\":\"2024-09-05\",\"nom\":\"Diallo\",\"classe\":\"7e année A\","
                                          "\"ecole\":\"Groupe scolaire Horizon%1\"}")
                               .arg(QString(extra, QLatin1Char('!')))
                               .toUtf8());
        }
    }

    void tokenWithEveryKey()
    {
        ReceiptQrValues v;
        v.classe = QStringLiteral("CP1");
        v.date = QStringLiteral("2024-09-05T08:00:00");
        v.ecole = QStringLiteral("École \"Le Savoir\"");
        v.instanceId = 4;
        v.matricule = QStringLiteral("M-1");
        // A negative half rounds away from zero here as well, giving "-2501" in the token.
        v.montant = -2500.5;
        v.nom = QStringLiteral("Bah");
        v.numero = QStringLiteral("SC-77");
        v.paiementId = 77;
        v.prenom = QStringLiteral("Aïssatou");
        const QByteArray json = receiptRulesTokenJson(
            InscriptionReceiptService::encodeVerifyToken(InscriptionReceiptService::qrPayload(v)));
        // These keys come back sorted, so they only serve for the count. The order is checked on
        // the raw text, from the front up to "nom" and from the back starting at "prenom", which
        // together cover the 11 keys.
        const QStringList keys = QJsonDocument::fromJson(json).object().keys();
        QCOMPARE(keys.size(), 11);
        // Order as written, numbers as JSON numbers, texts escaped.
        QVERIFY2(json.startsWith("{\"t\":\"recu_inscription\",\"pid\":77,\"iid\":4,\"numero\":\"SC-77\",\"matricule\":\"M-1\","
                                 "\"montant\":\"-2501\",\"date\":\"2024-09-05\",\"nom\":\"Bah\","),
                 json.constData());
        QVERIFY(json.endsWith(QStringLiteral("\"prenom\":\"Aïssatou\",\"classe\":\"CP1\",\"ecole\":\"École \\\"Le Savoir\\\"\"}")
                                  .toUtf8()));
    }

    void verificationUrl_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("origin");
        // Only a final "/api", with or without a slash after it, is removed to reach the public
        // page. Another path such as "/v2" is kept and "/recu" is added to it.
        QTest::newRow("api path") << "https://api.ecole.gn/api" << "https://api.ecole.gn";
        QTest::newRow("api path with slash") << "http://127.0.0.1:8000/api/" << "http://127.0.0.1:8000";
        QTest::newRow("no api path") << "https://ecole.gn/v2" << "https://ecole.gn/v2";
    }
    void verificationUrl()
    {
        QFETCH(QString, base);
        QFETCH(QString, origin);
        // The token contains "-" and "_", the two characters that URL-safe base64 uses in place of
        // "+" and "/". They have to reach the address without percent encoding.
        const QString token = QStringLiteral("eyJ0Ijoi-_x");
        QCOMPARE(InscriptionReceiptService::verifyUrl(token, base), origin + QStringLiteral("/recu?t=eyJ0Ijoi-_x"));
        // The build's own back end: its "/api" is dropped.
        const QString built = InscriptionReceiptService::verifyUrl(token);
        QVERIFY2(built.endsWith(QStringLiteral("/recu?t=eyJ0Ijoi-_x")) && !built.contains(QStringLiteral("/api/recu")),
                 qPrintable(built));
    }

    void fileNames_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        // A single receipt leaves the count out of the name; from two on it stands before the
        // date.
        QTest::newRow("one receipt") << 1 << "recu_20260307_0905.pdf";
        QTest::newRow("two receipts") << 2 << "recu_2_20260307_0905.pdf";
        QTest::newRow("thirty receipts") << 30 << "recu_30_20260307_0905.pdf";
    }
    void fileNames()
    {
        QFETCH(int, count);
        QFETCH(QString, expected);
        // The 59 seconds show that the time is cut to the minute: 09:05:59 gives 0905, not 0906.
        const QDateTime at(QDate(2026, 3, 7), QTime(9, 5, 59));
        QCOMPARE(InscriptionReceiptService::receiptPdfFilename(count, at), expected);
        static const QRegularExpression shape(QStringLiteral("^recu_\\d{8}_\\d{4}\\.pdf$"));
        // Without arguments the moment is not known in advance, so only the shape is compared:
        // eight digits, four digits, and no count part.
        QVERIFY(shape.match(InscriptionReceiptService::receiptPdfFilename()).hasMatch());
    }

    void density_data()
    {
        QTest::addColumn<int>("paidLines");
        QTest::addColumn<double>("inscription");
        QTest::addColumn<QString>("remise");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("density");
        // The density steps down as lines are added. 4 lines are the last to get 1.0, 5 and 8
        // lines share 0.88, 12 lines get 0.78 and 13 get 0.70.
        QTest::newRow("4 lines") << 4 << 0.0 << "" << 4 << 1.0;
        QTest::newRow("3 lines and the fee") << 3 << 50000.0 << "" << 4 << 1.0;
        // Fee and discount each take a line of their own: 3 paid lines + 1 + 1 = 5, which is just
        // enough to leave full density.
        QTest::newRow("5 lines") << 3 << 50000.0 << "5000" << 5 << 0.88;
        QTest::newRow("8 lines") << 8 << 0.0 << "0" << 8 << 0.88;
        QTest::newRow("12 lines") << 10 << 1.0 << "1" << 12 << 0.78;
        // A discount that is not a number counts as none, like the "0" above, so the total stays
        // at 13.
        QTest::newRow("13 lines") << 13 << 0.0 << "abc" << 13 << 0.70;
    }
    void density()
    {
        QFETCH(int, paidLines);
        QFETCH(double, inscription);
        QFETCH(QString, remise);
        QFETCH(int, count);
        QFETCH(double, density);
        ReceiptLines lines;
        for (int i = 0; i < paidLines; ++i)
            lines << ReceiptDetailLine{1000, QStringLiteral("Mois %1").arg(i)};
        // Each row also gets a zero and a negative line, neither of which may be counted. If
        // either were, the row with 4 lines would reach 5 and drop to 0.88.
        lines << ReceiptDetailLine{0, QStringLiteral("Rien")} << ReceiptDetailLine{-5, QStringLiteral("Négatif")};
        QCOMPARE(InscriptionReceiptService::detailLineCount(lines, remise, inscription), count);
        QCOMPARE(InscriptionReceiptService::halfPageDensity(lines, remise, inscription), density);
    }

    void imageAcceptance_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        // The format is recognised from the first bytes alone; none of these samples is a complete
        // picture.
        QTest::newRow("jpeg") << QByteArray::fromHex("FFD8FFE000104A46") << true;
        QTest::newRow("png") << QByteArray::fromHex("89504E470D0A1A0A") << true;
        // The length is given explicitly because the sample contains zero bytes, and a QByteArray
        // made from a bare literal would end at the first of them.
        QTest::newRow("gif") << QByteArray("GIF89a\x01\x00", 8) << true;
        QTest::newRow("webp") << QByteArray("RIFF\x04\x00\x00\x00WEBP", 12) << true;
        // This begins like the accepted JPEG but is one byte short of the minimum of eight.
        QTest::newRow("seven bytes") << QByteArray::fromHex("FFD8FFE00010FF") << false;
        QTest::newRow("bmp") << QByteArray("BM\x36\x00\x00\x00\x00\x00\x00\x00", 10) << false;
        // RIFF is a container for several formats, so the four letters after the size field have
        // to be checked too: WAVE is sound, not a picture.
        QTest::newRow("riff without webp") << QByteArray("RIFF\x04\x00\x00\x00WAVEfmt ", 16) << false;
        QTest::newRow("text") << QByteArray("<svg xmlns=") << false;
    }
    void imageAcceptance()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        const std::optional<QByteArray> kept = InscriptionReceiptService::sanitizeImageBytes(bytes);
        QCOMPARE(kept.has_value(), accepted);
        // Accepted data comes back byte for byte, with no conversion or trimming.
        if (accepted)
            QCOMPARE(*kept, bytes);
        QVERIFY(!InscriptionReceiptService::sanitizeImageBytes(std::nullopt));
    }

    // Header sizes and colours on the receipt.
    void headerMeasures()
    {
        using P = app::ReceiptHeaderPainter;
        // Sizes are scaled by 0.85 and then limited: 64 gives 54.4, while 140 would give 119 and
        // is held at 72.
        QCOMPARE(P::slotSide(64), 54.4);
        QCOMPARE(P::slotSide(140), 72.0);
        QCOMPARE(P::slotSide(24), 20.4);
        QCOMPARE(P::lineFontSize(8), 6.8);
        // 5 * 0.85 would be 4.25, so the lower limit of 5 applies and keeps the line readable.
        QCOMPARE(P::lineFontSize(5), 5.0);
        QCOMPARE(P::lineFontSize(36), 30.6);
        // The size depends on the number of characters in the name: up to 36 keep 9.5, and from 37
        // on it drops to 8.
        QCOMPARE(P::defaultSchoolNameSize(QString(36, QLatin1Char('E'))), 9.5);
        QCOMPARE(P::defaultSchoolNameSize(QString(37, QLatin1Char('E'))), 8.0);
        QCOMPARE(P::pdfColorFromHex(QStringLiteral("#2E7D32")), QColor(0x2E, 0x7D, 0x32));
        QCOMPARE(P::pdfColorFromHex(QStringLiteral("#2E7D32")).alpha(), 255);
        QCOMPARE(P::pdfColorFromHex(QStringLiteral("vert")), P::navy());
        // The length is right but "G" is no hexadecimal digit, so the fallback given by the caller
        // is returned. Without one, as in the line above, it is navy.
        QCOMPARE(P::pdfColorFromHex(QStringLiteral("#12345G"), QColor(0x4C, 0xAF, 0x50)), QColor(0x4C, 0xAF, 0x50));
    }

    // Which header a receipt gets, and with which texts.
    void headerChoice_data()
    {
        QTest::addColumn<bool>("applicable");
        QTest::addColumn<QString>("documentType");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("banner");
        QTest::addColumn<QString>("titre");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expectedTitre");
        // The kinds are stored as int so that the enum needs no metatype declaration of its own.
        const int def = int(ReceiptHeader::Kind::Default);
        const int image = int(ReceiptHeader::Kind::Image);
        const int composed = int(ReceiptHeader::Kind::Composed);
        const QString rg = ReceiptHeader::defaultTitre();
        // If the style is not applicable, or is meant for another document type, the default
        // header is used and the school's own title is ignored with it.
        QTest::newRow("not applicable") << false << "recu" << "builder" << false << "Mon titre" << def << rg;
        QTest::newRow("for cards") << true << "carte" << "image" << true << "Mon titre" << def << rg;
        QTest::newRow("applicable, blank title") << true << "recu" << "builder" << false << "  " << composed << rg;
        QTest::newRow("applicable, own title") << true << "recu" << "builder" << false << " Mon titre " << composed
                                               << "Mon titre";
        QTest::newRow("image with banner") << true << "recu" << "image" << true << "" << image << rg;
        // Image mode without a banner has nothing to draw, so it falls back to the composed header
        // instead of leaving the space empty.
        QTest::newRow("image without banner") << true << "recu" << "image" << false << "" << composed << rg;
    }
    void headerChoice()
    {
        QFETCH(bool, applicable);
        QFETCH(QString, documentType);
        QFETCH(QString, mode);
        QFETCH(bool, banner);
        QFETCH(QString, titre);
        QFETCH(int, kind);
        QFETCH(QString, expectedTitre);
        app::ReceiptBranding branding;
        branding.enteteStyle.isApplicable = applicable;
        branding.enteteStyle.documentType = documentType;
        branding.enteteStyle.mode = mode;
        branding.enteteTitre = titre;
        // A blank subtitle counts as missing, so the default one is expected in each row, whatever
        // the kind of header.
        branding.enteteSousTitre = QStringLiteral(" ");
        branding.enteteLigne3 = QStringLiteral(" Ligne trois ");
        branding.ecoleNom.clear(); // a blank name falls back to the default one
        if (banner)
            branding.bannerBytes = QByteArray::fromHex("89504E470D0A1A0A");
        const ReceiptHeader header = ReceiptHeader::fromBranding(branding);
        QCOMPARE(int(header.kind), kind);
        QCOMPARE(header.titre, expectedTitre);
        QCOMPARE(header.sousTitre, ReceiptHeader::defaultSousTitre());
        QCOMPARE(header.ecole, QStringLiteral("Ecole"));
        // The third line has no default text: it is taken over, trimmed, only when the style
        // applies to receipts, and is empty otherwise.
        QCOMPARE(header.ligne3, applicable && documentType == QLatin1String("recu") ? QStringLiteral("Ligne trois") : QString());
    }

    // The detail tables, their rows and the printed total.
    void detailTablesAndTotal_data()
    {
        QTest::addColumn<double>("inscription");
        QTest::addColumn<double>("scolarite");
        QTest::addColumn<double>("paye");
        QTest::addColumn<QString>("remise");
        QTest::addColumn<ReceiptLines>("lines");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<double>("total");
        const QString fourniture = QString::fromUtf8("Fourniture · ");
        QTest::newRow("registration only")
            << 50000.0 << 0.0 << 0.0 << "" << ReceiptLines{}
            << QStringList{QString::fromUtf8("Détail du paiement: Frais d'inscription=50000.0")} << 50000.0;
        // Supplies move to a table of their own and lose their prefix there. The first table
        // changes its title because it now holds both the fee and tuition. The total spans both
        // tables: 50000 + 100000 + 10000 = 160000.
        QTest::newRow("tuition and a supply")
            << 50000.0 << 0.0 << 0.0 << ""
            << ReceiptLines{{100000, "Avance scolarite - Octobre"}, {10000, fourniture + "Cahiers"}}
            << QStringList{"Inscription & avance: Frais d'inscription=50000.0|Avance scolarite - Octobre=100000.0",
                           "Frais de fournitures: Cahiers=10000.0"}
            << 160000.0;
        QTest::newRow("supplies only") << 0.0 << 0.0 << 0.0 << "" << ReceiptLines{{8000, "fourniture: Stylos"}}
                                       << QStringList{"Frais de fournitures: Stylos=8000.0"} << 8000.0;
        // The discount is listed for information: its 5000 is neither added to the total nor taken
        // off it.
        QTest::newRow("discount shown, not counted")
            << 0.0 << 0.0 << 0.0 << "5000" << ReceiptLines{{100000, "Avance scolarite - Octobre"}}
            << QStringList{QString::fromUtf8("Détail du paiement: Avance scolarite - Octobre=100000.0|Remise accordee=5000.0")}
            << 100000.0;
        // With a tuition amount and no detail lines the discount goes into the label, grouped as
        // "5 000", instead of getting a row. The amount shown remains 200000.
        QTest::newRow("tuition with discount")
            << 0.0 << 200000.0 << 0.0 << "5000" << ReceiptLines{}
            << QStringList{QString::fromUtf8("Détail du paiement: Frais de scolarite (remise 5 000 GNF)=200000.0")}
            << 200000.0;
        // With no fee, tuition or detail lines to add up, the total is taken from the paid amount.
        QTest::newRow("other payment") << 0.0 << 0.0 << 30000.0 << "" << ReceiptLines{}
                                       << QStringList{QString::fromUtf8("Détail du paiement: Frais d'inscription=0.0")}
                                       << 30000.0;
        // A line with a blank label cannot be shown but its money counts: 20000 + 50000 = 70000.
        // The negative line is left out of both the table and the total.
        QTest::newRow("blank label counted, not shown")
            << 0.0 << 0.0 << 0.0 << "" << ReceiptLines{{20000, "  "}, {50000, "Avance scolarite - Octobre"}, {-3000, "Avoir"}}
            << QStringList{QString::fromUtf8("Détail du paiement: Avance scolarite - Octobre=50000.0")} << 70000.0;
    }
    void detailTablesAndTotal()
    {
        QFETCH(double, inscription);
        QFETCH(double, scolarite);
        QFETCH(double, paye);
        QFETCH(QString, remise);
        QFETCH(ReceiptLines, lines);
        QFETCH(QStringList, tables);
        QFETCH(double, total);
        InscriptionReceiptInputs in = receiptRulesInputs();
        in.montantInscription = inscription;
        in.montantScolarite = scolarite;
        in.montantPaye = paye;
        in.remise = remise;
        in.lignesDetail = lines;
        // The second argument is the fee discount of a batch entry, absent here, so the discounts
        // in these rows come only from the inputs.
        const ReceiptCopy copy = ReceiptCopy::build(in, std::nullopt, 1.0, ReceiptHeader(), {}, {});
        QStringList shown;
        for (const ReceiptCopy::Table &table : copy.tables)
            shown << table.title + QStringLiteral(": ") + receiptRulesLineTexts(table.lines).join(QLatin1Char('|'));
        QCOMPARE(shown, tables);
        QCOMPARE(copy.total, total);
    }

    // A batch entry's registration-fee discount goes into its label as typed.
    void registrationDiscountLabel()
    {
        InscriptionReceiptInputs in = receiptRulesInputs();
        in.montantInscription = 45000;
        const ReceiptCopy discounted =
            ReceiptCopy::build(in, QStringLiteral("5000.0"), 1.0, ReceiptHeader(), {}, {});
        // Unlike the tuition discount, this text is not reformatted: the ".0" stays and no
        // grouping is added. A value of zero, tested next, leaves the label without the bracket.
        QCOMPARE(discounted.tables.first().lines.first().label, QStringLiteral("Frais d'inscription (remise 5000.0 GNF)"));
        const ReceiptCopy plain = ReceiptCopy::build(in, QStringLiteral("0"), 1.0, ReceiptHeader(), {}, {});
        QCOMPARE(plain.tables.first().lines.first().label, QStringLiteral("Frais d'inscription"));
    }

    // The student block and the verification address of a copy.
    void studentBlockAndCode()
    {
        InscriptionReceiptInputs in = receiptRulesInputs();
        in.prenom = QStringLiteral("  ");
        in.nomParent = QStringLiteral("  ");
        in.telephoneParent = std::nullopt;
        in.montantInscription = 50000;
        // The total differs from the fee on purpose, so that the test can tell which of the two
        // amounts ends up in the token.
        in.montantTotal = 75000;
        in.branding.instanceId = 3;
        const ReceiptCopy copy = ReceiptCopy::build(in, std::nullopt, 1.4, ReceiptHeader(), {}, {});
        // The blank first name leaves no stray space beside the family name.
        QCOMPARE(copy.eleve, QStringLiteral("Diallo"));
        QVERIFY(copy.parent.isEmpty() && copy.telephone.isEmpty());
        QCOMPARE(copy.classe, QStringLiteral("7e année A"));
        QCOMPARE(copy.date, QStringLiteral("05/09/2024"));
        // Neither a receipt number nor a payment id has been set, so the copy carries no reference
        // at all.
        QVERIFY(!copy.reference.has_value());
        // The requested density of 1.4 is brought down to the upper limit of 1.0; the 0.5
        // requested further below is raised to 0.65.
        QCOMPARE(copy.density, 1.0);
        QVERIFY(copy.qrCode.has_value());
        // Splitting at "/recu?t=" leaves the bare token in part 1, whatever server address the
        // build uses in front of it.
        const QString token = copy.verifyUrl.section(QStringLiteral("/recu?t="), 1);
        const QJsonObject payload = QJsonDocument::fromJson(receiptRulesTokenJson(token)).object();
        QCOMPARE(payload.value(QStringLiteral("montant")).toString(), QStringLiteral("75000"));
        // The instance id is written as a JSON number, so it is read with toInteger; toString
        // would return an empty text for it.
        QCOMPARE(payload.value(QStringLiteral("iid")).toInteger(), 3);
        QCOMPARE(payload.value(QStringLiteral("classe")).toString(), QStringLiteral("7e année A"));
        QVERIFY(!payload.contains(QStringLiteral("prenom")));
        // Without a total, the printed one.
        in.montantTotal = std::nullopt;
        // The token now falls back to the 50000 that the copy prints as its total, so the code and
        // the paper agree.
        const ReceiptCopy printed = ReceiptCopy::build(in, std::nullopt, 0.5, ReceiptHeader(), {}, {});
        QCOMPARE(printed.density, 0.65);
        const QString printedToken = printed.verifyUrl.section(QStringLiteral("/recu?t="), 1);
        QCOMPARE(QJsonDocument::fromJson(receiptRulesTokenJson(printedToken)).object().value(QStringLiteral("montant")).toString(),
                 QStringLiteral("50000"));
    }
};

// A class with Q_OBJECT inside a .cpp file needs its moc output included after the class
// definition, as done below; without it the meta-object would be missing and linking would fail.
TAVELO_TEST(InscriptionReceiptRulesTest)

#include "inscription_receipt_rules_test.moc"
