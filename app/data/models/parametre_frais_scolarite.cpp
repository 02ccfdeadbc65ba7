/*
 * Converts a class's tuition fee between struct, map and JSON, and makes modified copies. Reading
 * accepts several spellings and forms, while writing produces a single one: snake_case keys and a
 * real list of instalments. parseMontantsTranches does the tolerant part for instalments, with
 * decodedList unpacking plans held as JSON text and addSaturated totalling them.
 */
#include "app/data/models/parametre_frais_scolarite.h"

#include "app/data/models/finance_json_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariantList>

#include <limits>

namespace app {

using namespace app::json;
using namespace app::frais_scolarite;

namespace {

// Saturates instead of overflowing on absurd amounts.
qint64 addSaturated(qint64 sum, qint64 v)
{
    // The limit is tested before adding, because overflow of a signed integer is undefined
    // behaviour. With sum at max - 5 and v at 10, sum exceeds max - 10 and the result is max.
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    if (v > 0 && sum > max - v)
        return max;
    if (v < 0 && sum < min - v)
        return min;
    return sum + v;
}

std::optional<QVariantList> decodedList(const QString &raw)
{
    const QString t = raw.trimmed();
    // These forms mean "no plan" and skip the JSON parser.
    if (t.isEmpty() || t == QLatin1String("[]") || t == QLatin1String("null"))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(t.toUtf8(), &error);
    // Valid JSON is not enough: an object such as {"a": 1} is refused too, as only an array can
    // hold instalments.
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    return doc.array().toVariantList();
}

} // namespace

QList<qint64> ParametreFraisScolarite::parseMontantsTranches(const QVariant &value)
{
    std::optional<QVariantList> items;
    // A value that is neither a list nor text, null included, leaves items absent and ends as an
    // empty plan.
    if (isList(value))
        items = list(value);
    else if (isText(value))
        items = decodedList(textForm(value));
    if (!items)
        return {};

    QList<qint64> amounts;
    qint64 sum = 0;
    for (const QVariant &item : *items) {
        const qint64 amount = instalmentFrancs(item);
        // Each element keeps its place, zeros included, so the position in the result is that of
        // the instalment.
        amounts.append(amount);
        sum = addSaturated(sum, amount);
    }
    // The total decides, not the single amounts: [0, 0] gives an empty plan, while [0, 150000] is
    // kept whole.
    if (sum < 1)
        return {};
    return amounts;
}

ParametreFraisScolarite ParametreFraisScolarite::fromMap(const QVariantMap &map)
{
    ParametreFraisScolarite p;
    p.id = text(at(map, QStringLiteral("id")));
    p.montant = textOr(at(map, QStringLiteral("montant")), QStringLiteral("0"));
    p.montantsTranches = parseMontantsTranches(firstOf(map, {"montants_tranches", "montantsTranches"}));
    p.remiseAnnuelle = text(at(map, QStringLiteral("remise_annuelle")));
    p.remiseFamille = text(at(map, QStringLiteral("remise_famille")));
    p.remiseNormale = text(at(map, QStringLiteral("remise_normale")));
    p.status = textOr(at(map, QStringLiteral("status")), QStringLiteral("actif"));
    p.anneeId = integerOrText(firstOf(map, {"annee_id", "anneeId"}));
    p.classeId = integerOrText(firstOf(map, {"classe_id", "classeId"}));
    p.instanceId = integerOrText(firstOf(map, {"instance_id", "instanceId"}));
    // createdAt isn't optional, so it needs a date in any case. updatedAt may be absent, and this
    // assignment also replaces its default of now, which would make an undated record look fresh.
    p.createdAt = dateOrNowLogged(at(map, QStringLiteral("created_at")));
    p.updatedAt = dateLogged(at(map, QStringLiteral("updated_at")));
    // The one part of the reading that can throw; no partly filled record is returned then.
    if (const auto classe = objectOrFail(at(map, QStringLiteral("classe")), "classe"))
        p.classe = frais_scolarite::ClasseInfo::fromMap(*classe);
    if (const auto annee = objectOrFail(at(map, QStringLiteral("annee")), "annee"))
        p.annee = frais_scolarite::AnneeInfo::fromMap(*annee);
    return p;
}

ParametreFraisScolarite ParametreFraisScolarite::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap ParametreFraisScolarite::toMap() const
{
    // An empty plan is written as an empty list, which parseMontantsTranches reads back as empty.
    QVariantList tranches;
    for (qint64 amount : montantsTranches)
        tranches.append(qlonglong(amount));
    return {
        {QStringLiteral("id"), orNull(id)},
        {QStringLiteral("montant"), montant},
        {QStringLiteral("montants_tranches"), tranches},
        {QStringLiteral("remise_annuelle"), orNull(remiseAnnuelle)},
        {QStringLiteral("remise_famille"), orNull(remiseFamille)},
        {QStringLiteral("remise_normale"), orNull(remiseNormale)},
        {QStringLiteral("status"), status},
        {QStringLiteral("annee_id"), orNull(anneeId)},
        {QStringLiteral("classe_id"), orNull(classeId)},
        {QStringLiteral("instance_id"), orNull(instanceId)},
        {QStringLiteral("created_at"), createdAt.toIso()},
        {QStringLiteral("updated_at"), isoOrNull(updatedAt)},
        {QStringLiteral("classe"), mapOrNull(classe)},
        {QStringLiteral("annee"), mapOrNull(annee)},
    };
}

QJsonObject ParametreFraisScolarite::toJson() const
{
    return toJsonObject(toMap());
}

ParametreFraisScolarite ParametreFraisScolarite::copyWith(const Changes &c) const
{
    // Fields that Changes lacks, such as status, anneeId, instanceId and createdAt, come from this
    // copy.
    ParametreFraisScolarite p = *this;
    p.classe = keepOr(c.classe, classe);
    p.classeId = keepOr(c.classeId, classeId);
    p.id = keepOr(c.id, id);
    p.montant = c.montant.value_or(montant);
    // An empty list counts as a given change and removes the plan; only an absent one keeps the
    // current amounts.
    p.montantsTranches = c.montantsTranches.value_or(montantsTranches);
    p.remiseAnnuelle = keepOr(c.remiseAnnuelle, remiseAnnuelle);
    p.remiseFamille = keepOr(c.remiseFamille, remiseFamille);
    p.remiseNormale = keepOr(c.remiseNormale, remiseNormale);
    p.updatedAt = keepOr(c.updatedAt, updatedAt);
    return p;
}

} // namespace app
