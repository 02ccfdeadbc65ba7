/*
 * Brings a date value to "yyyy-MM-dd" text and compares it with the bounds as text. That gives
 * date order because year, month and day are zero-padded and run from largest to smallest.
 */
#include "app/utils/finance_date_range.h"

#include "app/utils/json_reader.h"

#include <QRegularExpression>

namespace app {

std::optional<QString> normalizeFinanceDateYmd(const QVariant &value)
{
    if (json::isNone(value))
        return std::nullopt;
    const QString text = json::textForm(value).trimmed();
    // The size test comes first because at(4) and at(7) need those characters. The rest is cut
    // off: "2024-03-05T10:00" gives "2024-03-05".
    if (text.size() >= 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-'))
        return text.left(10);
    static const QRegularExpression separators(QStringLiteral("[-/.\\s]+"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    if (parts.size() >= 3) {
        const auto pad = [](const QString &part) { return part.rightJustified(2, QLatin1Char('0')); };
        // Day first when the year is last: "5/3/2024" gives "2024-03-05".
        if (parts[0].size() <= 2 && parts[2].size() == 4)
            return parts[2] + QLatin1Char('-') + pad(parts[1]) + QLatin1Char('-') + pad(parts[0]);
        // The cut to two characters drops a time glued to the day: "2024/03/05T08:00" gives
        // "2024-03-05".
        if (parts[0].size() == 4)
            return parts[0] + QLatin1Char('-') + pad(parts[1]) + QLatin1Char('-') + pad(parts[2].left(2));
    }
    const auto date = json::date(value);
    if (date && date->isValid())
        return date->toIso().left(10);
    return std::nullopt;
}

bool financeDateInRange(const QVariant &value, const std::optional<QString> &start, const std::optional<QString> &end)
{
    const bool openStart = !start || start->isEmpty();
    const bool openEnd = !end || end->isEmpty();
    const auto date = normalizeFinanceDateYmd(value);
    if (!date)
        return openStart && openEnd;
    // Bounds are cut but not reordered, so they must already be in year-month-day form.
    if (!openStart && *date < start->left(10))
        return false;
    if (!openEnd && *date > end->left(10))
        return false;
    return true;
}

} // namespace app
