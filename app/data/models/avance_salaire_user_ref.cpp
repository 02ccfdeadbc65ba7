/*
 * Reads the staff member attached to a salary advance, with each field left absent when the source
 * has none.
 */
#include "app/data/models/avance_salaire_user_ref.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

AvanceSalaireUserRef AvanceSalaireUserRef::fromMap(const QVariantMap &map)
{
    AvanceSalaireUserRef u;
    u.id = integer(at(map, QStringLiteral("id")));
    u.nom = text(at(map, QStringLiteral("nom")));
    u.prenom = text(at(map, QStringLiteral("prenom")));
    // Taken only from its own key; it is not composed from nom and prenom when missing.
    u.fullName = text(at(map, QStringLiteral("full_name")));
    return u;
}

AvanceSalaireUserRef AvanceSalaireUserRef::fromVariant(const QVariant &value)
{
    if (const auto map = object(value))
        return fromMap(*map);
    // AvanceSalaireItem::fromMap relies on this to accept an advance without a user object.
    return {};
}

AvanceSalaireUserRef AvanceSalaireUserRef::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
