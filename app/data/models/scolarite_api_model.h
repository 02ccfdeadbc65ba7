#pragma once

#include "app/data/models/scolarite_classe_info.h"
#include "app/data/models/scolarite_eleve_info.h"
#include "app/data/models/scolarite_groupe_info.h"
#include "app/data/models/scolarite_mois_info.h"
#include "app/data/models/scolarite_paiement_info.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The tuition account of one student as the back end reports it, or as the
// local tuition cache keeps its JSON.
struct ScolariteApiModel
{
    std::optional<qint64> id;
    std::optional<QString> typePaiement;
    std::optional<QString> modalitePaiement;
    std::optional<QString> modePaiement; // "mois", "tranche", "annuelle" or "annuel"
    std::optional<double> reduction;
    std::optional<double> montantPayer;
    std::optional<double> montantTotal;
    std::optional<double> montantRestant;
    std::optional<QString> status;
    std::optional<QString> recu;
    std::optional<QString> recuPieceJointe;
    bool canSendPaymentReminder = false;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<qint64> compteJournalierId;
    std::optional<ScolariteEleveInfo> eleve; // shared with the student records
    std::optional<scolarite::ClasseInfo> classe;
    std::optional<scolarite::GroupeInfo> groupe;
    std::optional<QList<scolarite::PaiementInfo>> paiements;
    std::optional<QList<scolarite::MoisInfo>> mois;

    // Throws json::FormatError when a text key holds another kind; every
    // other malformed value gives none, 0, false or is dropped.
    static ScolariteApiModel fromMap(const QVariantMap &map);
    static ScolariteApiModel fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    // Number of paid lines of `mois`.
    int echeancesPaidCount() const;
    bool hasEcheanceLines() const;
    // Up to four labels of the unpaid lines joined with ", ", then "…" when
    // more remain; none when no unpaid line has a label.
    std::optional<QString> echeancesUnpaidLabelsShort() const;
};

} // namespace app
