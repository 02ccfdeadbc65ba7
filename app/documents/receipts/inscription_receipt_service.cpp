/*
 * Builds payment receipts as A4 PDFs, one page per student, and hands them to the print helper.
 * Each build moves its inputs into a job for the document renderer; inside the job the branding
 * images are decoded, a receipt copy is composed and a painting of the full page height draws it.
 * The form entry points first drop images of an unrecognised format, then build, name and present
 * the file. The remaining functions are the rules for amounts, dates, receipt numbers, detail
 * lines and the verification link, and they use no state of the service object.
 */
#include "app/documents/receipts/inscription_receipt_service.h"

#include "app/services/http/ordered_json_object.h"

#include "app/documents/document_renderer.h"
#include "app/documents/pdf_print_helper.h"
#include "app/documents/receipts/receipt_copy.h"
#include "app/documents/receipts/receipt_copy_painter.h"
#include "app/documents/receipts/receipt_faces.h"
#include "app/documents/receipts/receipt_header.h"
#include "app/services/http/http_client.h"
#include "app/utils/money.h"
#include "app/utils/precise_date_time.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace app {

namespace {

constexpr double kReceiptPageMarginPoints = 14;
constexpr double kReceiptMmPerPoint = 25.4 / 72.0;

PdfDocument::Options receiptPdfOptions()
{
    PdfDocument::Options options;
    options.pageSize = QPageSize(QPageSize::A4);
    options.orientation = QPageLayout::Portrait;
    // The layout takes millimetres: 14 x 25.4 / 72 is about 4.94 mm on each side.
    const double m = kReceiptPageMarginPoints * kReceiptMmPerPoint;
    options.margins = QMarginsF(m, m, m, m);
    options.pageNumbers = false;
    options.title = QStringLiteral("Reçu de paiement");
    return options;
}

// Whole number, halves away from zero; 0 for a value that is not finite.
qint64 receiptWholeAmount(double amount)
{
    if (!std::isfinite(amount))
        return 0;
    // The clamp keeps the value inside the signed 64-bit range, about 9.22e18, because llround has
    // no defined result beyond it.
    return qint64(std::llround(std::clamp(amount, -9.0e18, 9.0e18)));
}

QString receiptTwoDigits(const QString &part)
{
    // Pads but never cuts: "5" becomes "05", while a longer part is returned as it is.
    return part.size() >= 2 ? part : part.rightJustified(2, QLatin1Char('0'));
}

std::optional<QDate> receiptIsoDate(const QString &text)
{
    const std::optional<PreciseDateTime> parsed = PreciseDateTime::parseIso(text);
    // A text that does not parse and one that parses to an invalid date are treated alike, so
    // callers go on to their own splitting.
    if (!parsed || !parsed->isValid())
        return std::nullopt;
    return parsed->dateTime().date();
}

// Equal shares, the last taking what the rounding leaves.
QList<ReceiptDetailLine> receiptSharedLines(double advance, const QStringList &labels)
{
    QList<ReceiptDetailLine> lines;
    const qsizetype n = labels.size();
    if (n == 0)
        return lines;
    // Shares are rounded down to whole units and the last one is found by subtraction, so the
    // lines add up to the advance: 100 over three labels gives 33, 33 and 34.
    const double each = std::floor(advance / double(n));
    for (qsizetype i = 0; i < n; ++i) {
        const double amount = i + 1 < n ? each : advance - each * double(n - 1);
        lines << ReceiptDetailLine{amount, labels[i]};
    }
    return lines;
}

// Maps a batch entry to the inputs of a single receipt, so that both builds share
// ReceiptCopy::build. The entry's remiseInscription has no field there and is passed to that call
// separately. The remaining and total amounts are set even when they are 0, whereas a single
// receipt may leave them out.
InscriptionReceiptInputs receiptInputsOfEntry(const ReceiptBranding &branding, const InscriptionReceiptFormEntry &e)
{
    InscriptionReceiptInputs in;
    in.branding = branding;
    in.nom = e.nom;
    in.prenom = e.prenom;
    in.matricule = e.matricule;
    in.telephoneParent = e.telephoneParent;
    in.nomParent = e.nomParent;
    in.classeNom = e.classeNom;
    in.groupeNom = e.groupeNom;
    in.anneeScolaire = e.annee;
    in.montantInscription = e.montantInscription;
    in.date = e.date;
    in.remise = e.remise;
    in.lignesDetail = e.lignesDetail;
    in.montantRestant = e.montantRestant;
    in.numeroRecu = e.numeroRecu;
    in.montantTotal = e.montantTotal;
    return in;
}

QImage receiptDecodedImage(const std::optional<QByteArray> &bytes)
{
    // Bytes that cannot be decoded give a null image, the same result as no bytes at all.
    return bytes && !bytes->isEmpty() ? QImage::fromData(*bytes) : QImage();
}

// Clears the images whose leading bytes are not recognised. The fields are listed by hand, so a
// new image in the branding needs its own line here to be filtered.
ReceiptBranding receiptSanitizedBranding(ReceiptBranding branding)
{
    branding.bannerBytes = InscriptionReceiptService::sanitizeImageBytes(branding.bannerBytes);
    branding.cachetBytes = InscriptionReceiptService::sanitizeImageBytes(branding.cachetBytes);
    branding.imgDroiteBytes = InscriptionReceiptService::sanitizeImageBytes(branding.imgDroiteBytes);
    branding.imgGaucheBytes = InscriptionReceiptService::sanitizeImageBytes(branding.imgGaucheBytes);
    branding.logoBytes = InscriptionReceiptService::sanitizeImageBytes(branding.logoBytes);
    branding.signatureBytes = InscriptionReceiptService::sanitizeImageBytes(branding.signatureBytes);
    return branding;
}

} // namespace

