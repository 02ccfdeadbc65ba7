/*
 * Turns optional record fields into row cells and row cells back into optional fields for the
 * data-access objects. On the way in, an absent value becomes a null QVariant, the current time or
 * a made-up text, depending on the column's needs; on the way out, the json readers do the
 * parsing. The two sync-state functions take a row by value, add the bookkeeping columns and
 * return it, so the caller's map is untouched. Nothing here keeps state between calls.
 */
#include "app/database/daos/dao_values.h"

#include "app/utils/json_reader.h"

#include <cmath>
#include <QStringList>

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
    // A date that is present but invalid gives null too, whereas isoOrNow tests presence alone.
    return date && date->isValid() ? QVariant(date->toIso()) : QVariant();
}

QString isoOrNow(const std::optional<PreciseDateTime> &date)
{
    return date ? date->toIso() : nowText();
}

QVariant nonEmptyOrNull(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? QVariant(*text) : QVariant();
}

QString uuidOrLocal(const std::optional<QString> &uuid, qint64 id)
{
    const QString trimmed = uuid.value_or(QString()).trimmed();
    // A uuid of spaces counts as missing: with id 12 it gives "local-12".
    return trimmed.isEmpty() ? QStringLiteral("local-") + QString::number(id) : trimmed;
}

QString placeholders(int count)
{
    QStringList marks;
    // A count of 3 gives "?, ?, ?"; zero or less gives empty text, so callers rule out empty lists
    // first.
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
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
    // Truncation goes toward zero: 3.9 gives 3 and -3.9 gives -3.
    if (json::isReal(value))
        return json::wholeReal(std::trunc(value.toDouble()));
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
    // Text is not trimmed, so a single space is not blank.
    return json::isNone(value) || (json::isText(value) && value.toString().isEmpty());
}

QVariantMap withSyncState(QVariantMap row, bool synced)
{
    row.insert(QStringLiteral("synced_at"), synced ? QVariant(nowText()) : QVariant());
    row.insert(QStringLiteral("sync_status"), synced ? QStringLiteral("synced") : QStringLiteral("pending"));
    row.insert(QStringLiteral("is_deleted"), 0);
    return row;
}

QVariantMap withSyncStateDated(QVariantMap row, bool synced, const std::optional<QString> &createdAt,
                               const std::optional<QString> &updatedAt)
{
    // Read once, so the defaulted dates and synced_at of one row are identical.
    const QString now = nowText();
    row.insert(QStringLiteral("created_at"), createdAt.value_or(now));
    row.insert(QStringLiteral("updated_at"), updatedAt.value_or(now));
    row.insert(QStringLiteral("synced_at"), synced ? QVariant(now) : QVariant());
    row.insert(QStringLiteral("sync_status"), synced ? QStringLiteral("synced") : QStringLiteral("pending"));
    row.insert(QStringLiteral("is_deleted"), 0);
    return row;
}

} // namespace app::daovalues
