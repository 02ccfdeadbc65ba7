#include "app/data/models/presence_enseignant.h"

#include "app/data/models/json_reader.h"

namespace app {

using namespace app::json;

PresenceEnseignant PresenceEnseignant::fromMap(const QVariantMap &map)
{
    PresenceEnseignant p;
    p.id = integer(at(map, QStringLiteral("id")));
    p.uuid = text(at(map, QStringLiteral("uuid")));
    p.typePresence = text(at(map, QStringLiteral("type_presence")));
    p.motif = text(at(map, QStringLiteral("motif")));
    p.date = text(at(map, QStringLiteral("date")));
    p.heureArrive = text(at(map, QStringLiteral("heure_arrive")));
    p.heureDepart = text(at(map, QStringLiteral("heure_depart")));
    p.classeId = integer(at(map, QStringLiteral("classe_id")));
    p.createdAt = json::date(at(map, QStringLiteral("created_at")));
    p.updatedAt = json::date(at(map, QStringLiteral("updated_at")));
    p.enseignant = object(at(map, QStringLiteral("enseignant")));
    p.classe = object(at(map, QStringLiteral("classe")));
    p.groupe = object(at(map, QStringLiteral("groupe")));
    p.matiere = object(at(map, QStringLiteral("matiere")));
    p.annee = object(at(map, QStringLiteral("annee")));
    p.utilisateur = object(at(map, QStringLiteral("utilisateur")));
    return p;
}

PresenceEnseignant PresenceEnseignant::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QString PresenceEnseignant::classeNom() const
{
    if (!classe)
        return QStringLiteral("N/A");
    return text(at(*classe, QStringLiteral("nom"))).value_or(QStringLiteral("N/A"));
}

} // namespace app
