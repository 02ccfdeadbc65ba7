/*
 * Converts application version records between the struct, a variant map and JSON. JSON passes
 * through the map form both ways, so a key added to fromMap or toMap serves both. The two
 * directions are not symmetric: dates are read but not written.
 */
#include "app/data/models/app_version_model.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

AppVersionModel AppVersionModel::fromMap(const QVariantMap &map)
{
    AppVersionModel v;
    v.id = text(at(map, QStringLiteral("id")));
    v.typeSysteme = textOr(at(map, QStringLiteral("type_systeme")));
    v.derniereVersion = textOr(at(map, QStringLiteral("derniere_version")));
    v.precedentVersion = text(at(map, QStringLiteral("precedent_version")));
    // A record without a state counts as unpublished, so isPublie() is true only when the source
    // states exactly "publie".
    v.statut = textOr(at(map, QStringLiteral("statut")), QStringLiteral("non_publie"));
    v.fichier = text(at(map, QStringLiteral("fichier")));
    v.lienStore = text(at(map, QStringLiteral("lien_store")));
    v.notes = text(at(map, QStringLiteral("notes")));
    v.createdAt = date(at(map, QStringLiteral("created_at")));
    v.updatedAt = date(at(map, QStringLiteral("updated_at")));
    return v;
}

AppVersionModel AppVersionModel::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap AppVersionModel::toMap() const
{
    // Optional fields are written as null when absent, so their keys are still in the map. A
    // record read back from this map has neither createdAt nor updatedAt.
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("type_systeme"), typeSysteme},
            {QStringLiteral("derniere_version"), derniereVersion},
            {QStringLiteral("precedent_version"), orNull(precedentVersion)},
            {QStringLiteral("statut"), statut},
            {QStringLiteral("fichier"), orNull(fichier)},
            {QStringLiteral("lien_store"), orNull(lienStore)},
            {QStringLiteral("notes"), orNull(notes)}};
}

QJsonObject AppVersionModel::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
