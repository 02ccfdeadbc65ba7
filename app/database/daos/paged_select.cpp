/*
 * Reads one page of a filtered, sorted table and works out the total and the last page. With a key
 * cache, outside a transaction and without a sum, it takes every matching key from PagedKeys, cuts
 * out the page and reads just those rows. Otherwise it runs a LIMIT query and counts separately
 * when the page cannot give the total.
 */
#include "app/database/daos/paged_select.h"

#include "app/database/daos/paged_keys.h"
#include "app/database/sqlite/sqlite_connection.h"

#include <QHash>
#include <QStringList>

namespace app {

namespace {

// The rows of `table` whose `key` is one of `pageKeys`, in their order.
QList<QVariantMap> rowsOfPagedKeys(SqliteConnection &db, const QString &table, const QString &key,
                                   const QList<qint64> &pageKeys)
{
    // Without keys there is nothing to look up, so no query is sent.
    if (pageKeys.isEmpty())
        return {};
    QStringList marks;
    QVariantList bound;
    marks.reserve(pageKeys.size());
    for (qint64 k : pageKeys) {
        marks << QStringLiteral("?");
        bound << k;
    }
    const QList<QVariantMap> rows =
        db.query(QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3)").arg(table, key, marks.join(QLatin1Char(','))), bound);
    // IN says nothing about order, so the rows are indexed by key and then put back in the order
    // of pageKeys. A key whose row is not found is left out.
    QHash<qint64, QVariantMap> byKey;
    for (const QVariantMap &row : rows)
        byKey.insert(row.value(key).toLongLong(), row);
    QList<QVariantMap> ordered;
    ordered.reserve(pageKeys.size());
    for (qint64 k : pageKeys) {
        auto found = byKey.find(k);
        if (found != byKey.end())
            ordered.append(*found);
    }
    return ordered;
}

} // namespace

Page<QVariantMap> PagedSelect::run(SqliteConnection &db) const
{
    Page<QVariantMap> result;
    result.page = qMax(1, page);
    result.perPage = pageSize;
    // Page 3 of 20 starts at offset 40. The product is made in 64 bits so that a large page number
    // cannot overflow an int.
    const qint64 offset = qMax<qint64>(0, qint64(pageSize) * (result.page - 1));
    if (!key.isEmpty() && keys && sumColumn.isEmpty() && db.isAutocommit()) {
        const QList<qint64> all = keys->keysOf(
            db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4").arg(key, table, where, order), values);
        result.total = all.size();
        // The start is held to the list's size: with 45 keys, offset 60 becomes 45 and gives an
        // empty page, while the total stays 45.
        result.items = rowsOfPagedKeys(db, table, key, all.mid(qMin<qint64>(offset, all.size()), qMax(0, pageSize)));
    } else {
        // The limit and offset marks come last in the SQL, so their values follow those of the
        // condition.
        QVariantList pageValues = values;
        pageValues << pageSize << offset;
        if (key.isEmpty()) {
            result.items = db.query(
                QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3 LIMIT ? OFFSET ?").arg(table, where, order),
                pageValues);
        } else {
            // The order is repeated outside because a join does not promise to keep the inner one.
            // The key is renamed paged_key so that the plain column names in that order can only
            // mean those of paged_row.
            result.items = db.query(QStringLiteral("SELECT paged_row.* FROM (SELECT %4 AS paged_key FROM %1 WHERE %2 "
                                                   "ORDER BY %3 LIMIT ? OFFSET ?) AS paged_keys JOIN %1 AS paged_row "
                                                   "ON paged_row.%4 = paged_keys.paged_key ORDER BY %3")
                                        .arg(table, where, order, key),
                                    pageValues);
        }
        // A page with room left holds the last matches: their number is known.
        const bool lastMatchesShown =
            pageSize > 0 && result.items.size() < pageSize && (!result.items.isEmpty() || offset == 0);
        // Five rows on page 3 of 20 give 40 + 5 = 45. A sum still needs the query below, as it
        // covers more than the page.
        if (lastMatchesShown && sumColumn.isEmpty()) {
            result.total = offset + result.items.size();
        } else {
            // SUM over no rows is NULL, which COALESCE turns into 0.
            const QString summed =
                sumColumn.isEmpty() ? QStringLiteral("0") : QStringLiteral("COALESCE(SUM(%1), 0)").arg(sumColumn);
            const auto totals = db.query(
                QStringLiteral("SELECT COUNT(*) AS c, %1 AS s FROM %2 WHERE %3").arg(summed, table, where), values);
            if (!totals.isEmpty()) {
                result.total = totals.first().value(QStringLiteral("c")).toLongLong();
                result.totalAmount = totals.first().value(QStringLiteral("s")).toDouble();
            }
        }
    }
    // Rounds up: 45 matches by 20 give 64 / 20 = 3 pages, and no match still gives 1. The test
    // also keeps a zero page size from dividing.
    if (pageSize > 0)
        result.lastPage = int(qMax<qint64>(1, (result.total + pageSize - 1) / pageSize));
    return result;
}

} // namespace app
