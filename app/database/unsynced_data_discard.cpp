#include "app/database/unsynced_data_discard.h"

#include "app/database/database_log.h"
#include "app/database/daos/synced_table_config.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"

namespace app {

qint64 UnsyncedDataDiscard::run(SqliteConnection &db, const QStringList &tables)
{
    UnitOfWork unit(db);
    qint64 count = 0;
    for (const QString &table : tables) {
        if (!db.tableExists(table))
            continue;
        // Waiting, refused, or in a push of a queue when the process ended.
        count += db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 OR %3 OR sync_status = 'syncing'")
                                .arg(SqliteConnection::quoteIdentifier(table), SyncedTableConfig::waitingCondition(),
                                     SyncedTableConfig::refusedCondition()));
    }
    if (db.tableExists(QStringLiteral("sync_queue")))
        count += db.execute(QStringLiteral("DELETE FROM sync_queue"));
    unit.commit();
    DatabaseLog::info(QStringLiteral("🧹 AppDatabase: %1 ligne(s) locale(s) non synchronisée(s) effacée(s)").arg(count));
    return count;
}

} // namespace app
