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

// Dates read back: text parsed as ISO-8601; NULL or unreadable text gives
// the current time.
PreciseDateTime dateOrNow(const QVariant &value);
// Dates read back: none for NULL or unreadable text.
std::optional<PreciseDateTime> dateOrNone(const QVariant &value);

// The sync bookkeeping of a row written locally (pending, live) or from
// the back end (synced now), added to the record's own columns.
QVariantMap withSyncState(QVariantMap row, bool synced);

// Empty text and NULL.
bool isBlank(const QVariant &value);

} // namespace app::daovalues
