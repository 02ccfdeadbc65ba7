/*
 * Counts rows waiting to be sent and looks up who wrote given rows, building its SQL from table
 * names. Both methods check a name against the schema catalog and the database file before it
 * reaches a statement, and tables without an author contribute nothing.
 */
#include "app/database/waiting_rows.h"

#include "app/database/daos/synced_table_config.h"
#include "app/database/schema/schema_catalog.h"
#include "app/database/sqlite/sqlite_connection.h"

namespace app {

qint64 WaitingRows::count(SqliteConnection &db, const QStringList &tables, std::optional<qint64> instanceId,
                          const WaitingAuthor &author)
{
    // Looked up before SchemaCatalog::table(), which is therefore asked only for names the catalog
    // lists.
    const QStringList known = SchemaCatalog::tableNames();
    qint64 total = 0;
    for (const QString &table : tables) {
        if (!known.contains(table) || !db.tableExists(table))
            continue;
        const TableSchema &schema = SchemaCatalog::table(table);
        if (!schema.keepsAuthor())
            continue;
        // A queue sends its transient failures ("error") again.
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE (%2%3)")
                          .arg(table, SyncedTableConfig::waitingCondition(),
                               schema.hasColumn(QStringLiteral("payload_json")) ? QStringLiteral(" OR sync_status = 'error'")
                                                                                 : QString());
        QVariantList values;
        if (schema.hasColumn(QStringLiteral("instance_id"))) {
            // Without an establishment, a table split by establishment adds nothing to the total,
            // rather than the rows of all of them.
            if (!instanceId)
                continue;
            // The status conditions above stand in parentheses, so this AND narrows every one of
            // them, not just the last OR branch.
            sql += QStringLiteral(" AND instance_id = ?");
            // Marks are filled by position, so this value must enter the list before the author
            // condition is appended.
            values << *instanceId;
        }
        sql += author.andCondition(values);
        total += db.queryValue(sql, values).toLongLong();
    }
    return total;
}

QHash<QString, qint64> WaitingRows::authorsOf(SqliteConnection &db, const QString &table, const QVariantList &ids)
{
    QHash<QString, qint64> authors;
    if (ids.isEmpty() || !SchemaCatalog::tableNames().contains(table) || !SchemaCatalog::table(table).keepsAuthor() ||
        !db.tableExists(table))
        return authors;
    // Keeps the number of bound parameters per statement bounded: 450 ids are read as 200, 200 and
    // 50.
    constexpr int kIdsPerRead = 200;
    for (qsizetype from = 0; from < ids.size(); from += kIdsPerRead) {
        const QVariantList part = ids.mid(from, kIdsPerRead);
        const QStringList marks(part.size(), QStringLiteral("?"));
        const auto rows = db.query(QStringLiteral("SELECT id, sync_author FROM %1 WHERE id IN (%2) AND sync_author IS NOT NULL")
                                       .arg(table, marks.join(QLatin1Char(','))),
                                   part);
        // Keys are the ids as text; an id that is not stored or has no author is simply absent
        // from the result.
        for (const QVariantMap &row : rows)
            authors.insert(row.value(QStringLiteral("id")).toString(), row.value(QStringLiteral("sync_author")).toLongLong());
    }
    return authors;
}

} // namespace app