// A null messenger is allowed: the print helper then uses the default one. A given messenger must
// outlive the print calls made through this object.
InscriptionReceiptService::InscriptionReceiptService(engine::Messenger *messenger)
    : m_messenger(messenger)
{
}

// ---- building ----

QCoro::Task<QByteArray> InscriptionReceiptService::buildReceiptPdf(InscriptionReceiptInputs inputs) const
{
    const ReceiptFaces faces = ReceiptFaces::load();
    // Must be computed before the inputs are moved into the job below.
    const double density = halfPageDensity(inputs.lignesDetail, inputs.remise, inputs.montantInscription);
    const QString family = faces.family();
    // The job owns all it needs and does not capture the service, so it can run on another thread
    // while this coroutine is suspended.
    DocumentRenderer::PdfJob job = [inputs = std::move(inputs), density, family](PdfDocument &document) {
        const ReceiptHeader header = ReceiptHeader::fromBranding(inputs.branding);
        const ReceiptCopy copy =
            ReceiptCopy::build(inputs, std::nullopt, density, header, receiptDecodedImage(inputs.branding.signatureBytes),
                               receiptDecodedImage(inputs.branding.cachetBytes));
        // contentSize is in points but addPainting takes millimetres. With these margins the
        // content is about 287 mm high, so the one block fills the page.
        const double height = document.contentSize().height() * kReceiptMmPerPoint;
        // The document draws its pages in finish, when the job's locals may be gone, so the
        // painting keeps its own copy and font family.
        document.addPainting(height, [copy, family](QPainter &painter, const QRectF &area) {
            ReceiptCopyPainter::drawPage(painter, area, copy, family);
        });
    };
    const PdfDocument::Options options = receiptPdfOptions();
    QByteArray bytes = co_await DocumentRenderer::renderPdf(options, std::move(job));
    co_return bytes;
}

QCoro::Task<QByteArray> InscriptionReceiptService::buildMultipleReceiptsPdf(
    ReceiptBranding branding, QList<InscriptionReceiptFormEntry> entries) const
{
    // Thrown inside a coroutine, so the caller receives it when awaiting the task.
    if (entries.isEmpty())
        throw std::invalid_argument("Aucun élève pour générer les reçus");
    const ReceiptFaces faces = ReceiptFaces::load();
    const QString family = faces.family();
    DocumentRenderer::PdfJob job = [branding = std::move(branding), entries = std::move(entries),
                                    family](PdfDocument &document) {
        // The branding is decoded once for the whole document.
        const ReceiptHeader header = ReceiptHeader::fromBranding(branding);
        const QImage signature = receiptDecodedImage(branding.signatureBytes);
        const QImage cachet = receiptDecodedImage(branding.cachetBytes);
        const double height = document.contentSize().height() * kReceiptMmPerPoint;
        // Density is worked out for each entry, so a student with many lines gets a tighter page
        // without changing the others. Each block takes the full content height, which sends the
        // next student to a new page.
        for (const InscriptionReceiptFormEntry &entry : entries) {
            const double density = halfPageDensity(entry.lignesDetail, entry.remise, entry.montantInscription);
            const ReceiptCopy copy = ReceiptCopy::build(receiptInputsOfEntry(branding, entry), entry.remiseInscription,
                                                        density, header, signature, cachet);
            document.addPainting(height, [copy, family](QPainter &painter, const QRectF &area) {
                ReceiptCopyPainter::drawPage(painter, area, copy, family);
            });
        }
    };
    const PdfDocument::Options options = receiptPdfOptions();
    QByteArray bytes = co_await DocumentRenderer::renderPdf(options, std::move(job));
    co_return bytes;
}

