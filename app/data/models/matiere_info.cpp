/*
 * Converts the subject reference used by marks between a map and the typed record. Competences are
 * cleaned while reading, so toMap can write the fields as they are.
 */
#include "app/data/models/matiere_info.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

MatiereInfo MatiereInfo::fromMap(const QVariantMap &map)
{
    MatiereInfo m;
    m.id = integer(at(map, QStringLiteral("id")));
    // The strict reader refuses a name of another kind, unlike the session, which is read
    // leniently.
    m.nom = plainText(at(map, QStringLiteral("nom")), "nom");
    // A coefficient of 2.0 or "2.00" is the coefficient 2.
    m.coefficient = wholeNumber(at(map, QStringLiteral("coefficient")));
    m.coefficientSe = wholeNumber(at(map, QStringLiteral("coefficient_se")));
    m.coefficientSs = wholeNumber(at(map, QStringLiteral("coefficient_ss")));
    m.coefficientSm = wholeNumber(at(map, QStringLiteral("coefficient_sm")));
    m.session = text(at(map, QStringLiteral("session")));
    if (const auto l = list(at(map, QStringLiteral("competences")))) {
        QStringList out;
        for (const QVariant &item : *l) {
            // Nulls are skipped before textForm. Other items are not filtered by kind, and no
            // "competence" entry is looked up in objects, which sets this loop apart from
            // MatiereClasse::readCompetences.
            if (isNone(item))
                continue;
            const QString t = textForm(item).trimmed();
            if (!t.isEmpty())
                out << t;
        }
        // When the cleaned list is empty the field stays none: [" ", null] gives no competences
        // rather than an empty list.
        if (!out.isEmpty())
            m.competences = out;
    }
    return m;
}

MatiereInfo MatiereInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap MatiereInfo::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("nom"), orNull(nom)},
            {QStringLiteral("coefficient"), orNull(coefficient)},
            {QStringLiteral("coefficient_se"), orNull(coefficientSe)},
            {QStringLiteral("coefficient_ss"), orNull(coefficientSs)},
            {QStringLiteral("coefficient_sm"), orNull(coefficientSm)},
            {QStringLiteral("session"), orNull(session)},
            {QStringLiteral("competences"), orNull(competences)}};
}

QJsonObject MatiereInfo::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
