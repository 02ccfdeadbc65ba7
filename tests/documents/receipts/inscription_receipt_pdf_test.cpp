/*
 * Builds registration receipts with InscriptionReceiptService and reads the PDFs back with Qt PDF,
 * checking text, positions and rendered pixels. The helpers at the top supply sample inputs, and
 * their amounts and names are what the tests search for, so changing one means changing the
 * expected strings as well. Layout tests call the build methods directly. Print tests go through a
 * fake handler on the printing channel, which records the calls and keeps the last job so that its
 * PDF can be read back in turn. Coroutines are run to their end with QCoro::waitFor, which keeps
 * each test synchronous.
 */
#include "tests/support/test_registry.h"

#include "app/documents/receipts/inscription_receipt_service.h"
#include "engine/engine.h"
#include "engine/method_channel.h"
#include "engine/plugin_channels.h"

#include <QBuffer>
#include <QCoroTask>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QTest>

#include <stdexcept>

using app::InscriptionReceiptFormEntry;
using app::InscriptionReceiptInputs;
using app::InscriptionReceiptService;
using app::ReceiptDetailLine;

namespace {

// A receipt read back with Qt PDF.
struct ReceiptPdfReading {
    // The order of these three members matters: the buffer points at `bytes` and the document
    // reads from the buffer. They are built in this order and destroyed in reverse, so neither
    // outlives what it reads from.
    QByteArray bytes;
    QBuffer buffer;
    QPdfDocument pdf;

