#pragma once

#include "app/data/models/api_externe_compte.h"
#include "app/utils/precise_date_time.h"
#include "app/utils/row_shape.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// A means of payment of the establishment (cash desk, bank or mobile-money
// account), as "/comptes-journaliers" sends it and the local account table
// keeps it. The map form follows the back end's shape: the payment forms
// read it as they read server objects.
struct CompteJournalier
{
    std::optional<QString> id; // server id, or a local id before the first push
    std::optional<QString> uuid;
    std::optional<bool> isDeleted;
    QString nomCompte;
    std::optional<QString> numeroCompte;
    std::optional<QString> montantSolde; // the balance as the back end wrote it
    std::optional<qint64> typeCompteJournalierId;
    std::optional<QString> typeCompteJournalierNom;
    std::optional<QString> methodePaiement;
    QList<ApiExterneCompte> apiExternes;
    std::optional<qint64> instanceId;
    std::optional<qint64> anneeId;
    std::optional<QString> anneeNom;
    PreciseDateTime createdAt = PreciseDateTime::now();
    std::optional<PreciseDateTime> updatedAt;

    // Throws json::FormatError when an element of the linked-account list is
    // not an object. A missing or unreadable "updated_at" stays absent.
    static CompteJournalier fromMap(const QVariantMap &map);
    static CompteJournalier fromJson(const QJsonObject &json);
    // What a back-end row must hold before it is stored.
    static RowShape shape();
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    // Replaces the type name when one is given.
    CompteJournalier copyWith(const std::optional<QString> &typeCompteJournalierNom) const;

    // The id of the first linked account flagged as default.
    std::optional<qint64> defaultApiExterneId() const;
    // The ids of the linked accounts, those without an id skipped.
    QList<qint64> apiExterneIds() const;
    // The names of the linked accounts joined with ", ", "-" when none.
    QString apiExternesNoms() const;
};

} // namespace app
