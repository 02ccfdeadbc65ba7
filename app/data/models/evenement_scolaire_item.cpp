/*
 * Converts a school calendar event between its struct, map and JSON forms. Both readers end in
 * fromMap, and toJson builds on toMap, which itself starts from the request body of toPayload, so
 * a field added to the body also reaches the stored form. Reading fills gaps with defaults.
 * Changes are made on a copy, and the original stays as it was.
 */
#include "app/data/models/evenement_scolaire_item.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

namespace {
// A nested "classe" object wins outright: once it is there, the flat key is not consulted, even if
// the object lacks the entry. The flat key serves records without that object, such as those toMap
// writes.
std::optional<QString> fromClasse(const QVariantMap &map, const char *entry, const char *flatKey)
{
    if (const auto m = object(at(map, QStringLiteral("classe"))))
        return text(at(*m, QString::fromUtf8(entry)));
    return text(at(map, QString::fromUtf8(flatKey)));
}

// The clear flag beats a given value. It is needed because an empty `given` already means "keep
// the old value" and so cannot also ask for removal.
template<typename T>
std::optional<T> changed(const std::optional<T> &given, bool clear, const std::optional<T> &old)
{
    if (clear)
        return std::nullopt;
    return given ? given : old;
}
} // namespace

EvenementScolaireItem EvenementScolaireItem::fromMap(const QVariantMap &map)
{
    EvenementScolaireItem e;
    e.id = integerOr(at(map, QStringLiteral("id")), 0);
    e.uuid = text(at(map, QStringLiteral("uuid")));
    e.titre = textOr(at(map, QStringLiteral("titre")));
    e.description = text(at(map, QStringLiteral("description")));
    e.dateDebut = textOr(at(map, QStringLiteral("date_debut")));
    e.dateFin = text(at(map, QStringLiteral("date_fin")));
    e.heureDebut = text(at(map, QStringLiteral("heure_debut")));
    e.heureFin = text(at(map, QStringLiteral("heure_fin")));
    e.lieu = text(at(map, QStringLiteral("lieu")));
    // These two fallbacks match the member initialisers in the struct; keep them in step.
    e.typeEvenement = textOr(at(map, QStringLiteral("type_evenement")), QStringLiteral("autre"));
    e.portee = textOr(at(map, QStringLiteral("portee")), QStringLiteral("toute_ecole"));
    e.classeId = integer(at(map, QStringLiteral("classe_id")));
    e.anneeId = integer(at(map, QStringLiteral("annee_id")));
    e.classeNom = fromClasse(map, "nom", "classe_nom");
    e.classeCycle = fromClasse(map, "cycle", "classe_cycle");
    e.instanceId = integer(at(map, QStringLiteral("instance_id")));
    e.createdAt = dateOrNow(at(map, QStringLiteral("created_at")));
    e.updatedAt = dateOrNow(at(map, QStringLiteral("updated_at")));
    return e;
}

EvenementScolaireItem EvenementScolaireItem::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap EvenementScolaireItem::toMap() const
{
    // The fields sent to the back end, and what only the stored form keeps.
    QVariantMap m = toPayload();
    // None of the keys added here occur in the payload, so the inserts extend it without replacing
    // anything.
    m.insert(QStringLiteral("id"), qlonglong(id));
    m.insert(QStringLiteral("uuid"), orNull(uuid));
    m.insert(QStringLiteral("annee_id"), orNull(anneeId));
    m.insert(QStringLiteral("classe_nom"), orNull(classeNom));
    m.insert(QStringLiteral("classe_cycle"), orNull(classeCycle));
    m.insert(QStringLiteral("instance_id"), orNull(instanceId));
    m.insert(QStringLiteral("created_at"), createdAt.toIso());
    m.insert(QStringLiteral("updated_at"), updatedAt.toIso());
    return m;
}

QJsonObject EvenementScolaireItem::toJson() const
{
    return toJsonObject(toMap());
}

QVariantMap EvenementScolaireItem::toPayload() const
{
    // Absent optionals stay in the map as nulls, so a field emptied through copyWith is sent as
    // null and not left out. The id is not part of the body.
    return {{QStringLiteral("titre"), titre},
            {QStringLiteral("description"), orNull(description)},
            {QStringLiteral("date_debut"), dateDebut},
            {QStringLiteral("date_fin"), orNull(dateFin)},
            {QStringLiteral("heure_debut"), orNull(heureDebut)},
            {QStringLiteral("heure_fin"), orNull(heureFin)},
            {QStringLiteral("lieu"), orNull(lieu)},
            {QStringLiteral("type_evenement"), typeEvenement},
            {QStringLiteral("portee"), portee},
            {QStringLiteral("classe_id"), orNull(classeId)}};
}

// The five direct arguments replace their fields unconditionally, while those in Changes go
// through changed(). Everything else, such as id, uuid and createdAt, is carried over.
EvenementScolaireItem EvenementScolaireItem::copyWith(const QString &dateDebut_, const QString &portee_,
                                                      const QString &titre_, const QString &typeEvenement_,
                                                      const PreciseDateTime &updatedAt_, const Changes &c) const
{
    EvenementScolaireItem e = *this;
    e.dateDebut = dateDebut_;
    e.portee = portee_;
    e.titre = titre_;
    e.typeEvenement = typeEvenement_;
    e.updatedAt = updatedAt_;
    // The last argument is this object's own field; the trailing underscores on the parameters
    // keep such names free.
    e.classeId = changed(c.classeId, c.clearClasseId, classeId);
    e.dateFin = changed(c.dateFin, c.clearDateFin, dateFin);
    e.description = changed(c.description, c.clearDescription, description);
    e.heureDebut = changed(c.heureDebut, c.clearHeureDebut, heureDebut);
    e.heureFin = changed(c.heureFin, c.clearHeureFin, heureFin);
    e.lieu = changed(c.lieu, c.clearLieu, lieu);
    return e;
}

} // namespace app
