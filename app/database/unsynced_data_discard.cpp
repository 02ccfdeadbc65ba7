#include "app/database/unsynced_data_discard.h"

#include "app/database/database_log.h"
#include "app/database/daos/synced_table_config.h"
#include "app/database/id_references.h"
#include "app/database/schema/schema_catalog.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"

#include <QSet>

namespace app {

namespace {

QString discardedCondition()
{
    return QStringLiteral("%1 OR %2 OR sync_status = 'syncing'")
        .arg(SyncedTableConfig::waitingCondition(), SyncedTableConfig::refusedCondition());
}

// Deletes every row naming `id` of `table`, whatever its status, their own
// referrers first; returns how many went. `seen` keeps a cycle from looping.
qint64 discardReferrers(SqliteConnection &db, const QString &table, const QVariant &id, QSet<QString> &seen)
{
    if (seen.contains(table + QLatin1Char('#') + id.toString()))
        return 0;
    seen.insert(table + QLatin1Char('#') + id.toString());
    qint64 count = 0;
    for (const IdReferences::Referrer &referrer : IdReferences::referrersOf(table)) {
        for (const IdReferences::Naming &child : IdReferences::rowsNaming(db, referrer, id)) {
            if (!child.id.isNull())
                count += discardReferrers(db, referrer.table, child.id, seen);
            count += db.execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?")
                                    .arg(SqliteConnection::quoteIdentifier(referrer.table)),
                                {child.rowid});
        }
    }
    return count;
}

} // namespace

qint64 UnsyncedDataDiscard::run(SqliteConnection &db, const QStringList &tables)
{
    UnitOfWork unit(db);
    qint64 count = 0;
    // A row created offline (a temporary id) goes for good, so the rows
    // naming it go first: nothing may be left naming a row that is gone.
    QSet<QString> seen;
    for (const QString &table : tables) {
        if (!db.tableExists(table) || !SchemaCatalog::table(table).hasColumn(QStringLiteral("id")))
            continue;
        const auto offline = db.query(QStringLiteral("SELECT id FROM %1 WHERE id < 0 AND (%2)")
                                          .arg(SqliteConnection::quoteIdentifier(table), discardedCondition()));
        for (const QVariantMap &row : offline)
            count += discardReferrers(db, table, row.value(QStringLiteral("id")), seen);
    }
    for (const QString &table : tables) {
        if (!db.tableExists(table))
            continue;
        // Waiting, refused, or in a push of a queue when the process ended.
        count += db.execute(QStringLiteral("DELETE FROM %1 WHERE %2")
                                .arg(SqliteConnection::quoteIdentifier(table), discardedCondition()));
    }
    if (db.tableExists(QStringLiteral("sync_queue")))
        count += db.execute(QStringLiteral("DELETE FROM sync_queue"));
    unit.commit();
    DatabaseLog::info(QStringLiteral("🧹 AppDatabase: %1 ligne(s) locale(s) non synchronisée(s) effacée(s)").arg(count));
    return count;
}

} // namespace app
