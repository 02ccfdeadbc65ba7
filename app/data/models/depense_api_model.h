#pragma once

#include "app/data/models/depense_annee_info.h"
#include "app/data/models/depense_utilisateur_info.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// One expense paid out of the petty cash.
struct DepenseApiModel
{
    std::optional<qint64> id; // server id, or a local id before the first push
    std::optional<QString> uuid;
    std::optional<QString> date; // ISO-8601 date text
    double montant = 0;
    std::optional<QString> description;
    std::optional<QString> justificatif; // supporting document on the back end
    bool isDeleted = false;
    std::optional<QString> createdAt; // as sent
    std::optional<QString> updatedAt; // as sent
    std::optional<depense::AnneeInfo> annee;
    std::optional<depense::UtilisateurInfo> utilisateur;

    // Throws json::FormatError when a text member holds another kind or the
    // amount is a text that is no number.
    static DepenseApiModel fromMap(const QVariantMap &map);
    static DepenseApiModel fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    bool operator==(const DepenseApiModel &) const = default;
};

} // namespace app
