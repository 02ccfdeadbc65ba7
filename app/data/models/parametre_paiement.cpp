/*
 * Converts a payment setting between struct, map and JSON, and gives it a readable text form.
 * fromMap accepts snake_case and camelCase keys, and takes the year label and class name from
 * nested objects before flat keys. toMap writes only the flat snake_case form, which fromMap can
 * read back.
 */
#include "app/data/models/parametre_paiement.h"

#include "app/data/models/finance_json_rules.h"

namespace app {

using namespace app::json;

// Builds "2023-2024" from "2023" and "2024". With one of them empty the dash stays, as in "-2024";
// only when both are empty, or annee is not an object, is there no label.
std::optional<QString> ParametrePaiement::labelFromAnnee(const QVariant &annee)
{
    const auto map = object(annee);
    if (!map)
        return std::nullopt;
    const QString first = textOr(at(*map, QStringLiteral("annee_precedente")));
    const QString second = textOr(at(*map, QStringLiteral("annee_en_cours")));
    if (first.isEmpty() && second.isEmpty())
        return std::nullopt;
    return first + QLatin1Char('-') + second;
}

ParametrePaiement ParametrePaiement::fromMap(const QVariantMap &map)
{
    ParametrePaiement p;
    p.id = integer(at(map, QStringLiteral("id")));
    p.nom = plainTextOr(at(map, QStringLiteral("nom")), QString(), "nom");
    p.montant = unspacedAmountOr0(at(map, QStringLiteral("montant")));
    p.description = plainText(at(map, QStringLiteral("description")), "description");
    // Either spelling is enough to mark the record deleted, each with its own test. toMap writes
    // the result back as 1 or 0 under is_deleted.
    p.isDeleted = flagOne(at(map, QStringLiteral("is_deleted"))) || isTrue(at(map, QStringLiteral("isDeleted")));
    p.isCahierCharge = boolOrFail(firstOf(map, {"is_cahier_charge", "isCahierCharge"}), "is_cahier_charge");
    p.instanceId = integer(firstOf(map, {"instance_id", "instanceId"}));
    p.anneeId = integer(firstOf(map, {"annee_id", "anneeId"}));
    // The first source that gives a label wins: the nested annee, then annee_label, then
    // anneeLabel. A map made by toMap has no nested annee, so its label comes back through
    // annee_label.
    p.anneeLabel = labelFromAnnee(at(map, QStringLiteral("annee")));
    if (!p.anneeLabel)
        p.anneeLabel = text(at(map, QStringLiteral("annee_label")));
    if (!p.anneeLabel)
        p.anneeLabel = text(at(map, QStringLiteral("anneeLabel")));
    p.classeId = integer(firstOf(map, {"classe_id", "classeId"}));
    // An empty nested name counts as missing, so that it doesn't hide a usable classe_nom. This
    // test for emptiness applies to the nested name only.
    const auto classeNomInClasse = text(nested(map, QStringLiteral("classe"), QStringLiteral("nom")));
    if (classeNomInClasse && !classeNomInClasse->isEmpty())
        p.classeNom = classeNomInClasse;
    if (!p.classeNom)
        p.classeNom = text(at(map, QStringLiteral("classe_nom")));
    if (!p.classeNom)
        p.classeNom = text(at(map, QStringLiteral("classeNom")));
    p.createdAt = dateOrNowLogged(firstOf(map, {"created_at", "createdAt"}));
    p.updatedAt = dateLogged(firstOf(map, {"updated_at", "updatedAt"}));
    return p;
}

ParametrePaiement ParametrePaiement::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap ParametrePaiement::toMap() const
{
    QVariantMap m{
        {QStringLiteral("id"), orNull(id)},
        {QStringLiteral("nom"), nom},
        {QStringLiteral("montant"), montant},
        {QStringLiteral("description"), orNull(description)},
        {QStringLiteral("is_deleted"), isDeleted ? 1 : 0},
        {QStringLiteral("is_cahier_charge"), orNull(isCahierCharge)},
        {QStringLiteral("instance_id"), orNull(instanceId)},
        {QStringLiteral("annee_id"), orNull(anneeId)},
        {QStringLiteral("classe_id"), orNull(classeId)},
        {QStringLiteral("created_at"), createdAt.toIso()},
        {QStringLiteral("updated_at"), isoOrNull(updatedAt)},
    };
    // Unlike the fields above, an absent label or class name leaves no key at all.
    if (anneeLabel)
        m.insert(QStringLiteral("annee_label"), *anneeLabel);
    if (classeNom)
        m.insert(QStringLiteral("classe_nom"), *classeNom);
    return m;
}

QJsonObject ParametrePaiement::toJson() const
{
    return toJsonObject(toMap());
}

QString ParametrePaiement::toString() const
{
    // Makes an absent id readable as "null" instead of dereferencing an empty optional.
    auto shown = [](const std::optional<qint64> &v) {
        return v ? QString::number(*v) : QStringLiteral("null");
    };
    // One arg call with all the values fills the markers in a single pass. With chained calls, a
    // nom containing "%3" would have that text replaced by the amount.
    return QStringLiteral("ParametrePaiement(id: %1, nom: %2, montant: %3, anneeId: %4, classeId: %5)")
        .arg(shown(id), nom, textForm(QVariant(montant)), shown(anneeId), shown(classeId));
}

} // namespace app
