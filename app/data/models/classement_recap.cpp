/*
 * Converts a student's ranking averages to and from maps and JSON. Each average is read from its
 * own key and none is computed from the others.
 */
#include "app/data/models/classement_recap.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

ClassementRecap ClassementRecap::fromMap(const QVariantMap &map)
{
    ClassementRecap r;
    // A missing average stays absent rather than becoming 0, which would look like a real mark.
    r.moyenne1 = decimal(at(map, QStringLiteral("moyenne_1")));
    r.moyenne2 = decimal(at(map, QStringLiteral("moyenne_2")));
    r.moyenne3 = decimal(at(map, QStringLiteral("moyenne_3")));
    r.moyenne = decimal(at(map, QStringLiteral("moyenne")));
    r.moyenneGenerale = decimal(at(map, QStringLiteral("moyenne_generale")));
    return r;
}

ClassementRecap ClassementRecap::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap ClassementRecap::toMap() const
{
    // All five keys are written, with null for an absent average. The map sorts its keys, so the
    // order of this list has no effect.
    return {{QStringLiteral("moyenne"), orNull(moyenne)},
            {QStringLiteral("moyenne_1"), orNull(moyenne1)},
            {QStringLiteral("moyenne_2"), orNull(moyenne2)},
            {QStringLiteral("moyenne_3"), orNull(moyenne3)},
            {QStringLiteral("moyenne_generale"), orNull(moyenneGenerale)}};
}

QJsonObject ClassementRecap::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
