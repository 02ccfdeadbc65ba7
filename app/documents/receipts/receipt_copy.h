#pragma once

#include "app/documents/qr_code.h"
#include "app/documents/receipts/receipt_detail_line.h"
#include "app/documents/receipts/receipt_header.h"

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace app {

struct InscriptionReceiptInputs;

// One copy of a receipt, every value resolved: what each part of the copy
// shows, in the order it is drawn. Built once per page, drawn twice.
struct ReceiptCopy {
    struct Table {
        QString title;
        QList<ReceiptDetailLine> lines;
    };

    ReceiptHeader header;
    double density = 1.0; // 0.65 to 1.0
    // Student block.
    QString matricule;
    QString eleve;
    QString parent; // empty: no line
    QString telephone; // empty: no line
    QString classe;
    QString annee; // empty: no line
    QString date; // as printed
    std::optional<QString> reference;
    QString verifyUrl;
    std::optional<QrCode> qrCode;
    // Detail tables (one, or two side by side) and totals.
    QList<Table> tables;
    double total = 0;
    std::optional<double> montantRestant; // shown above 0.01
    // Signature and stamp.
    QImage signature;
    QImage cachet;
    QString nomSignataire;
    QString posteSignataire;

    // `remiseInscription`: the registration-fee discount of a batch entry.
    // `header` and the two images are the branding's, decoded once per document.
    static ReceiptCopy build(const InscriptionReceiptInputs &inputs, const std::optional<QString> &remiseInscription,
                             double density, const ReceiptHeader &header, const QImage &signature,
                             const QImage &cachet);
};

} // namespace app
