/*
 * Converts one session's results between a keyed map and typed fields. fromJson and toJson are
 * thin steps around fromMap and toMap, so a new field has to be added to both map methods to
 * survive a round trip.
 */
#include "app/data/models/eleve_grades.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

EleveGrades EleveGrades::fromMap(const QVariantMap &map)
{
    EleveGrades g;
    g.id = integer(at(map, QStringLiteral("id")));
    g.session = text(at(map, QStringLiteral("session")));
    // The averages are plain doubles, unlike the optional id and texts, so toMap writes them
    // without orNull.
    g.moyenne1 = average(at(map, QStringLiteral("moyenne_1")));
    g.moyenne2 = average(at(map, QStringLiteral("moyenne_2")));
    g.moyenne3 = average(at(map, QStringLiteral("moyenne_3")));
    g.moyenneGenerale = average(at(map, QStringLiteral("moyenne_generale")));
    g.option = text(at(map, QStringLiteral("option")));
    // Class, group and year are kept as whole maps and written back as such; top-level keys not
    // read here are lost on a round trip.
    g.classe = object(at(map, QStringLiteral("classe")));
    g.groupe = object(at(map, QStringLiteral("groupe")));
    g.annee = object(at(map, QStringLiteral("annee")));
    // The two flags are read independently, and nothing here keeps both from being true.
    g.passeClasseSuperieure = flagOne(at(map, QStringLiteral("passe_classe_superieure")));
    g.redouble = flagOne(at(map, QStringLiteral("redouble")));
    return g;
}

EleveGrades EleveGrades::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap EleveGrades::toMap() const
{
    // The set of keys is fixed: an optional that is none is written as null, not left out.
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("session"), orNull(session)},
            {QStringLiteral("moyenne_1"), moyenne1},
            {QStringLiteral("moyenne_2"), moyenne2},
            {QStringLiteral("moyenne_3"), moyenne3},
            {QStringLiteral("moyenne_generale"), moyenneGenerale},
            {QStringLiteral("option"), orNull(option)},
            {QStringLiteral("classe"), orNull(classe)},
            {QStringLiteral("groupe"), orNull(groupe)},
            {QStringLiteral("annee"), orNull(annee)},
            {QStringLiteral("passe_classe_superieure"), passeClasseSuperieure},
            {QStringLiteral("redouble"), redouble}};
}

QJsonObject EleveGrades::toJson() const
{
    return toJsonObject(toMap());
}

bool EleveGrades::isSemestreSession() const
{
    return session && session->toLower().contains(QLatin1String("semetre"));
}

bool EleveGrades::isTrimetreSession() const
{
    return session && session->toLower().contains(QLatin1String("trimetre"));
}

} // namespace app
