/*
 * Turns table descriptions into SQL and runs it on the connection passed in, which it references
 * but does not own. Statement failures surface as SqliteError from the calls; only guarded()
 * absorbs them, so the caller chooses which work may fail.
 */
#include "app/database/schema/schema_writer.h"

#include "app/database/database_log.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_error.h"

namespace app {

SchemaWriter::SchemaWriter(SqliteConnection &db) : m_db(db) {}

void SchemaWriter::createTable(const TableSchema &schema, bool ifNotExists)
{
    m_db.exec(schema.createTableSql(ifNotExists));
}

void SchemaWriter::createIndexes(const TableSchema &schema, TableSchema::IndexOrigin origin, bool ifNotExists)
{
    // The first failing statement ends the loop, and the remaining indexes are not attempted.
    for (const TableSchema::Index &index : schema.indexes(origin))
        m_db.exec(schema.createIndexSql(index, ifNotExists));
}

void SchemaWriter::createIndex(const TableSchema &schema, const QString &indexName, bool ifNotExists)
{
    m_db.exec(schema.createIndexSql(schema.indexNamed(indexName), ifNotExists));
}

void SchemaWriter::ensureTable(const TableSchema &schema)
{
    createTable(schema, true);
    createIndexes(schema, TableSchema::IndexOrigin::WithTable, true);
}

void SchemaWriter::addColumn(const TableSchema &schema, const QString &column)
{
    m_db.exec(schema.addColumnSql(column));
}

QStringList SchemaWriter::missingColumns(const TableSchema &schema, const QStringList &wanted)
{
    // Reads the stored table rather than the description, so the result reflects what this
    // database really holds. Names are compared with their letter case.
    const QStringList present = m_db.columnNames(schema.name());
    QStringList missing;
    for (const QString &name : wanted) {
        if (!present.contains(name))
            missing.append(name);
    }
    return missing;
}

bool SchemaWriter::guarded(const QString &prefix, const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const SqliteError &e) {
        // Other exception types are not caught and still reach the caller.
        DatabaseLog::warning(prefix + e.message());
        return false;
    }
}

} // namespace app
