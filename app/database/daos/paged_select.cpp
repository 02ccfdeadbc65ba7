#include "app/database/daos/paged_select.h"

#include "app/database/sqlite/sqlite_connection.h"

namespace app {

Page<QVariantMap> PagedSelect::run(SqliteConnection &db) const
{
    Page<QVariantMap> result;
    result.page = qMax(1, page);
    result.perPage = pageSize;
    const qint64 offset = qMax<qint64>(0, qint64(pageSize) * (result.page - 1));
    QVariantList pageValues = values;
    pageValues << pageSize << offset;
    result.items = db.query(
        QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3 LIMIT ? OFFSET ?").arg(table, where, order), pageValues);

    // A page with room left holds the last matches: their number is known.
    const bool lastMatchesShown =
        pageSize > 0 && result.items.size() < pageSize && (!result.items.isEmpty() || offset == 0);
    if (lastMatchesShown && sumColumn.isEmpty()) {
        result.total = offset + result.items.size();
    } else {
        const QString summed =
            sumColumn.isEmpty() ? QStringLiteral("0") : QStringLiteral("COALESCE(SUM(%1), 0)").arg(sumColumn);
        const auto totals = db.query(
            QStringLiteral("SELECT COUNT(*) AS c, %1 AS s FROM %2 WHERE %3").arg(summed, table, where), values);
        if (!totals.isEmpty()) {
            result.total = totals.first().value(QStringLiteral("c")).toLongLong();
            result.totalAmount = totals.first().value(QStringLiteral("s")).toDouble();
        }
    }
    if (pageSize > 0)
        result.lastPage = int(qMax<qint64>(1, (result.total + pageSize - 1) / pageSize));
    return result;
}

} // namespace app
