/*
 * Reads a student row for a roll-call, with an id that is required and a status taken from the
 * recorded attendance. fromJson goes through fromMap and so throws in the same cases.
 */
#include "app/data/models/eleve_for_pointing.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

namespace {
qint64 requiredId(const QVariantMap &map)
{
    const QVariant v = at(map, QStringLiteral("id"));
    // An integer is taken directly; other values are parsed from their text form, so "42" is
    // accepted as 42.
    if (isInteger(v))
        return v.toLongLong();
    if (const auto parsed = parseIntegerText(textForm(v)))
        return *parsed;
    throw FormatError(QStringLiteral("\"id\" manquant ou invalide"));
}

QString nameOf(const std::optional<QVariantMap> &obj)
{
    if (!obj)
        return QString();
    return textOr(at(*obj, QStringLiteral("nom")));
}
} // namespace

EleveForPointing EleveForPointing::fromMap(const QVariantMap &map)
{
    EleveForPointing e;
    e.id = requiredId(map);
    e.uuid = text(at(map, QStringLiteral("uuid")));
    e.matricule = text(at(map, QStringLiteral("matricule")));
    e.nom = text(at(map, QStringLiteral("nom")));
    e.prenom = text(at(map, QStringLiteral("prenom")));
    e.classe = object(at(map, QStringLiteral("classe")));
    e.groupe = object(at(map, QStringLiteral("groupe")));
    e.presence = object(at(map, QStringLiteral("presence")));
    // Without a presence object, typePresence keeps its initial "present" and motif stays none. An
    // object lacking type_presence also gives "present", so hasExistingPresence is what tells a
    // recorded attendance from the default.
    if (e.presence) {
        e.typePresence = textOr(at(*e.presence, QStringLiteral("type_presence")), QStringLiteral("present"));
        e.motif = text(at(*e.presence, QStringLiteral("motif")));
    }
    return e;
}

EleveForPointing EleveForPointing::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QString EleveForPointing::classeNom() const
{
    return nameOf(classe);
}

QString EleveForPointing::groupeNom() const
{
    return nameOf(groupe);
}

} // namespace app