    explicit ReceiptPdfReading(const QByteArray &data)
        : bytes(data)
        , buffer(&bytes)
    {
        // The device must be open before load() reads from it.
        buffer.open(QIODevice::ReadOnly);
        pdf.load(&buffer);
    }
    // A document that did not load gives -1, which matches no expected page count.
    int pages() const { return pdf.status() == QPdfDocument::Status::Ready ? pdf.pageCount() : -1; }
    QString text(int page) { return pdf.getAllText(page).text(); }
    // Boxes (points, from the page's top left) of every occurrence of `what`.
    QList<QRectF> boxes(int page, const QString &what)
    {
        // The positions found in this text are passed on as character indexes of the page, so the
        // search has to run on the unaltered text of the same page.
        const QString all = text(page);
        QList<QRectF> out;
        for (qsizetype at = all.indexOf(what); at >= 0; at = all.indexOf(what, at + 1))
            out << pdf.getSelectionAtIndex(page, int(at), int(what.size())).boundingRectangle();
        return out;
    }
};

// A plain coloured area without text, so a logo, signature or banner adds nothing to the text read
// back.
QImage receiptPng(const QColor &color)
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QByteArray receiptPngBytes(const QColor &color)
{
    QByteArray bytes;
    // The buffer writes straight into `bytes`, which is declared first so that it outlives the
    // buffer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    receiptPng(color).save(&buffer, "PNG");
    return bytes;
}

app::ReceiptBranding receiptPdfBranding()
{
    app::ReceiptBranding b;
    b.ecoleNom = QStringLiteral("Groupe scolaire Horizon");
    // Written with a long dash, while the tests look for "Travail - Rigueur" with a hyphen: the
    // receipt is expected to replace the character.
    b.ecoleDevise = QStringLiteral("Travail – Rigueur");
    // The mixed case and the accents set this title apart from the preset's "REPUBLIQUE DE
    // GUINEE", as the text searches are case-sensitive.
    b.enteteTitre = QStringLiteral("République de Guinée");
    b.logoBytes = receiptPngBytes(QColor(0x1A, 0x52, 0x76));
    b.signatureBytes = receiptPngBytes(QColor(0x20, 0x20, 0x80));
    b.nomSignataire = QStringLiteral("Mamadou Camara");
    b.posteSignataire = QStringLiteral("Comptable");
    b.instanceId = 2;
    return b;
}

// Inputs of a complete receipt, from which tests blank or replace single fields. The date is given
// as 2024-09-05 and expected in print as "Le 05/09/2024"; class and group are expected joined as
// "7e année A".
InscriptionReceiptInputs receiptPdfInputs(const QString &nom = QStringLiteral("Diallo"))
{
    InscriptionReceiptInputs in;
    in.branding = receiptPdfBranding();
    in.anneeScolaire = QStringLiteral("2024-2025");
    in.classeNom = QStringLiteral("7e année");
    in.groupeNom = QStringLiteral("A");
    in.date = QStringLiteral("2024-09-05");
    in.matricule = QStringLiteral("ELV-0042");
    in.nom = nom;
    in.prenom = QStringLiteral("Fatoumata");
    in.nomParent = QStringLiteral("Ibrahima Diallo");
    in.telephoneParent = QStringLiteral("+224 620 00 00 00");
    // Together with the two detail lines this makes 50000 + 100000 + 10000 = 160000, the "160 000
    // GNF" looked for in each copy.
    in.montantInscription = 50000;
    // The second label is expected in print as "Frais de fournitures" and "Cahiers", without its
    // "Fourniture ·" prefix.
    in.lignesDetail = {{100000, QStringLiteral("Avance scolarite - Octobre")},
                       {10000, QString::fromUtf8("Fourniture · Cahiers")}};
    in.numeroRecu = QStringLiteral("https://api.ecole.gn/storage/recus/recu_paiement_77.pdf");
    in.paiementId = 77;
    in.montantRestant = 350000;
    return in;
}

// One entry of a batch. Unlike the single receipt's inputs, the date is already written day first
// and the discount is text.
InscriptionReceiptFormEntry receiptPdfEntry(const QString &nom, double inscription)
{
    InscriptionReceiptFormEntry e;
    e.nom = nom;
    e.prenom = QStringLiteral("Aminata");
    e.matricule = QStringLiteral("M-") + nom;
    e.classeNom = QStringLiteral("CP1");
    e.groupeNom = QStringLiteral("B");
    e.annee = QStringLiteral("2024-2025");
    e.montantInscription = inscription;
    e.date = QStringLiteral("05/09/2024");
    e.remiseInscription = QStringLiteral("5000");
    e.lignesDetail = {{60000, QStringLiteral("Avance scolarite - Tranche 1")}};
    e.montantRestant = 0;
    // Kept equal to the registration fee plus the one detail line: 50000 + 60000 gives the "110
    // 000 GNF" checked on the first page of the batch.
    e.montantTotal = inscription + 60000;
    return e;
}

// The first page as "<name>.png" in the folder TAVELO_SHOTS_DIR names.
void receiptPdfShot(QPdfDocument &pdf, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAVELO_SHOTS_DIR");
    // Without the variable nothing is written, so an ordinary run leaves no images behind. The
    // folder must already exist, since saving an image does not create it.
    if (dir.isEmpty())
        return;
    pdf.render(0, (pdf.pagePointSize(0) * 2).toSize()).save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QByteArray receiptPdfBuild(const InscriptionReceiptInputs &in)
{
    // The temporary service lives until the end of the full expression, so it outlasts the
    // coroutine that waitFor drives to its end.
    return QCoro::waitFor(InscriptionReceiptService().buildReceiptPdf(in));
}

// The halves of a page rendered at 2 px a point: of the inked pixels of
// either half, the share that differ clearly from the other half's pixel
// one half lower. The halves lie a fraction of a pixel apart, so a drawing
// alike stays near 1 %; a copy drawn 1 % narrower gives 8 %.
double receiptHalvesDifference(QPdfDocument &pdf, double offsetPoints)
{
    const QSizeF size = pdf.pagePointSize(0);
    const QImage rendered = pdf.render(0, (size * 2).toSize());
    // Unpainted parts come out transparent: on white, as printed.
    QImage page(rendered.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    // The unnamed painter is destroyed at the end of this statement, so drawing is finished before
    // the pixels are read.
    QPainter(&page).drawImage(0, 0, rendered);
    // Points to pixels at 2 px a point: an offset of 410.545 points gives 821.09, rounded to 821
    // rows.
    const int shift = int(std::lround(offsetPoints * 2));
    const int top = 14 * 2;
    int differing = 0;
    int inked = 0;
    // With a shift of 821 the rows run from 28 to 838. The lower copy begins at row 849, so
    // stopping 10 rows early keeps the upper row out of it, and the lowest row read, 838 + 821 =
    // 1659, is still on the page of 1684 rows.
    for (int y = top; y < top + shift - 10; ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb a = page.pixel(x, y);
            const QRgb b = page.pixel(x, y + shift);
            // A pixel counts as inked when either half is dark there, so a mark missing from one
            // copy is still counted.
            if (qGray(a) < 160 || qGray(b) < 160)
                ++inked;
            const int delta = std::abs(qGray(a) - qGray(b));
            // A difference above 96 needs one grey value below 159, which is already inked by the
            // test above. Differing pixels are therefore a subset of the inked ones and the result
            // stays between 0 and 1.
            if (delta > 96)
                ++differing;
        }
    }
    // A page without ink gives the worst value rather than a division by zero, so a blank page
    // cannot pass as two equal halves.
    return inked == 0 ? 1.0 : double(differing) / inked;
}

// The printing plug-in as the tests script it.
struct ReceiptFakePrinting {
    // The answer to "printingInfo"; the tests expect a print job when it is true and a share job
    // when it is false.
    bool canPrint = true;
    bool shareFails = false;
    // Method names in the order they arrived, unknown ones included. The list grows until a test
    // clears it.
    QStringList calls;
    // Arguments of the latest print or share call; the tests take the file name and the PDF bytes
    // from it.
    QVariantMap lastJob;

    ReceiptFakePrinting()
    {
        // The handler captures `this` and reads the flags at each call, so a test can change them
        // between two prints. The object has to stay where it was built as long as the handler is
        // set.
        engine::defaultMessenger()->setPlatformHandler(
            QString::fromUtf8(engine::channels::kPrinting),
            [this](const engine::MethodCall &call, const engine::MethodResult &result) {
                calls << call.method;
                if (call.method == QLatin1String("printingInfo")) {
                    result.success(QVariantMap{{QStringLiteral("canPrint"), canPrint}});
                } else if (call.method == QLatin1String("printPdf")) {
                    lastJob = call.arguments.toMap();
                    result.success(true);
                } else if (call.method == QLatin1String("sharePdf")) {
                    lastJob = call.arguments.toMap();
                    if (shareFails)
                        result.error(QStringLiteral("share_error"), QStringLiteral("no share sheet"));
                    else
                        result.success(true);
                } else {
                    result.notImplemented();
                }
            });
    }
    ~ReceiptFakePrinting()
    {
        // Replaces the handler with an empty one, since the old one points to an object that is
        // going away and the messenger is shared by the whole process.
        engine::defaultMessenger()->setPlatformHandler(QString::fromUtf8(engine::channels::kPrinting), {});
    }
};

// Turns the outcome into text: empty for success, otherwise the exception's message. The inputs
// are taken by value so that the coroutine owns them while it is suspended.
QCoro::Task<QString> receiptPrintCatching(InscriptionReceiptInputs in)
{
    try {
        co_await InscriptionReceiptService().printReceiptFromForm(std::move(in));
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

QCoro::Task<QString> receiptBatchCatching(app::ReceiptBranding branding, QList<InscriptionReceiptFormEntry> entries)
{
    try {
        co_await InscriptionReceiptService().printMultipleReceiptsFromForm(std::move(branding), std::move(entries));
    } catch (const std::invalid_argument &e) {
        co_return QStringLiteral("invalid: ") + QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

} // namespace

class InscriptionReceiptPdfTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One receipt: one A4 page holding the same copy twice, one above the
    // cut rule and one below, at the same place within its half.
    void oneA4PageWithTwoIdenticalHalves()
    {
        ReceiptPdfReading read(receiptPdfBuild(receiptPdfInputs()));
        QCOMPARE(read.pages(), 1);
        receiptPdfShot(read.pdf, QStringLiteral("receipt_one"));
        const QSizeF size = read.pdf.pagePointSize(0);
        // A4, 210 x 297 mm, in points.
        QVERIFY(std::abs(size.width() - 595.28) < 1 && std::abs(size.height() - 841.89) < 1);
        const QString text = read.text(0);
        for (const QString &shown : {QStringLiteral("Fatoumata Diallo"), QStringLiteral("ELV-0042"),
                                     QStringLiteral("Ibrahima Diallo"), QStringLiteral("7e année A"),
                                     QStringLiteral("Le 05/09/2024"), QStringLiteral("SC-77"),
                                     QStringLiteral("160 000 GNF"), QStringLiteral("350 000 GNF"),
                                     QStringLiteral("Inscription & avance"), QStringLiteral("Frais de fournitures"),
                                     QStringLiteral("Cahiers"), QStringLiteral("Mamadou Camara"),
                                     QStringLiteral("Travail - Rigueur"), QStringLiteral("Montant restant")}) {
            // Two means once in each copy. A value printed twice within one copy would give four
            // and fail as well.
            QVERIFY2(text.count(shown) == 2, qPrintable(shown + QStringLiteral(" x") + QString::number(text.count(shown))));
        }
        QVERIFY(!text.contains(QString::fromUtf8("Fourniture ·")));

        // Same place in each half: the offset of every pair is one half.
        const double offset = (841.89 - 28 - 7.2) / 2 + 7.2;
        for (const QString &anchor : {QStringLiteral("Fatoumata Diallo"), QStringLiteral("Le 05/09/2024"),
                                      QStringLiteral("Mamadou Camara"), QStringLiteral("Cahiers")}) {
            const QList<QRectF> boxes = read.boxes(0, anchor);
            QCOMPARE(boxes.size(), 2);
            // 14 + 410.545 - 7.2 = 417.345 is where the upper half ends, so the first occurrence
            // lies wholly within it.
            QVERIFY2(boxes[0].bottom() < 14 + offset - 7.2, qPrintable(anchor));
            QVERIFY2(std::abs(boxes[1].top() - boxes[0].top() - offset) < 0.6, qPrintable(anchor));
            QVERIFY2(std::abs(boxes[1].left() - boxes[0].left()) < 0.6, qPrintable(anchor));
        }
        // And drawn alike: the rendered halves match.
        QVERIFY(receiptHalvesDifference(read.pdf, offset) < 0.04);
    }

    // The header each style gives, in both copies.
    void headerFromTheStyle_data()
    {
        QTest::addColumn<QString>("style");
        // Texts expected exactly two times, once in each copy; the next column lists texts that
        // may not occur at all.
        QTest::addColumn<QStringList>("twice");
        QTest::addColumn<QStringList>("absent");
        // The title is set to "Mon titre" for every row, so the "République de Guinée" seen here
        // comes from the default header and not from the branding.
        QTest::newRow("not applicable: default header")
            << "default" << QStringList{"République de Guinée", "GROUPE SCOLAIRE HORIZON", "Travail - Rigueur"}
            << QStringList{"Mon titre", "Ligne trois"};
        QTest::newRow("applicable, no lines: the style's default lines")
            << "plain" << QStringList{"Mon titre", "Ligne trois", "GROUPE SCOLAIRE HORIZON"}
            << QStringList{"République de Guinée"};
        QTest::newRow("composed: zones, spans, footer")
            << "preset"
            << QStringList{"MENA-TFP", "IRE: Kaloum", "REPUBLIQUE DE GUINEE", "Solidarité", "CONTACTS : 620 00 00 00",
                           "MATERNELLE - PRIMAIRE"}
            << QStringList{"Mon titre"};
        // The banner is a plain coloured image, so the receipt's body is the only source of text
        // and none of the header texts may show up.
        QTest::newRow("image: the banner alone") << "banner" << QStringList{"Fatoumata Diallo"}
                                                 << QStringList{"République", "GROUPE SCOLAIRE", "Mon titre"};
    }
    void headerFromTheStyle()
    {
        QFETCH(QString, style);
        QFETCH(QStringList, twice);
        QFETCH(QStringList, absent);
        InscriptionReceiptInputs in = receiptPdfInputs();
        // Set whatever the style, so that a row listing these texts as absent shows that the style
        // really leaves them out.
        in.branding.enteteTitre = QStringLiteral("Mon titre");
        in.branding.enteteLigne3 = QStringLiteral("Ligne trois");
        in.branding.imgGaucheBytes = receiptPngBytes(QColor(0xC6, 0x28, 0x28));
        // "default" has no branch here: it keeps the style that the sample inputs come with.
        if (style == QLatin1String("plain")) {
            in.branding.enteteStyle.isApplicable = true;
        } else if (style == QLatin1String("preset")) {
            // The fourth argument, "Kaloum", is the one that shows in the "IRE:" line.
            in.branding.enteteStyle = app::EnteteRecuStyle::guineeSchoolPreset(
                QStringLiteral("Ratoma"), in.branding.ecoleNom, {}, QStringLiteral("Kaloum"),
                QStringLiteral("620 00 00 00"));
        } else if (style == QLatin1String("banner")) {
            in.branding.enteteStyle.isApplicable = true;
            in.branding.enteteStyle.mode = QStringLiteral("image");
            in.branding.bannerBytes = receiptPngBytes(QColor(0x00, 0x1F, 0x3F));
        }
        ReceiptPdfReading read(receiptPdfBuild(in));
        QCOMPARE(read.pages(), 1);
        receiptPdfShot(read.pdf, QStringLiteral("receipt_header_") + style);
        const QString text = read.text(0);
        for (const QString &shown : twice)
            QVERIFY2(text.count(shown) == 2, qPrintable(shown + QStringLiteral(" x") + QString::number(text.count(shown))));
        for (const QString &missing : absent)
            QVERIFY2(!text.contains(missing), qPrintable(missing));
    }

    // A remaining balance of a centime prints no row; two centimes do.
    void remainingBalanceRow_data()
    {
        QTest::addColumn<double>("restant");
        QTest::addColumn<int>("rows");
        // The expected numbers count both copies, so one printed row gives 2.
        QTest::newRow("0.01") << 0.01 << 0;
        QTest::newRow("0.02") << 0.02 << 2;
    }
    void remainingBalanceRow()
    {
        QFETCH(double, restant);
        QFETCH(int, rows);
        InscriptionReceiptInputs in = receiptPdfInputs();
        in.montantRestant = restant;
        // A lone space has to count as no name: the "Parent" row is expected to be missing, just
        // as the phone row is for an unset number.
        in.nomParent = QStringLiteral(" ");
        in.telephoneParent = std::nullopt;
        in.numeroRecu = std::nullopt;
        // With both the receipt number and the payment id unset there is nothing to make a
        // reference from, so no "SC-" may appear.
        in.paiementId = std::nullopt;
        ReceiptPdfReading read(receiptPdfBuild(in));
        const QString text = read.text(0);
        QCOMPARE(int(text.count(QStringLiteral("Montant restant"))), rows);
        QCOMPARE(int(text.count(QStringLiteral("Parent"))), 0);
        QCOMPARE(int(text.count(QStringLiteral("Téléphone"))), 0);
        QVERIFY(!text.contains(QStringLiteral("SC-")));
    }

    // A copy taller than its half is scaled down as a whole: still one page,
    // every row in both copies, the bottom copy above the page margin.
    void tallCopyIsScaledNotCut()
    {
        InscriptionReceiptInputs tall = receiptPdfInputs();
        tall.lignesDetail.clear();
        // Forty lines are meant to overflow a half. The last one is searched for below because
        // "Ligne 40" is part of no other label, whereas "Ligne 4" would also match it.
        for (int i = 1; i <= 40; ++i)
            tall.lignesDetail << ReceiptDetailLine{10000.0 + i, QStringLiteral("Avance scolarite - Ligne %1").arg(i)};
        tall.lignesDetail << ReceiptDetailLine{5000, QString::fromUtf8("Fourniture · Dernier cahier")};
        ReceiptPdfReading read(receiptPdfBuild(tall));
        QCOMPARE(read.pages(), 1);
        receiptPdfShot(read.pdf, QStringLiteral("receipt_tall"));
        const QString text = read.text(0);
        QCOMPARE(int(text.count(QStringLiteral("Ligne 40"))), 2);
        QCOMPARE(int(text.count(QStringLiteral("Dernier cahier"))), 2);
        const double offset = (841.89 - 28 - 7.2) / 2 + 7.2;
        const QList<QRectF> signer = read.boxes(0, QStringLiteral("Mamadou Camara"));
        QCOMPARE(signer.size(), 2);
        QVERIFY(signer[0].bottom() < 14 + offset - 7.2);
        // The bottom copy has to end above 827.89 points, where the lower page margin begins.
        QVERIFY(signer[1].bottom() < 841.89 - 14);
        // The offset is the same as for a receipt that is not scaled, so both copies must shrink
        // alike and keep their place within their halves.
        QVERIFY(std::abs(signer[1].top() - signer[0].top() - offset) < 0.6);
        // Smaller than in a receipt that fits its half.
        ReceiptPdfReading normal(receiptPdfBuild(receiptPdfInputs()));
        const QList<QRectF> normalSigner = normal.boxes(0, QStringLiteral("Mamadou Camara"));
        QCOMPARE(normalSigner.size(), 2);
        // Compares the height of the same text in both receipts; at least a tenth smaller shows
        // that the copy was scaled and not merely packed closer.
        QVERIFY(signer[0].height() < normalSigner[0].height() * 0.9);
        QVERIFY(receiptHalvesDifference(read.pdf, offset) < 0.04);
    }

    // A batch: one page per entry, in order, each with two copies of its student.
    void threeEntriesGiveThreePages()
    {
        // The middle entry has no registration fee, which lets the last check below show that its
        // row is left out.
        const QList<InscriptionReceiptFormEntry> entries{receiptPdfEntry(QStringLiteral("Bah"), 50000),
                                                         receiptPdfEntry(QStringLiteral("Sow"), 0),
                                                         receiptPdfEntry(QStringLiteral("Keita"), 45000)};
        const QByteArray bytes =
            QCoro::waitFor(InscriptionReceiptService().buildMultipleReceiptsPdf(receiptPdfBranding(), entries));
        ReceiptPdfReading read(bytes);
        QCOMPARE(read.pages(), 3);
        const QStringList names{QStringLiteral("Bah"), QStringLiteral("Sow"), QStringLiteral("Keita")};
        for (int page = 0; page < 3; ++page) {
            const QString text = read.text(page);
            for (int other = 0; other < 3; ++other) {
                // Two copies on the entry's own page and none on the others, which catches a wrong
                // order as well as mixed pages. The first name is part of the search because the
                // number "M-Bah" contains the surname too.
                const int expected = other == page ? 2 : 0;
                QCOMPARE(int(text.count(QStringLiteral("Aminata ") + names[other])), expected);
            }
        }
        QCOMPARE(int(read.text(0).count(QStringLiteral("Frais d'inscription (remise 5000 GNF)"))), 2);
        QCOMPARE(int(read.text(0).count(QStringLiteral("110 000 GNF"))), 2);
        QCOMPARE(int(read.text(1).count(QStringLiteral("Frais d'inscription"))), 0);
    }

    // The refusal has to come before the plug-in is asked anything: not even "printingInfo" may be
    // recorded.
    void noEntryIsRefused()
    {
        ReceiptFakePrinting printing;
        const QString outcome = QCoro::waitFor(receiptBatchCatching(receiptPdfBranding(), {}));
        QCOMPARE(outcome, QStringLiteral("invalid: Aucun élève pour générer les reçus"));
        QVERIFY(printing.calls.isEmpty());
    }

    // The print entry drops what is not an image, builds and hands the
    // document over under the receipt's file name.
    void printEntriesHandTheDocumentOver()
    {
        ReceiptFakePrinting printing;
        InscriptionReceiptInputs in = receiptPdfInputs();
        // The length is given because the data contains zero bytes: taken as a plain C string it
        // would end after the third byte.
        in.branding.logoBytes = QByteArray("BM\x36\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12);
        in.branding.cachetBytes = QByteArray("not an image at all");
        QCOMPARE(QCoro::waitFor(receiptPrintCatching(in)), QString());
        // The plug-in is asked first whether it can print, and only then is the document sent,
        // once.
        QCOMPARE(printing.calls, (QStringList{QStringLiteral("printingInfo"), QStringLiteral("printPdf")}));
        static const QRegularExpression single(QStringLiteral("^recu_\\d{8}_\\d{4}\\.pdf$"));
        QVERIFY(single.match(printing.lastJob.value(QStringLiteral("name")).toString()).hasMatch());
        ReceiptPdfReading read(printing.lastJob.value(QStringLiteral("bytes")).toByteArray());
        QCOMPARE(read.pages(), 1);
        // The stamp's bytes were no image, yet its caption still has to be printed in both copies.
        QCOMPARE(int(read.text(0).count(QStringLiteral("Cachet"))), 2);

        // A batch of two, where nothing can print: offered for saving.
        printing.calls.clear();
        printing.canPrint = false;
        const QList<InscriptionReceiptFormEntry> entries{receiptPdfEntry(QStringLiteral("Bah"), 50000),
                                                         receiptPdfEntry(QStringLiteral("Sow"), 0)};
        QCOMPARE(QCoro::waitFor(receiptBatchCatching(receiptPdfBranding(), entries)), QString());
        QCOMPARE(printing.calls, (QStringList{QStringLiteral("printingInfo"), QStringLiteral("sharePdf")}));
        // The name of a batch carries the number of receipts, here 2, ahead of the date and time
        // digits.
        static const QRegularExpression batch(QStringLiteral("^recu_2_\\d{8}_\\d{4}\\.pdf$"));
        QVERIFY(batch.match(printing.lastJob.value(QStringLiteral("name")).toString()).hasMatch());
        QCOMPARE(ReceiptPdfReading(printing.lastJob.value(QStringLiteral("bytes")).toByteArray()).pages(), 2);

        // A failed share reaches the caller.
        printing.shareFails = true;
        // canPrint is still false from the batch above, so this single receipt takes the share
        // path as well and meets the error scripted there.
        QVERIFY(QCoro::waitFor(receiptPrintCatching(receiptPdfInputs())).contains(QStringLiteral("no share sheet")));
    }
};

TAVELO_TEST(InscriptionReceiptPdfTest)

#include "inscription_receipt_pdf_test.moc"
