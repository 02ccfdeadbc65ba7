#pragma once

#include "app/data/models/compte_journalier_info.h"
#include "app/data/models/frais_inscription_eleve_info.h"
#include "app/data/models/paiement_inscription_annee_info.h"
#include "app/data/models/paiement_inscription_classe_info.h"
#include "app/data/models/paiement_inscription_groupe_info.h"
#include "app/data/models/paiement_inscription_info.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// One payment of a registration or re-registration fee, as the back end
// lists it and the local list cache keeps its JSON.
struct PaiementInscriptionApiModel
{
    std::optional<qint64> id;
    std::optional<double> montant;
    std::optional<QString> mode; // payment means ("mode", else "moyen_paiement")
    std::optional<QString> typePaiement;
    std::optional<QString> recuGenere; // "local://recu_inscription_…" when made offline
    std::optional<QString> numeroRecu;
    std::optional<QString> datePaiement;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<FraisInscriptionEleveInfo> eleve; // shared with the student records
    std::optional<paiement_inscription::ClasseInfo> classe;
    std::optional<paiement_inscription::GroupeInfo> groupe;
    std::optional<paiement_inscription::InscriptionInfo> inscription;
    std::optional<paiement_inscription::AnneeInfo> annee;
    std::optional<qint64> compteJournalierId;
    std::optional<CompteJournalierInfo> compteJournalier;

    // Throws json::FormatError when a text key holds another kind.
    static PaiementInscriptionApiModel fromMap(const QVariantMap &map);
    static PaiementInscriptionApiModel fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    // A receipt was generated (its reference is not empty).
    bool hasReceipt() const;
};

} // namespace app