// ---- printing ----

QCoro::Task<> InscriptionReceiptService::printReceiptFromForm(InscriptionReceiptInputs inputs) const
{
    // The filter is applied here, not in buildReceiptPdf, which tries to decode whatever image
    // bytes it is given.
    inputs.branding = receiptSanitizedBranding(std::move(inputs.branding));
    const QByteArray bytes = co_await buildReceiptPdf(std::move(inputs));
    const QString name = receiptPdfFilename(1);
    co_await presentPdfForPrint(bytes, name);
}

QCoro::Task<> InscriptionReceiptService::printMultipleReceiptsFromForm(ReceiptBranding branding,
                                                                      QList<InscriptionReceiptFormEntry> entries) const
{
    // Read before the entries are moved into the build call; the file name needs the count
    // afterwards.
    const int count = int(entries.size());
    ReceiptBranding sanitized = receiptSanitizedBranding(std::move(branding));
    const QByteArray bytes = co_await buildMultipleReceiptsPdf(std::move(sanitized), std::move(entries));
    const QString name = receiptPdfFilename(count);
    co_await presentPdfForPrint(bytes, name);
}

QCoro::Task<> InscriptionReceiptService::presentPdfForPrint(QByteArray bytes, QString fileName) const
{
    // The helper's result is dropped, so callers cannot tell a sent job from a cancelled one or
    // from a file offered for sharing. They only notice the exception raised when both routes
    // fail.
    co_await PdfPrintHelper::print(std::move(bytes), std::move(fileName), m_messenger);
}

// ---- density and images ----

int InscriptionReceiptService::detailLineCount(const QList<ReceiptDetailLine> &lignesDetail,
                                               const std::optional<QString> &remise, double montantInscription)
{
    // Counts the lines that have something to show: three detail lines, one of them at zero, plus
    // a registration fee and a discount make 4. A discount that is not a number counts as 0 and
    // adds nothing.
    int count = 0;
    for (const ReceiptDetailLine &line : lignesDetail)
        count += line.amount > 0 ? 1 : 0;
    if (montantInscription > 0)
        ++count;
    if (remiseValue(remise) > 0)
        ++count;
    return count;
}

double InscriptionReceiptService::halfPageDensity(const QList<ReceiptDetailLine> &lignesDetail,
                                                  const std::optional<QString> &remise, double montantInscription)
{
    // The limits are inclusive, so 4 lines keep the factor 1.0, 5 give 0.88, 9 give 0.78, and from
    // 13 on it stays at 0.70.
    const int count = detailLineCount(lignesDetail, remise, montantInscription);
    if (count <= 4)
        return 1.0;
    if (count <= 8)
        return 0.88;
    if (count <= 12)
        return 0.78;
    return 0.70;
}

std::optional<QByteArray> InscriptionReceiptService::sanitizeImageBytes(const std::optional<QByteArray> &bytes)
{
    if (!bytes || bytes->size() < 8)
        return std::nullopt;
    const QByteArray &b = *bytes;
    // Only the leading bytes are compared. An image that passes may still be damaged further on;
    // decoding it then gives a null image.
    if (b.startsWith(QByteArray::fromHex("FFD8FF")) || b.startsWith(QByteArray::fromHex("89504E47"))
        || b.startsWith("GIF"))
        return bytes;
    // RIFF is a container shared with other formats such as WAV audio, so the format name at bytes
    // 8 to 11 must match too, which takes at least 12 bytes.
    if (b.startsWith("RIFF") && b.size() >= 12 && b.mid(8, 4) == "WEBP")
        return bytes;
    return std::nullopt;
}

// ---- content rules ----

