/*
 * Hands out negative ids by counting down in one row of temporary_ids, which the first call
 * creates from the lowest negative id already stored.
 */
#include "app/database/temporary_ids.h"

#include "app/database/app_database.h"
#include "app/database/schema/schema_catalog.h"
#include "app/database/sqlite/sqlite_connection.h"

#include <QCoroTask>

#include <stdexcept>

namespace app {

namespace {

// The smallest id below zero any table holds, or 0.
qint64 lowestStoredNegativeId(SqliteConnection &db)
{
    qint64 lowest = 0;
    for (const TableSchema &table : SchemaCatalog::tables()) {
        if (!table.hasColumn(QStringLiteral("id")) || table.column(QStringLiteral("id")).type != QLatin1String("INTEGER") ||
            table.name() == QLatin1String("temporary_ids") || !db.tableExists(table.name()))
            continue;
        // MIN over no rows gives NULL, which leaves the result as it is. With -5 in one table and
        // -12 in another the seed is -12, and the first id taken is -13.
        const QVariant value = db.queryValue(QStringLiteral("SELECT MIN(id) FROM %1 WHERE id < 0").arg(table.name()));
        if (!value.isNull())
            lowest = qMin(lowest, value.toLongLong());
    }
    return lowest;
}

} // namespace

qint64 TemporaryIds::take(SqliteConnection &db)
{
    if (db.queryValue(QStringLiteral("SELECT COUNT(*) FROM temporary_ids WHERE id = 1")).toLongLong() == 0)
        db.execute(QStringLiteral("INSERT INTO temporary_ids (id, last_id) VALUES (1, ?)"),
                   {lowestStoredNegativeId(db)});
    // One statement both lowers and reads the counter, so the value returned is the one just
    // stored. No matching row yields null, caught below.
    const QVariant id =
        db.queryValue(QStringLiteral("UPDATE temporary_ids SET last_id = last_id - 1 WHERE id = 1 RETURNING last_id"));
    if (id.isNull())
        throw std::runtime_error("temporary_ids: no id taken");
    return id.toLongLong();
}

QCoro::Task<qint64> TemporaryIds::take(AppDatabase &owner)
{
    SqliteConnection *db = co_await owner.database();
    co_return take(*db);
}

} // namespace app
