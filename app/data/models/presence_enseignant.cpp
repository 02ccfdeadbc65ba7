/*
 * Builds a teacher's attendance line by letting the base class read the shared fields and then
 * adding the nested teacher object, kept as a raw map.
 */
#include "app/data/models/presence_enseignant.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

PresenceEnseignant PresenceEnseignant::fromMap(const QVariantMap &map)
{
    PresenceEnseignant p;
    p.readCommon(map);
    p.enseignant = object(at(map, QStringLiteral("enseignant")));
    return p;
}

PresenceEnseignant PresenceEnseignant::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
