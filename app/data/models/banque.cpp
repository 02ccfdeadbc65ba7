/*
 * Converts banks between the struct, a variant map and JSON, and builds edited copies of them.
 * JSON passes through the map form, so fromMap and toMap define the keys for both.
 */
#include "app/data/models/banque.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

Banque Banque::fromMap(const QVariantMap &map)
{
    Banque b;
    b.id = text(at(map, QStringLiteral("id")));
    b.codeBanque = textOr(at(map, QStringLiteral("code_banque")));
    b.nomBanque = textOr(at(map, QStringLiteral("nom_banque")));
    b.codeBic = text(at(map, QStringLiteral("code_bic")));
    b.adresse = text(at(map, QStringLiteral("adresse")));
    b.pays = text(at(map, QStringLiteral("pays")));
    b.statut = textOr(at(map, QStringLiteral("statut")), QStringLiteral("actif"));
    b.instanceId = text(at(map, QStringLiteral("instance_id")));
    b.createdAt = dateOrNow(at(map, QStringLiteral("created_at")));
    // This assignment overwrites the current time that a new Banque starts with, so a missing date
    // stays absent and toMap does not present it as a fresh change.
    b.updatedAt = date(at(map, QStringLiteral("updated_at")));
    return b;
}

Banque Banque::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap Banque::toMap() const
{
    return {
        {QStringLiteral("id"), orNull(id)},
        {QStringLiteral("code_banque"), codeBanque},
        {QStringLiteral("nom_banque"), nomBanque},
        {QStringLiteral("code_bic"), orNull(codeBic)},
        {QStringLiteral("adresse"), orNull(adresse)},
        {QStringLiteral("pays"), orNull(pays)},
        {QStringLiteral("statut"), statut},
        {QStringLiteral("instance_id"), orNull(instanceId)},
        {QStringLiteral("created_at"), createdAt.toIso()},
        {QStringLiteral("updated_at"), isoOrNull(updatedAt)},
    };
}

QJsonObject Banque::toJson() const
{
    return toJsonObject(toMap());
}

// The required fields of the changes replace the old ones even when they are empty strings. A BIC
// or address that is not given keeps its old value, so leaving it out cannot clear it. The id,
// instance and creation date carry over from this record.
Banque Banque::copyWith(const Changes &c) const
{
    Banque b = *this;
    b.codeBanque = c.codeBanque;
    b.nomBanque = c.nomBanque;
    b.pays = c.pays;
    b.statut = c.statut;
    b.codeBic = keepOr(c.codeBic, codeBic);
    b.adresse = keepOr(c.adresse, adresse);
    b.updatedAt = c.updatedAt.value_or(PreciseDateTime::now());
    return b;
}

} // namespace app
