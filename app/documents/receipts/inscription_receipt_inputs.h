#pragma once

#include "app/data/models/receipt_branding.h"
#include "app/documents/receipts/receipt_detail_line.h"

#include <QList>
#include <QString>

#include <optional>

namespace app {

// What one payment receipt shows. Callers fill it from their own records
// (an enrolment, a tuition or registration payment) and the branding.
struct InscriptionReceiptInputs {
    ReceiptBranding branding;
    QString anneeScolaire;
    QString classeNom;
    QString date; // ISO date or date-time, or day/month/year
    double montantPaye = 0; // a payment that is neither tuition nor registration
    double montantInscription = 0;
    double montantScolarite = 0; // used when no detail line is given
    QString groupeNom;
    QString matricule;
    std::optional<double> montantTotal; // for the QR code; else the printed total
    QString nom;
    std::optional<QString> nomParent;
    std::optional<QString> numeroRecu; // number, reference, or a stored file's path or URL
    std::optional<qint64> paiementId;
    QString prenom;
    std::optional<QString> remise; // decimal text
    std::optional<QString> telephoneParent;
    QList<ReceiptDetailLine> lignesDetail;
    std::optional<double> montantRestant;
};

} // namespace app
