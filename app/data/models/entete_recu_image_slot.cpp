/*
 * Converts the image setting at one end of a receipt header between JSON, variant map and struct.
 * The reader replaces unusable input with defaults, while copyWith takes its new values as given.
 */
#include "app/data/models/entete_recu_image_slot.h"

#include "app/data/models/entete_recu_values.h"
#include "app/utils/json_reader.h"

#include <QJsonValue>

namespace app {

using namespace app::json;

EnteteRecuImageSlot EnteteRecuImageSlot::fromVariant(const QVariant &value)
{
    const auto map = object(value);
    if (!map)
        return {};
    EnteteRecuImageSlot slot;
    // A source other than "logo" or "custom" leaves the slot at "none", but its size is still
    // read.
    const QString source = textOr(at(*map, QStringLiteral("source")), QStringLiteral("none"));
    if (source == QLatin1String("logo") || source == QLatin1String("custom"))
        slot.source = source;
    slot.size = enteteSize(at(*map, QStringLiteral("size")), 64, 24, 140);
    return slot;
}

EnteteRecuImageSlot EnteteRecuImageSlot::fromJson(const QJsonValue &value)
{
    return fromVariant(value.toVariant());
}

QVariantMap EnteteRecuImageSlot::toMap() const
{
    return {{QStringLiteral("source"), source}, {QStringLiteral("size"), size}};
}

QJsonObject EnteteRecuImageSlot::toJson() const
{
    return toJsonObject(toMap());
}

EnteteRecuImageSlot EnteteRecuImageSlot::copyWith(const Changes &c) const
{
    // Positional initialisation: the order must follow the fields, source and then size.
    return {c.source.value_or(source), c.size.value_or(size)};
}

} // namespace app
