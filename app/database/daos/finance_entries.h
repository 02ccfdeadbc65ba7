#pragma once

#include "app/database/daos/dao_values.h"
#include "app/utils/finance_date_range.h"

#include <QList>

namespace app {

// The finance entries (expenses, petty cash) dated within the bounds: by
// their own date, else their creation date. Without any bound all stay.
template<typename Entry>
QList<Entry> entriesInFinanceRange(QList<Entry> entries, const std::optional<QString> &start,
                                   const std::optional<QString> &end)
{
    const bool bounded = (start && !start->isEmpty()) || (end && !end->isEmpty());
    if (!bounded)
        return entries;
    QList<Entry> kept;
    for (const Entry &entry : entries) {
        const QVariant date = entry.date ? QVariant(*entry.date) : daovalues::orNull(entry.createdAt);
        if (financeDateInRange(date, start, end))
            kept.append(entry);
    }
    return kept;
}

} // namespace app
