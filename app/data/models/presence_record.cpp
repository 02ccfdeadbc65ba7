/*
 * Fills the fields that student and teacher attendance lines share, and looks up names in their
 * nested objects. The derived types call readCommon() first in their fromMap() and then add their
 * own person.
 */
#include "app/data/models/presence_record.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

void PresenceRecord::readCommon(const QVariantMap &map)
{
    id = integer(at(map, QStringLiteral("id")));
    uuid = text(at(map, QStringLiteral("uuid")));
    typePresence = text(at(map, QStringLiteral("type_presence")));
    motif = text(at(map, QStringLiteral("motif")));
    date = text(at(map, QStringLiteral("date")));
    heureArrive = text(at(map, QStringLiteral("heure_arrive")));
    heureDepart = text(at(map, QStringLiteral("heure_depart")));
    classeId = integer(at(map, QStringLiteral("classe_id")));
    // The json:: prefix is needed: inside this class the plain name date means the text member,
    // which hides the function.
    createdAt = json::date(at(map, QStringLiteral("created_at")));
    updatedAt = json::date(at(map, QStringLiteral("updated_at")));
    classe = object(at(map, QStringLiteral("classe")));
    groupe = object(at(map, QStringLiteral("groupe")));
    matiere = object(at(map, QStringLiteral("matiere")));
    annee = object(at(map, QStringLiteral("annee")));
    utilisateur = object(at(map, QStringLiteral("utilisateur")));
}

QString PresenceRecord::nameOrNa(const std::optional<QVariantMap> &object)
{
    if (!object)
        return QStringLiteral("N/A");
    // A nested object without a usable name ends up with the same "N/A" as a missing object.
    return text(at(*object, QStringLiteral("nom"))).value_or(QStringLiteral("N/A"));
}

QString PresenceRecord::classeNom() const
{
    return nameOrNa(classe);
}

} // namespace app
