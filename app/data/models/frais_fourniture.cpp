/*
 * Reads, writes and copies the supplies fee of a school year. fromMap accepts several spellings of
 * a key and replaces unreadable values by defaults or none, while toMap writes a single snake_case
 * spelling and leaves out fields that are none. The JSON methods only convert and delegate to the
 * map methods.
 */
#include "app/data/models/frais_fourniture.h"

#include "app/data/models/finance_json_rules.h"

namespace app {

using namespace app::json;

FraisFourniture FraisFourniture::fromMap(const QVariantMap &map)
{
    FraisFourniture f;
    f.id = integer(at(map, QStringLiteral("id")));
    f.nom = textOr(at(map, QStringLiteral("nom")));
    f.montant = unspacedAmountOr0(at(map, QStringLiteral("montant")));
    f.instanceId = integer(firstOf(map, {"instance_id", "instanceId"}));
    f.anneeId = integer(firstOf(map, {"annee_id", "anneeId"}));
    // The label comes from the first source that yields text: the year object's "nom", its
    // "description", then the flat "annee_label" and "anneeLabel". Each step tests for none, so a
    // later source cannot overwrite an earlier one.
    if (const auto annee = object(at(map, QStringLiteral("annee")))) {
        f.anneeLabel = text(at(*annee, QStringLiteral("nom")));
        if (!f.anneeLabel)
            f.anneeLabel = text(at(*annee, QStringLiteral("description")));
    }
    if (!f.anneeLabel)
        f.anneeLabel = text(at(map, QStringLiteral("annee_label")));
    if (!f.anneeLabel)
        f.anneeLabel = text(at(map, QStringLiteral("anneeLabel")));
    f.isDeleted = yesNo(firstOf(map, {"is_deleted", "isDeleted"}), false);
    // Active is the default only when the key is absent or null. A text other than "1" or "true"
    // reads as false, so "yes" gives an inactive fee.
    f.statut = yesNo(at(map, QStringLiteral("statut")), true);
    f.createdAt = dateOrNow(firstOf(map, {"created_at", "createdAt"}));
    // Unlike the creation date, this one may end up none; the assignment then clears the current
    // time that the field's initialiser put there.
    f.updatedAt = date(firstOf(map, {"updated_at", "updatedAt"}));
    f.syncStatus = text(at(map, QStringLiteral("sync_status")));
    if (!f.syncStatus)
        f.syncStatus = text(at(map, QStringLiteral("syncStatus")));
    return f;
}

FraisFourniture FraisFourniture::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap FraisFourniture::toMap() const
{
    QVariantMap m{
        {QStringLiteral("nom"), nom},
        {QStringLiteral("montant"), montant},
        {QStringLiteral("is_deleted"), isDeleted},
        {QStringLiteral("statut"), statut},
    };
    if (id)
        m.insert(QStringLiteral("id"), qlonglong(*id));
    if (instanceId)
        m.insert(QStringLiteral("instance_id"), qlonglong(*instanceId));
    if (anneeId)
        m.insert(QStringLiteral("annee_id"), qlonglong(*anneeId));
    if (anneeLabel)
        m.insert(QStringLiteral("annee_label"), *anneeLabel);
    if (syncStatus)
        m.insert(QStringLiteral("sync_status"), *syncStatus);
    return m;
}

QJsonObject FraisFourniture::toJson() const
{
    return toJsonObject(toMap());
}

// The sync status is replaced on each call, so the caller must decide it. A none in the changes
// keeps the old value, which means a copy cannot clear the year or its label this way; id,
// instance, deletion flag and creation date are carried over as they are.
FraisFourniture FraisFourniture::copyWith(const QString &newSyncStatus, const Changes &c) const
{
    FraisFourniture f = *this;
    f.syncStatus = newSyncStatus;
    f.nom = c.nom.value_or(nom);
    f.montant = c.montant.value_or(montant);
    f.statut = c.statut.value_or(statut);
    f.anneeId = keepOr(c.anneeId, anneeId);
    f.anneeLabel = keepOr(c.anneeLabel, anneeLabel);
    f.updatedAt = keepOr(c.updatedAt, updatedAt);
    return f;
}

} // namespace app
