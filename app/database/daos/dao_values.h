#pragma once

#include "app/utils/precise_date_time.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Conversions between record fields and row values shared by the
// data-access objects.
namespace app::daovalues {

// The current local time as ISO-8601 text without a zone.
QString nowText();
// A record date as stored: ISO-8601, "Z" for a UTC date.
QString isoText(const PreciseDateTime &date);
QVariant isoOrNull(const std::optional<PreciseDateTime> &date);
// For NOT NULL date columns: a record without the date is stored as now.
QString isoOrNow(const std::optional<PreciseDateTime> &date);

// An id text as an integer column: NULL when absent or not an integer.
QVariant idFromText(const std::optional<QString> &text);
std::optional<qint64> parseId(const std::optional<QString> &text);
// A stored id of any kind as text; none for NULL.
std::optional<QString> textOrNone(const QVariant &value);
// Integer or its text parsed; none for NULL or text that is no integer.
std::optional<qint64> integerOrNone(const QVariant &value);
// As integerOrNone, a real truncated.
std::optional<qint64> truncatedInteger(const QVariant &value);

template<typename T>
QVariant orNull(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}
// Text as stored, NULL when absent or empty: "" would be one more unique
// value in a unique column.
QVariant nonEmptyOrNull(const std::optional<QString> &text);
// The record's uuid trimmed; "local-<id>" for a record without one.
QString uuidOrLocal(const std::optional<QString> &uuid, qint64 id);
// `count` bound-value marks for an IN (...) list.
QString placeholders(int count);

// Dates read back: text parsed as ISO-8601; NULL or unreadable text gives
// the current time.
PreciseDateTime dateOrNow(const QVariant &value);
// Dates read back: none for NULL or unreadable text.
std::optional<PreciseDateTime> dateOrNone(const QVariant &value);

// The sync bookkeeping of a row written locally (pending, live) or from
// the back end (synced now), added to the record's own columns.
QVariantMap withSyncState(QVariantMap row, bool synced);
// As withSyncState, with the row's dates: the record's when given, else
// now, the same instant as a synced_at.
QVariantMap withSyncStateDated(QVariantMap row, bool synced, const std::optional<QString> &createdAt = std::nullopt,
                               const std::optional<QString> &updatedAt = std::nullopt);

// Empty text and NULL.
bool isBlank(const QVariant &value);

} // namespace app::daovalues
