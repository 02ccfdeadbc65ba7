#pragma once

#include "app/documents/receipts/inscription_receipt_form_entry.h"
#include "app/documents/receipts/inscription_receipt_inputs.h"
#include "app/documents/receipts/receipt_qr_values.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace engine {
class Messenger;
}

namespace app {

// The payment receipt every payment of the school prints: one A4 page with
// two identical copies (top and bottom half, a cut rule between), one page
// per student for a batch. Holds no state; each build makes a new document
// (drawn on a worker thread) and returns its bytes.
class InscriptionReceiptService {
public:
    // `messenger`: where the printing plug-in answers (the running engine's
    // when none is given).
    explicit InscriptionReceiptService(engine::Messenger *messenger = nullptr);

    // One receipt: a one-page PDF. Throws std::runtime_error when no text
    // face can be loaded.
    QCoro::Task<QByteArray> buildReceiptPdf(InscriptionReceiptInputs inputs) const;
    // One page per entry, in order. Throws std::invalid_argument
    // ("Aucun élève pour générer les reçus") for no entry.
    QCoro::Task<QByteArray> buildMultipleReceiptsPdf(ReceiptBranding branding,
                                                     QList<InscriptionReceiptFormEntry> entries) const;

    // The print entries: images that are not an accepted image are dropped,
    // the document is built and handed to the print facility (saving as the
    // fallback). Failures reach the caller.
    QCoro::Task<> printReceiptFromForm(InscriptionReceiptInputs inputs) const;
    QCoro::Task<> printMultipleReceiptsFromForm(ReceiptBranding branding,
                                               QList<InscriptionReceiptFormEntry> entries) const;
    QCoro::Task<> presentPdfForPrint(QByteArray bytes, QString fileName) const;

    // Density of a copy: 1.0 up to 4 lines, 0.88 up to 8, 0.78 up to 12,
    // 0.70 beyond.
    static double halfPageDensity(const QList<ReceiptDetailLine> &lignesDetail, const std::optional<QString> &remise,
                                  double montantInscription);
    static int detailLineCount(const QList<ReceiptDetailLine> &lignesDetail, const std::optional<QString> &remise,
                               double montantInscription);
    // The bytes when they are a JPEG, PNG, GIF or WebP image, else none.
    static std::optional<QByteArray> sanitizeImageBytes(const std::optional<QByteArray> &bytes);

    // Content rules.
    // Typographic quotes and dashes made plain; none gives "".
    static QString normalizeText(const std::optional<QString> &text);
    // Whole francs, a space every three digits: "1 234 568", "-1 500".
    static QString formatGnf(double amount);
    // Day/month/year for the "Le ..." line.
    static QString formatReceiptDate(const QString &date);
    // Year-month-day for the verification code.
    static QString qrDateYmd(const QString &date);
    // "SC-" references for stored receipt files and missing numbers.
    static std::optional<QString> displayableNumeroRecu(const std::optional<QString> &numeroRecu,
                                                        std::optional<qint64> paiementId);
    // A supply label without its "Fourniture · " prefix.
    static QString displayDetailLabel(const QString &label);
    // A discount text as a number; 0 when it is not one.
    static double remiseValue(const std::optional<QString> &remise);

    // The paid lines of an enrolment's advance, per month ("mois") or per
    // instalment ("tranche"; amounts keyed "tranche_1"...).
    static QList<ReceiptDetailLine> buildInscriptionPaidDetailLines(const QMap<QString, double> &montants,
                                                                    const QString &modalite,
                                                                    const QStringList &moisSelectionnes,
                                                                    const std::optional<QList<double>> &montantsTranches,
                                                                    std::optional<int> nombreTranches, double avance);

    // Verification code: the payload, its token (URL-safe base64 of the
    // compact JSON, no "="), and the address carrying it.
    static ReceiptQrPayload qrPayload(const ReceiptQrValues &values);
    static QString encodeVerifyToken(const ReceiptQrPayload &payload);
    // `apiBaseUrl` empty: the build's back end address.
    static QString verifyUrl(const QString &token, const QString &apiBaseUrl = {});
    static QString recuInscriptionQrPayload(const ReceiptQrValues &values, const QString &apiBaseUrl = {});

    // "recu_YYYYMMDD_HHMM.pdf", or "recu_N_YYYYMMDD_HHMM.pdf" for N >= 2.
    static QString receiptPdfFilename(int count = 1, const QDateTime &now = QDateTime::currentDateTime());

private:
    engine::Messenger *m_messenger = nullptr;
};

} // namespace app
