#pragma once

#include "app/documents/receipts/receipt_detail_line.h"

#include <QList>
#include <QString>

#include <optional>

namespace app {

// One student of a batch receipt document (one page each).
struct InscriptionReceiptFormEntry {
    QString nom;
    QString prenom;
    QString matricule;
    std::optional<QString> telephoneParent;
    std::optional<QString> nomParent;
    QString classeNom;
    QString groupeNom;
    QString annee;
    double montantInscription = 0;
    QString date;
    std::optional<QString> remiseInscription; // registration-fee discount, decimal text
    std::optional<QString> remise;
    QList<ReceiptDetailLine> lignesDetail;
    double montantRestant = 0;
    std::optional<QString> numeroRecu;
    double montantTotal = 0;
};

} // namespace app
