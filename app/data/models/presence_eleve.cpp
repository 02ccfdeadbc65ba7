#include "app/data/models/presence_eleve.h"

#include "app/data/models/json_reader.h"

namespace app {

using namespace app::json;

namespace {
QString nameOrNa(const std::optional<QVariantMap> &obj)
{
    if (!obj)
        return QStringLiteral("N/A");
    return text(at(*obj, QStringLiteral("nom"))).value_or(QStringLiteral("N/A"));
}
} // namespace

PresenceEleve PresenceEleve::fromMap(const QVariantMap &map)
{
    PresenceEleve p;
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
    p.eleve = object(at(map, QStringLiteral("eleve")));
    p.classe = object(at(map, QStringLiteral("classe")));
    p.groupe = object(at(map, QStringLiteral("groupe")));
    p.matiere = object(at(map, QStringLiteral("matiere")));
    p.annee = object(at(map, QStringLiteral("annee")));
    p.utilisateur = object(at(map, QStringLiteral("utilisateur")));
    return p;
}

PresenceEleve PresenceEleve::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QString PresenceEleve::eleveNom() const
{
    if (!eleve)
        return QStringLiteral("N/A");
    return (textOr(at(*eleve, QStringLiteral("prenom"))) + QLatin1Char(' ') + textOr(at(*eleve, QStringLiteral("nom"))))
        .trimmed();
}

QString PresenceEleve::classeNom() const
{
    return nameOrNa(classe);
}

QString PresenceEleve::groupeNom() const
{
    return nameOrNa(groupe);
}

QString PresenceEleve::matiereNom() const
{
    return nameOrNa(matiere);
}

} // namespace app
