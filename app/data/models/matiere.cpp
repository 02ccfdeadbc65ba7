/*
 * Converts a subject between its map form and the typed record, and makes edited copies of it. The
 * JSON methods wrap the map ones, so fromMap and toMap together fix the keys. Reading falls back
 * field by field instead of refusing the row.
 */
#include "app/data/models/matiere.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

Matiere Matiere::fromMap(const QVariantMap &map)
{
    Matiere m;
    m.id = text(at(map, QStringLiteral("id")));
    m.uuid = textOr(at(map, QStringLiteral("uuid"))).trimmed();
    m.nom = textOr(at(map, QStringLiteral("nom")));
    // A coefficient of 2.0 or "2.00" is the coefficient 2.
    m.coefficient = wholeNumber(at(map, QStringLiteral("coefficient")));
    m.coefficientSe = wholeNumber(at(map, QStringLiteral("coefficient_se")));
    m.coefficientSs = wholeNumber(at(map, QStringLiteral("coefficient_ss")));
    m.coefficientSm = wholeNumber(at(map, QStringLiteral("coefficient_sm")));
    m.coefficient2 = wholeNumber(at(map, QStringLiteral("coefficient2")));
    // The establishment's id is a number here while the subject's own id is text; MatiereClasse
    // holds both as text, so comparing the two types needs a conversion.
    m.instanceId = integer(at(map, QStringLiteral("instance_id")));
    // The date fields cannot be none, so a row without dates takes the time of reading, and two
    // readings of it may differ.
    m.createdAt = dateOrNow(at(map, QStringLiteral("created_at")));
    m.updatedAt = dateOrNow(at(map, QStringLiteral("updated_at")));
    return m;
}

Matiere Matiere::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap Matiere::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("uuid"), uuid},
            {QStringLiteral("nom"), nom},
            {QStringLiteral("coefficient"), orNull(coefficient)},
            {QStringLiteral("coefficient_se"), orNull(coefficientSe)},
            {QStringLiteral("coefficient_ss"), orNull(coefficientSs)},
            {QStringLiteral("coefficient_sm"), orNull(coefficientSm)},
            {QStringLiteral("coefficient2"), orNull(coefficient2)},
            {QStringLiteral("instance_id"), orNull(instanceId)},
            {QStringLiteral("created_at"), createdAt.toIso()},
            {QStringLiteral("updated_at"), updatedAt.toIso()}};
}

QJsonObject Matiere::toJson() const
{
    return toJsonObject(toMap());
}

Matiere Matiere::copyWith(const std::optional<QString> &id_, const QString &nom_,
                          const PreciseDateTime &updatedAt_) const
{
    Matiere m = *this;
    // A none id means "unchanged", so this method cannot clear an id. The trailing underscore
    // tells the argument from the field.
    m.id = keepOr(id_, id);
    m.nom = nom_;
    m.updatedAt = updatedAt_;
    return m;
}

} // namespace app
