#include "app/database/daos/dao_values.h"

#include "app/data/models/json_reader.h"

namespace app::daovalues {

QString nowText()
{
    return PreciseDateTime::now().toIso();
}

QString isoText(const PreciseDateTime &date)
{
    return date.toIso();
}

QVariant isoOrNull(const std::optional<PreciseDateTime> &date)
{
    return date && date->isValid() ? QVariant(date->toIso()) : QVariant();
}

std::optional<qint64> parseId(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return json::parseIntegerText(*text);
}

QVariant idFromText(const std::optional<QString> &text)
{
    return orNull(parseId(text));
}

std::optional<QString> textOrNone(const QVariant &value)
{
    return json::text(value);
}

std::optional<qint64> integerOrNone(const QVariant &value)
{
    return json::integer(value);
}

std::optional<qint64> truncatedInteger(const QVariant &value)
{
    if (json::isReal(value))
        return qint64(value.toDouble());
    return json::integer(value);
}

PreciseDateTime dateOrNow(const QVariant &value)
{
    return json::dateOrNow(value);
}

std::optional<PreciseDateTime> dateOrNone(const QVariant &value)
{
    return json::date(value);
}

bool isBlank(const QVariant &value)
{
    return json::isNone(value) || (json::isText(value) && value.toString().isEmpty());
}

QVariantMap withSyncState(QVariantMap row, bool synced)
{
    row.insert(QStringLiteral("synced_at"), synced ? QVariant(nowText()) : QVariant());
    row.insert(QStringLiteral("sync_status"), synced ? QStringLiteral("synced") : QStringLiteral("pending"));
    row.insert(QStringLiteral("is_deleted"), 0);
    return row;
}

} // namespace app::daovalues
