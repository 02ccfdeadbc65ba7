#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace app {

// A named amount that an establishment sets for a school year and,
// optionally, a class: "frais_inscription" and "frais_reinscription" are the
// registration and re-registration fees.
struct ParametrePaiement
{
    std::optional<qint64> id;
    QString nom;
    double montant = 0;
    std::optional<QString> description;
    bool isDeleted = false;
    std::optional<bool> isCahierCharge; // carried as the back end sends it
    std::optional<qint64> instanceId;
    std::optional<qint64> anneeId;
    std::optional<QString> anneeLabel;
    std::optional<qint64> classeId; // none: the amount applies to every class
    std::optional<QString> classeNom;
    PreciseDateTime createdAt = PreciseDateTime::now();
    // Absent when the source had no readable date.
    std::optional<PreciseDateTime> updatedAt = PreciseDateTime::now();

    // Throws json::FormatError when "nom" or "description" is not text, or
    // when the "is_cahier_charge" flag is not a boolean.
    static ParametrePaiement fromMap(const QVariantMap &map);
    static ParametrePaiement fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    // "ParametrePaiement(id: 3, nom: frais_inscription, montant: 150000.0, …)"
    QString toString() const;

    // "2024-2025" from an object holding "annee_precedente" and
    // "annee_en_cours"; none when it is not an object or holds neither.
    static std::optional<QString> labelFromAnnee(const QVariant &annee);
};

} // namespace app
