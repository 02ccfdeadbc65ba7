#pragma once

#include "app/data/models/historique_compte_journalier.h"
#include "app/data/models/historique_utilisateur.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// One money movement of the accounting journal ("entree" in, "sortie" out).
struct HistoriqueJournauxComptable
{
    std::optional<qint64> id;
    std::optional<QString> uuid;
    std::optional<QString> typeOperation;
    std::optional<QString> moyenPaiement;
    qint64 montant = 0; // whole francs
    std::optional<qint64> compteJournalierId;
    std::optional<qint64> utilisateurId;
    std::optional<QString> createdAt; // as sent
    std::optional<HistoriqueCompteJournalier> compteJournalier;
    std::optional<HistoriqueUtilisateur> utilisateur;

    // Never fails; an amount sent with decimals (25000.0, "25000.00") reads
    // as its whole francs.
    static HistoriqueJournauxComptable fromMap(const QVariantMap &map);
    static HistoriqueJournauxComptable fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    // Money in; every other movement counts as money out.
    bool isEntree() const;

    bool operator==(const HistoriqueJournauxComptable &) const = default;
};

} // namespace app
