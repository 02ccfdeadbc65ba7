#pragma once

#include "app/database/schema/table_schema.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace app {

class SqliteConnection;

// Runs the statements that a table description implies on one connection,
// and the guard that the repair steps share.
class SchemaWriter {
public:
    explicit SchemaWriter(SqliteConnection &db);

    SqliteConnection &db() const { return m_db; }

    void createTable(const TableSchema &schema, bool ifNotExists);
    // The indexes of one origin, in their described order.
    void createIndexes(const TableSchema &schema, TableSchema::IndexOrigin origin, bool ifNotExists);
    void createIndex(const TableSchema &schema, const QString &indexName, bool ifNotExists);
    // CREATE TABLE IF NOT EXISTS and the indexes that come with the table.
    void ensureTable(const TableSchema &schema);
    void addColumn(const TableSchema &schema, const QString &column);
    // The described columns that the stored table lacks, in described order.
    QStringList missingColumns(const TableSchema &schema, const QStringList &wanted);

    // Runs `step`; an SQLite failure is logged as `prefix` followed by the
    // error and swallowed. Returns false when the step failed.
    static bool guarded(const QString &prefix, const std::function<void()> &step);

private:
    SqliteConnection &m_db;
};

} // namespace app
