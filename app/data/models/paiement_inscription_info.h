/*
 * Declares the enrolment record, its optional class and group, and its conversions to and from map
 * and JSON forms.
 */
#pragma once

#include "app/data/models/paiement_inscription_classe_info.h"
#include "app/data/models/paiement_inscription_groupe_info.h"

#include <QJsonObject>
#include <QVariantMap>

#include <optional>

namespace app::paiement_inscription {

// The enrolment that a registration-fee payment belongs to.
struct InscriptionInfo
{
    std::optional<qint64> id;
    std::optional<ClasseInfo> classe;
    std::optional<GroupeInfo> groupe;

    static InscriptionInfo fromMap(const QVariantMap &map);
    static InscriptionInfo fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    // Defaulted, so a new field joins the comparison by itself; two absent fields compare equal.
    bool operator==(const InscriptionInfo &) const = default;
};

} // namespace app::paiement_inscription