QString InscriptionReceiptService::normalizeText(const std::optional<QString> &text)
{
    if (!text)
        return {};
    // Curly quotes and long dashes become their plain ASCII forms, one character for one, so the
    // length of the text does not change.
    QString out = *text;
    out.replace(QChar(0x2019), QLatin1Char('\''));
    out.replace(QChar(0x2018), QLatin1Char('\''));
    out.replace(QChar(0x201C), QLatin1Char('"'));
    out.replace(QChar(0x201D), QLatin1Char('"'));
    out.replace(QChar(0x2013), QLatin1Char('-'));
    out.replace(QChar(0x2014), QLatin1Char('-'));
    return out;
}

QString InscriptionReceiptService::formatGnf(double amount)
{
    // Rounding comes before grouping: 1500.5 is shown as 1501, and an amount that is not finite as
    // 0.
    return Money::groupedDigits(receiptWholeAmount(amount));
}

QString InscriptionReceiptService::formatReceiptDate(const QString &date)
{
    const QString text = date.trimmed();
    if (const std::optional<QDate> iso = receiptIsoDate(text)) {
        return QStringLiteral("%1/%2/%3")
            .arg(iso->day(), 2, 10, QLatin1Char('0'))
            .arg(iso->month(), 2, 10, QLatin1Char('0'))
            .arg(iso->year());
    }
    // Handles year-first dates that the ISO parser turned down: 2024/3/5 becomes 05/03/2024. The
    // test is a first part of four characters, so a text already in day/month/year order is
    // returned unchanged apart from trimming.
    static const QRegularExpression separators(QStringLiteral("[/-]"));
    const QStringList parts = text.split(separators);
    if (parts.size() == 3 && parts[0].size() == 4)
        return receiptTwoDigits(parts[2]) + QLatin1Char('/') + receiptTwoDigits(parts[1]) + QLatin1Char('/') + parts[0];
    return text;
}

QString InscriptionReceiptService::qrDateYmd(const QString &date)
{
    const QString text = date.trimmed();
    if (const std::optional<QDate> iso = receiptIsoDate(text))
        return iso->toString(Qt::ISODate);
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() == 3) {
        static const QRegularExpression whole(QStringLiteral("^\\d+$"));
        const bool allWhole = std::all_of(parts.cbegin(), parts.cend(),
                                          [](const QString &p) { return whole.match(p).hasMatch(); });
        // Day comes first here: 5/3/2024 becomes 2024-03-05. The parts are only checked to be
        // digits, not to form a calendar date, and any other text is passed on trimmed.
        if (allWhole) {
            return parts[2].rightJustified(4, QLatin1Char('0')) + QLatin1Char('-') + receiptTwoDigits(parts[1])
                   + QLatin1Char('-') + receiptTwoDigits(parts[0]);
        }
    }
    return text;
}

