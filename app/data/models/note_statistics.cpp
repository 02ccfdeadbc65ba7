/*
 * Converts a student's totals and optional ranking from and to maps, with JSON passing through the
 * same map functions.
 */
#include "app/data/models/note_statistics.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

NoteStatistics NoteStatistics::fromMap(const QVariantMap &map)
{
    NoteStatistics s;
    s.sommeNote = decimalNoneAs(at(map, QStringLiteral("sommeNote")), 0.0);
    // The count has no default, unlike the two decimal totals, so code using it must handle an
    // empty value.
    s.nbreMatiere = integer(at(map, QStringLiteral("nbreMatiere")));
    s.moyenneGenerale = decimalNoneAs(at(map, QStringLiteral("moyenneGenerale")), 0.0);
    // The ranking stays empty unless the value is an object; test it before use.
    if (const auto c = object(at(map, QStringLiteral("classement"))))
        s.classement = ClassementRecap::fromMap(*c);
    return s;
}

NoteStatistics NoteStatistics::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

// The ranking key is written even without a ranking, then holding an invalid QVariant.
QVariantMap NoteStatistics::toMap() const
{
    return {{QStringLiteral("sommeNote"), orNull(sommeNote)},
            {QStringLiteral("nbreMatiere"), orNull(nbreMatiere)},
            {QStringLiteral("moyenneGenerale"), orNull(moyenneGenerale)},
            {QStringLiteral("classement"), classement ? QVariant(classement->toMap()) : QVariant()}};
}

QJsonObject NoteStatistics::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
