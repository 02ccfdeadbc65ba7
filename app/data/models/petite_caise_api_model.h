#pragma once

#include "app/data/models/compte_journalier_petite_caise_info.h"
#include "app/data/models/petite_caise_annee_info.h"
#include "app/data/models/petite_caise_utilisateur_info.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// One entry that brings money into the petty cash, from a named source or
// from a daily account.
struct PetiteCaiseApiModel
{
    std::optional<qint64> id; // server id, or a local id before the first push
    std::optional<QString> uuid;
    std::optional<QString> date; // ISO-8601 date text
    double montant = 0;
    bool deduireFraisInscription = false; // taken out of the registration fees
    bool isDeleted = false;
    std::optional<QString> createdAt; // as sent
    std::optional<QString> updatedAt; // as sent
    std::optional<petite_caise::AnneeInfo> annee;
    std::optional<petite_caise::UtilisateurInfo> utilisateur;
    std::optional<qint64> compteJournalierId;
    std::optional<CompteJournalierPetiteCaiseInfo> compteJournalier;
    std::optional<QString> sourceFinancement; // free-text funding source

    // Throws json::FormatError when a text member holds another kind or the
    // amount is a text that is no number.
    static PetiteCaiseApiModel fromMap(const QVariantMap &map);
    static PetiteCaiseApiModel fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    // Where the money came from: the source text, the account's label, or
    // "#" and the account id.
    QString sourceLabel() const;
};

} // namespace app