std::optional<QString> InscriptionReceiptService::displayableNumeroRecu(const std::optional<QString> &numeroRecu,
                                                                        std::optional<qint64> paiementId)
{
    const QString numero = numeroRecu.value_or(QString()).trimmed();
    // Prepared first because several exits below fall back to it; without a payment id the
    // fallback is no number at all.
    const std::optional<QString> fromPayment =
        paiementId ? std::optional<QString>(QStringLiteral("SC-") + QString::number(*paiementId)) : std::nullopt;
    if (numero.isEmpty())
        return fromPayment;
    const QString lower = numero.toLower();
    // One sign of a stored file is enough, and the tests use the lower-cased copy so that an
    // ending such as .PDF counts too.
    const bool storedFile = lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))
                            || lower.contains(QLatin1String("/storage/")) || lower.contains(QLatin1String("\\storage\\"))
                            || lower.endsWith(QLatin1String(".pdf")) || lower.contains(QLatin1String("recu_paiement_"));
    if (storedFile) {
        static const QRegularExpression paiement(QStringLiteral("recu_paiement_(\\d+)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        // The number after this marker is preferred to other digits in the path:
        // recu_paiement_1234.pdf gives SC-1234, whatever year or folder number stands around it.
        const QRegularExpressionMatch match = paiement.match(numero);
        if (match.hasMatch())
            return QStringLiteral("SC-") + match.captured(1);
        static const QRegularExpression digits(QStringLiteral("\\d{4,}"));
        QString last;
        // Each match overwrites the one before, so the last run of at least four digits wins: in
        // /storage/2024/recu_00157.pdf the year is found first, but the result is SC-00157.
        for (auto it = digits.globalMatch(numero); it.hasNext();)
            last = it.next().captured(0);
        if (!last.isEmpty())
            return QStringLiteral("SC-") + last;
        return fromPayment;
    }
    // A longer text is not cut to fit; it is replaced by the number made from the payment id, or
    // by none.
    if (numero.size() <= 48)
        return numero;
    return fromPayment;
}

QString InscriptionReceiptService::displayDetailLabel(const QString &label)
{
    const QString trimmed = label.trimmed();
    const QString lower = trimmed.toLower();
    // The bare word with a space must come last, because it also matches the first and third
    // prefixes and would leave their separator behind: "Fourniture - Cahier" has to give "Cahier",
    // not "- Cahier".
    for (const QString &prefix : {QStringLiteral("fourniture · "), QStringLiteral("fourniture: "),
                                  QStringLiteral("fourniture - "), QStringLiteral("fourniture ")}) {
        // The match ignores case, but the cut is made on the trimmed original, so the rest of the
        // label keeps its capitals.
        if (lower.startsWith(prefix))
            return trimmed.mid(prefix.size()).trimmed();
    }
    return trimmed;
}

double InscriptionReceiptService::remiseValue(const std::optional<QString> &remise)
{
    const QString text = remise.value_or(QString()).trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

QList<ReceiptDetailLine> InscriptionReceiptService::buildInscriptionPaidDetailLines(
    const QMap<QString, double> &montants, const QString &modalite, const QStringList &moisSelectionnes,
    const std::optional<QList<double>> &montantsTranches, std::optional<int> nombreTranches, double avance)
{
    // Written as a negation so that a NaN advance is also refused. When amounts are given, the
    // work goes on even with an advance of 0.
    if (!(avance > 0.01) && montants.isEmpty())
        return {};
    const QString mode = modalite.trimmed().toLower();
    const QString prefix = QStringLiteral("Avance scolarite - ");
    if (mode == QLatin1String("mois") && !moisSelectionnes.isEmpty()) {
        QList<ReceiptDetailLine> lines;
        // Walks the selected months rather than the map, so the lines follow the order of the
        // selection and amounts of other months are ignored.
        for (const QString &mois : moisSelectionnes) {
            const double amount = montants.value(mois, 0);
            if (amount > 0)
                lines << ReceiptDetailLine{amount, prefix + mois};
        }
        if (!lines.isEmpty())
            return lines;
        // No selected month has a positive amount of its own, so the advance is shared equally
        // among all of them.
        QStringList labels;
        for (const QString &mois : moisSelectionnes)
            labels << prefix + mois;
        return receiptSharedLines(avance, labels);
    }
    // A missing or negative count becomes 0, which skips the instalment branch; the upper limit
    // bounds the number of lines.
    const int n = std::clamp(nombreTranches.value_or(0), 0, 24);
    if (mode == QLatin1String("tranche") && n > 0) {
        auto label = [&prefix](int i) { return prefix + QStringLiteral("Tranche ") + QString::number(i); };
        QList<ReceiptDetailLine> lines;
        for (int i = 1; i <= n; ++i) {
            // First source: the map, whose keys count from 1 (tranche_1, tranche_2). If it yields
            // a single positive amount, the list and the advance are not consulted.
            const double amount = montants.value(QStringLiteral("tranche_") + QString::number(i), 0);
            if (amount > 0)
                lines << ReceiptDetailLine{amount, label(i)};
        }
        if (!lines.isEmpty())
            return lines;
        if (montantsTranches && !montantsTranches->isEmpty()) {
            double sum = 0;
            // Second source: the list, where index 0 is instalment 1. It may be shorter or longer
            // than the count, so the loop stops at whichever ends first.
            for (int i = 1; i <= n && i <= montantsTranches->size(); ++i) {
                const double amount = montantsTranches->at(i - 1);
                if (amount > 0) {
                    lines << ReceiptDetailLine{amount, label(i)};
                    sum += amount;
                }
            }
            if (!lines.isEmpty()) {
                const double difference = avance - sum;
                // The last line absorbs the gap so that the lines add up to the advance: 500 and
                // 300 against an advance of 1000 become 500 and 500. The gap can be negative and
                // lower that line; one of 0.5 or less is left as rounding.
                if (std::abs(difference) > 0.5)
                    lines.last().amount += difference;
                return lines;
            }
        }
        // Neither source gave a positive amount, so the advance is spread over all the
        // instalments, the last taking the remainder.
        QStringList labels;
        for (int i = 1; i <= n; ++i)
            labels << label(i);
        return receiptSharedLines(avance, labels);
    }
    // Reached by any other payment mode, and by months without a selection or instalments without
    // a count: the whole advance stays on one line.
    return {ReceiptDetailLine{avance, QStringLiteral("Avance scolarite")}};
}

// ---- verification code ----

ReceiptQrPayload InscriptionReceiptService::qrPayload(const ReceiptQrValues &v)
{
    // Pairs are appended in the order they will have in the token, so moving a block changes the
    // encoded text. The type, the amount and the date are always present; the other fields are
    // left out when absent or empty, which keeps the QR code small.
    ReceiptQrPayload payload;
    payload << qMakePair(QStringLiteral("t"), QJsonValue(QStringLiteral("recu_inscription")));
    if (v.paiementId)
        payload << qMakePair(QStringLiteral("pid"), QJsonValue(*v.paiementId));
    if (v.instanceId)
        payload << qMakePair(QStringLiteral("iid"), QJsonValue(*v.instanceId));
    if (v.numero && !v.numero->isEmpty())
        payload << qMakePair(QStringLiteral("numero"), QJsonValue(*v.numero));
    if (!v.matricule.isEmpty())
        payload << qMakePair(QStringLiteral("matricule"), QJsonValue(v.matricule));
    // The amount travels as text holding a whole number: 150000.4 is written "150000", without
    // grouping or decimals.
    payload << qMakePair(QStringLiteral("montant"), QJsonValue(QString::number(receiptWholeAmount(v.montant))));
    payload << qMakePair(QStringLiteral("date"), QJsonValue(qrDateYmd(v.date)));
    const QPair<QString, QString> names[] = {{QStringLiteral("nom"), v.nom.trimmed()},
                                             {QStringLiteral("prenom"), v.prenom.trimmed()},
                                             {QStringLiteral("classe"), v.classe.trimmed()},
                                             {QStringLiteral("ecole"), v.ecole.trimmed()}};
    // The names were trimmed above, so one made only of spaces is left out; the number and
    // matricule are tested and written as given.
    for (const auto &[key, value] : names) {
        if (!value.isEmpty())
            payload << qMakePair(key, QJsonValue(value));
    }
    return payload;
}

QString InscriptionReceiptService::encodeVerifyToken(const ReceiptQrPayload &payload)
{
    // The keys keep their order: the verification page reads them so.
    OrderedJsonObject json;
    for (const auto &[key, value] : payload)
        json.insert(key, value);
    // The URL alphabet uses - and _ in place of + and /, and the padding is dropped, so the token
    // can stand in a query string without escapes.
    return QString::fromLatin1(json.toJson().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString InscriptionReceiptService::verifyUrl(const QString &token, const QString &apiBaseUrl)
{
    QString origin = apiBaseUrl.isEmpty() ? defaultApiBaseUrl() : apiBaseUrl;
    // The receipt page is addressed outside the API path, so a base ending in /api or /api/ loses
    // that part. The longer ending is removed with its slash, so both forms give the same link.
    if (origin.endsWith(QLatin1String("/api/")))
        origin.chop(5);
    else if (origin.endsWith(QLatin1String("/api")))
        origin.chop(4);
    // A token from encodeVerifyToken passes through this encoding unchanged; it matters for tokens
    // holding reserved characters.
    return origin + QStringLiteral("/recu?t=") + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

QString InscriptionReceiptService::recuInscriptionQrPayload(const ReceiptQrValues &values, const QString &apiBaseUrl)
{
    return verifyUrl(encodeVerifyToken(qrPayload(values)), apiBaseUrl);
}

QString InscriptionReceiptService::receiptPdfFilename(int count, const QDateTime &now)
{
    // The stamp stops at minutes. At 09:05 on 2 January 2024, three receipts give
    // recu_3_20240102_0905.pdf, and a single one gives recu_20240102_0905.pdf.
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd_HHmm"));
    if (count >= 2)
        return QStringLiteral("recu_%1_%2.pdf").arg(count).arg(stamp);
    return QStringLiteral("recu_%1.pdf").arg(stamp);
}

} // namespace app
