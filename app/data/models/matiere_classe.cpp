/*
 * Converts a class's subject row between its map form and the typed record, including the embedded
 * subject and the competences. Most fields fall back when unreadable, but a "matiere" of the wrong
 * kind stops the whole reading with an exception. readCompetences brings the accepted shapes of
 * the competences down to one list of texts.
 */
#include "app/data/models/matiere_classe.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

std::optional<QStringList> MatiereClasse::readCompetences(const QVariant &value)
{
    QVariantList items;
    if (const auto m = object(value)) {
        // An object serves as a list by its values; the keys are dropped. QVariantMap sorts keys
        // as text, so "10" comes before "2" and the order may differ from the numeric one.
        items = m->values();
    } else if (const auto l = list(value)) {
        items = *l;
    } else {
        return std::nullopt;
    }
    QStringList out;
    for (const QVariant &item : items) {
        QString t;
        // For example, [" Lire ", {"competence": "Écrire"}, 7, ""] gives "Lire" and "Écrire": the
        // number has no accepted kind and the empty text is dropped below.
        if (isText(item)) {
            t = textForm(item).trimmed();
        } else if (const auto obj = object(item)) {
            const QVariant c = at(*obj, QStringLiteral("competence"));
            // An object without a usable "competence" entry is passed over, and the other items
            // are still read.
            if (isNone(c))
                continue;
            t = textForm(c).trimmed();
        } else {
            continue;
        }
        if (!t.isEmpty())
            out << t;
    }
    // An empty result becomes none, so callers that find a list can rely on at least one entry.
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

MatiereClasse MatiereClasse::fromMap(const QVariantMap &map)
{
    MatiereClasse m;
    m.id = text(at(map, QStringLiteral("id")));
    m.uuid = text(at(map, QStringLiteral("uuid")));
    m.classeId = text(at(map, QStringLiteral("classe_id")));
    m.matiereId = text(at(map, QStringLiteral("matiere_id")));
    m.instanceId = text(at(map, QStringLiteral("instance_id")));
    m.session = text(at(map, QStringLiteral("session")));
    m.optionLycee = text(at(map, QStringLiteral("option_lycee")));
    m.ordre = integer(at(map, QStringLiteral("ordre")));
    m.exclureMoyenne = flagNonZero(at(map, QStringLiteral("exclure_moyenne")));
    // A coefficient of 2.0 or "2.00" is the coefficient 2.
    m.coefficient = wholeNumber(at(map, QStringLiteral("coefficient")));
    m.coefficientSs = wholeNumber(at(map, QStringLiteral("coefficient_ss")));
    m.coefficientSe = wholeNumber(at(map, QStringLiteral("coefficient_se")));
    m.coefficientSm = wholeNumber(at(map, QStringLiteral("coefficient_sm")));
    const QVariant matiere = at(map, QStringLiteral("matiere"));
    // Null or missing is allowed and leaves the subject none; only a present value that is not an
    // object is refused, before MatiereRef sees it.
    if (!isNone(matiere)) {
        const auto obj = object(matiere);
        if (!obj)
            throw FormatError(QStringLiteral("\"matiere\" doit être un objet"));
        m.matiere = MatiereRef::fromMap(*obj);
    }
    m.competences = readCompetences(at(map, QStringLiteral("competences")));
    m.createdAt = dateOrNow(at(map, QStringLiteral("created_at")));
    m.updatedAt = dateOrNow(at(map, QStringLiteral("updated_at")));
    return m;
}

MatiereClasse MatiereClasse::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap MatiereClasse::toMap() const
{
    // Absent values keep their keys, the embedded subject included, which is written as a null
    // variant.
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("uuid"), orNull(uuid)},
            {QStringLiteral("classe_id"), orNull(classeId)},
            {QStringLiteral("matiere_id"), orNull(matiereId)},
            {QStringLiteral("instance_id"), orNull(instanceId)},
            {QStringLiteral("session"), orNull(session)},
            {QStringLiteral("option_lycee"), orNull(optionLycee)},
            {QStringLiteral("ordre"), orNull(ordre)},
            {QStringLiteral("exclure_moyenne"), exclureMoyenne},
            {QStringLiteral("coefficient"), orNull(coefficient)},
            {QStringLiteral("coefficient_ss"), orNull(coefficientSs)},
            {QStringLiteral("coefficient_se"), orNull(coefficientSe)},
            {QStringLiteral("coefficient_sm"), orNull(coefficientSm)},
            {QStringLiteral("matiere"), matiere ? QVariant(matiere->toMap()) : QVariant()},
            {QStringLiteral("competences"), orNull(competences)},
            {QStringLiteral("created_at"), createdAt.toIso()},
            {QStringLiteral("updated_at"), updatedAt.toIso()}};
}

QJsonObject MatiereClasse::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
