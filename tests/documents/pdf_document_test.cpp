/*
 * Builds PDFs with PdfDocument, then reads them back as text per page and checks what landed
 * where. The tests compare the page count taken while building with the pages found in the
 * finished bytes, so layout and output must agree. Sizes handed to the document are in millimetres
 * while the areas it reports are in points, hence the factor 72 / 25.4 in the checks. One
 * data-driven test stays clear of PDFs and checks how stored settings become header content.
 */
#include "tests/documents/pdf_test_reading.h"
#include "tests/support/test_registry.h"

#include "app/data/models/parametre_app.h"
#include "app/documents/chart_painters.h"
#include "app/documents/entete_recu_content.h"
#include "app/documents/pdf_document.h"
#include "app/documents/qr_code.h"
#include "app/utils/font_loader.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTest>

using app::EnteteRecuContent;
using app::EnteteRecuStyle;
using app::PdfDocument;
using app::PdfTable;

namespace {

// Rows are numbered from 1 and padded to three digits, so row 7 reads ELV-007 with 250007 GNF. The
// reading test matches exactly three digits and counts the column titles, so no cell may contain a
// column title.
PdfTable paymentTable(int rows)
{
    PdfTable table;
    table.columns = {{QStringLiteral("Matricule"), 1.0},
                     {QStringLiteral("Nom complet"), 2.5},
                     {QStringLiteral("Classe"), 1.0},
                     {QStringLiteral("Montant payé"), 1.4, Qt::AlignRight}};
    for (int i = 1; i <= rows; ++i) {
        table.rows << QStringList{QStringLiteral("ELV-%1").arg(i, 3, 10, QLatin1Char('0')),
                                  QStringLiteral("Élève n°%1 Diallo Fatoumata Binta").arg(i), QStringLiteral("7e A"),
                                  QStringLiteral("%1 GNF").arg(250000 + i)};
    }
    return table;
}

// The cast matters because QCOMPARE wants the same type on both sides and QString::count gives a
// qsizetype.
int countOf(const QString &text, const QString &what)
{
    return int(text.count(what));
}

} // namespace

class PdfDocumentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. The fonts have to be registered before a document is laid out,
    // since one test looks for their names in the PDF bytes.
    void initTestCase() { app::FontLoader::registerBundledFonts(QStringLiteral(TAVELO_SOURCE_DIR "/assets")); }

    // A table longer than a page goes on over the next pages, its header row
    // again at the top of each; every row is printed once, in order; every
    // page says "Page n / m".
    void longTableRepeatsItsHeaderAndPagesAreNumbered()
    {
        PdfDocument::Options options;
        options.title = QStringLiteral("Paiements");
        PdfDocument document(options);
        EnteteRecuContent header;
        header.titre = QStringLiteral("RÉPUBLIQUE DE GUINÉE");
        header.ecole = QStringLiteral("Groupe scolaire Horizon");
        header.devise = QStringLiteral("Travail - Justice - Solidarité");
        document.addEstablishmentHeader(header);
        document.addHeading(QStringLiteral("Paiements du mois"));
        document.addTable(paymentTable(130));
        // Taken before finish() and compared below with the pages read back from the bytes.
        const int pages = document.pageCount();
        // With three pages or more there is at least one page that is neither first nor last, and
        // texts.at(1) below exists.
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));

        const QByteArray bytes = document.finish();
        QVERIFY(bytes.startsWith("%PDF-"));
        const QStringList texts = testsupport::pdfPageTexts(bytes);
        // Guards the indexing below: a mismatch leaves the test here, also when the bytes did not
        // load and the list is empty.
        QCOMPARE(texts.size(), pages);

        // The establishment header (its school line in capitals) only on the first page.
        QVERIFY2(texts.first().contains(QStringLiteral("GROUPE SCOLAIRE HORIZON")), qPrintable(texts.first()));
        QVERIFY(!texts.at(1).contains(QStringLiteral("GROUPE SCOLAIRE HORIZON")));
        // Carried across the pages, so the order is checked over page breaks too: after row 40
        // only 41 passes, while a repeated 40 or a skipped 42 fails.
        int lastRowSeen = 0;
        for (int p = 0; p < pages; ++p) {
            const QString &text = texts[p];
            // Exactly one: zero means the header row was not repeated, two that it was printed
            // twice.
            QCOMPARE(countOf(text, QStringLiteral("Matricule")), 1);
            QCOMPARE(countOf(text, QStringLiteral("Montant payé")), 1);
            QVERIFY2(text.contains(QStringLiteral("Page %1 / %2").arg(p + 1).arg(pages)), qPrintable(text));
            // The rows on this page continue the previous page's.
            const QRegularExpression row(QStringLiteral("ELV-(\\d{3})"));
            auto it = row.globalMatch(text);
            // A page with a header but no row under it fails here.
            QVERIFY(it.hasNext());
            while (it.hasNext()) {
                const int n = it.next().captured(1).toInt();
                QCOMPARE(n, lastRowSeen + 1);
                lastRowSeen = n;
            }
        }
        // The loop alone would not notice rows missing at the end of the table.
        QCOMPARE(lastRowSeen, 130);
    }

    // A table that starts near the bottom of a page moves whole to the next
    // one rather than leaving its header alone at the bottom.
    void tableHeaderIsNeverLeftAlone()
    {
        PdfDocument document;
        // Converts the content height from points to millimetres and leaves 8 mm, about 22.7
        // points, at the bottom of the first page.
        document.addSpacing(document.contentSize().height() / (72.0 / 25.4) - 8);
        document.addTable(paymentTable(3));
        QCOMPARE(document.pageCount(), 2);
        const QStringList texts = testsupport::pdfPageTexts(document.finish());
        QCOMPARE(texts.size(), 2);
        QVERIFY(!texts[0].contains(QStringLiteral("Matricule")));
        QVERIFY(texts[1].contains(QStringLiteral("Matricule")));
    }

    // The header style records decide what the header shows: zones of the
    // builder form, its footer line; N'Ko text is drawn with the N'Ko font.
    void establishmentHeaderFollowsTheStyleRecords()
    {
        EnteteRecuContent header;
        // The first argument comes out in the "DCE:" line and the fourth in the "IRE:" line, as
        // the texts expected below show.
        header.style = EnteteRecuStyle::guineeSchoolPreset(QStringLiteral("Kaloum"), QStringLiteral("Horizon"),
                                                           QStringLiteral("contact@horizon.gn"), QStringLiteral("Conakry"),
                                                           QStringLiteral("620 00 00 00"));
        QImage logo(64, 64, QImage::Format_RGB32);
        logo.fill(QColor(0x1A, 0x52, 0x76));
        header.logo = logo;
        PdfDocument document;
        document.addEstablishmentHeader(header);
        document.addText(QStringLiteral("ߒߞߏ ߞߊ߲ ߘߐ߫"));
        const QByteArray bytes = document.finish();
        const QStringList texts = testsupport::pdfPageTexts(bytes);
        QCOMPARE(texts.size(), 1);
        for (const char *expected : {"REPUBLIQUE DE GUINEE", "IRE: Conakry", "DCE: Kaloum", "HORIZON",
                                     "CONTACTS : 620 00 00 00", "contact@horizon.gn"})
            QVERIFY2(texts[0].contains(QString::fromUtf8(expected)), expected);
        // Searches the raw bytes for font names, so it depends on the PDF storing those names
        // uncompressed. The page text would not tell which font drew the N'Ko line.
        QVERIFY(bytes.contains("NotoSansNKo"));
        QVERIFY(bytes.contains("NotoSans-Bold") || bytes.contains("NotoSans-Regular"));
    }

    // Settings whose stored header is not in use for receipts fall back to
    // the default header with the settings' own texts.
    void headerContentFromSettings_data()
    {
        // The stored style is expected only when it is both applicable and made for receipts; each
        // of the other two rows breaks one of these conditions.
        QTest::addColumn<bool>("applicable");
        QTest::addColumn<QString>("documentType");
        QTest::addColumn<bool>("storedUsed");
        QTest::newRow("in use for receipts") << true << QStringLiteral("recu") << true;
        QTest::newRow("switched off") << false << QStringLiteral("recu") << false;
        QTest::newRow("made for cards") << true << QStringLiteral("carte") << false;
    }
    void headerContentFromSettings()
    {
        QFETCH(bool, applicable);
        QFETCH(QString, documentType);
        QFETCH(bool, storedUsed);
        // The preset has to differ from a default style, otherwise the two style comparisons at
        // the end could not tell which one was taken.
        EnteteRecuStyle stored = EnteteRecuStyle::guineeSchoolPreset({}, QStringLiteral("Horizon"), {}, {}, {});
        stored.isApplicable = applicable;
        stored.documentType = documentType;
        app::ParametreApp parametre;
        parametre.nom = QStringLiteral("Groupe scolaire Horizon");
        parametre.devise = QStringLiteral("Savoir et discipline");
        parametre.enteteRecuTitre = QStringLiteral("MENA");
        // Stored as a map, so the comparison with `stored` also covers the way to the map and
        // back.
        parametre.enteteRecuStyle = stored.toMap();
        const EnteteRecuContent content = EnteteRecuContent::fromParametre(parametre);
        QCOMPARE(content.style == stored, storedUsed);
        QCOMPARE(content.style == EnteteRecuStyle(), !storedUsed);
        // The three texts are expected in every data row, whichever style wins. An unset optional
        // becomes an empty string and fails as a plain mismatch.
        QCOMPARE(content.ecole.value_or(QString()), QStringLiteral("Groupe scolaire Horizon"));
        QCOMPARE(content.devise.value_or(QString()), QStringLiteral("Savoir et discipline"));
        QCOMPARE(content.titre.value_or(QString()), QStringLiteral("MENA"));
    }

    // A chart and a QR code are blocks like the others; a block that does
    // not fit goes to the next page.
    void paintingsAndQrCodesTakeTheirPlace()
    {
        PdfDocument document;
        const auto code = app::QrCode::encode("https://verif.tavelo.app/recu/R-2024-0001");
        QVERIFY(code);
        document.addQrCode(*code, 30, Qt::AlignRight, QStringLiteral("Reçu R-2024-0001"));
        // Both variables are captured by reference and read only after finish(), so the check
        // holds whether the callback runs at once or later, and a second call would show as 2.
        int painted = 0;
        QRectF paintedArea;
        document.addPainting(200, [&painted, &paintedArea](QPainter &p, const QRectF &area) {
            ++painted;
            paintedArea = area;
            app::ChartPainters::paintPieChart(p, area, {{Qt::red, 1, 50, {}}, {Qt::blue, 2, 50, {}}}, 20, {});
        });
        QCOMPARE(document.pageCount(), 1);
        // Draws nothing, yet its reserved height alone must push it to a second page.
        document.addPainting(200, [](QPainter &, const QRectF &) {});
        QCOMPARE(document.pageCount(), 2);
        const QStringList texts = testsupport::pdfPageTexts(document.finish());
        QCOMPARE(painted, 1);
        // 200 mm is about 566.93 points: the callback must get the full height asked for, not what
        // was left on the page.
        QCOMPARE(paintedArea.height(), 200 * 72.0 / 25.4);
        QCOMPARE(texts.size(), 2);
        QVERIFY(texts[0].contains(QStringLiteral("Reçu R-2024-0001")));
    }
};

TAVELO_TEST(PdfDocumentTest)
#include "pdf_document_test.moc"
