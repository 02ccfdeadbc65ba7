/*
 * Turns an in-memory description of one table into SQL text; nothing here opens or touches a
 * database. The chained setters fill the lists and return the same object, the lookups scan those
 * lists in order, and the SQL builders read them to produce the CREATE TABLE, CREATE INDEX, ALTER
 * TABLE and CREATE TRIGGER statements that the caller runs. Names, types, constraints and
 * conditions enter the text exactly as given.
 */
#include "app/database/schema/table_schema.h"

#include "app/database/session_user_function.h"

#include <QtGlobal>

#include <stdexcept>
#include <utility>

namespace app {

QString TableSchema::Column::definition() const
{
    QString sql = name + QLatin1Char(' ') + type;
    // Without this test a bare column would end in a stray space: "id" and "INTEGER" give "id
    // INTEGER", and constraints "NOT NULL" make it "id INTEGER NOT NULL".
    if (!constraints.isEmpty())
        sql += QLatin1Char(' ') + constraints;
    return sql;
}

TableSchema::TableSchema(QString name, QList<Column> columns) : m_name(std::move(name)), m_columns(std::move(columns))
{
}

TableSchema &TableSchema::addColumn(const Column &column)
{
    m_columns.append(column);
    return *this;
}

TableSchema &TableSchema::uniqueKey(const QStringList &columns)
{
    m_uniqueKeys.append(columns);
    return *this;
}

TableSchema &TableSchema::primaryKey(const QStringList &columns)
{
    // Replaces an earlier key, where uniqueKey appends: a table has one primary key at most.
    m_primaryKey = columns;
    return *this;
}

TableSchema &TableSchema::foreignKey(const ForeignKey &key)
{
    m_foreignKeys.append(key);
    // Records the logical reference as well, so calling refersTo for the same column would list it
    // twice.
    return refersTo(key.column, key.referencedTable);
}

TableSchema &TableSchema::refersTo(const QString &column, const QString &table)
{
    // The empty path marks a plain column, for which inJson() returns false.
    m_references.append(Reference{column, {}, table});
    return *this;
}

TableSchema &TableSchema::refersInJson(const QString &column, const QString &jsonPath, const QString &table)
{
    m_references.append(Reference{column, jsonPath, table});
    return *this;
}

TableSchema &TableSchema::index(const QString &name, const QStringList &columns, IndexOrigin origin)
{
    m_indexes.append(Index{name, columns, false, {}, origin});
    return *this;
}

TableSchema &TableSchema::uniqueIndex(const QString &name, const QStringList &columns, const QString &where,
                                      IndexOrigin origin)
{
    m_indexes.append(Index{name, columns, true, where, origin});
    return *this;
}

QStringList TableSchema::columnNames() const
{
    QStringList names;
    for (const Column &c : m_columns)
        names.append(c.name);
    return names;
}

bool TableSchema::hasColumn(const QString &name) const
{
    for (const Column &c : m_columns) {
        if (c.name == name)
            return true;
    }
    return false;
}

// The result refers into m_columns: it is valid only while this schema lives and its column list
// is not changed.
const TableSchema::Column &TableSchema::column(const QString &name) const
{
    for (const Column &c : m_columns) {
        if (c.name == name)
            return c;
    }
    throw std::logic_error(QStringLiteral("table %1 has no column %2").arg(m_name, name).toStdString());
}

QList<TableSchema::Index> TableSchema::indexes(IndexOrigin origin) const
{
    QList<Index> result;
    for (const Index &index : m_indexes) {
        if (index.origin == origin)
            result.append(index);
    }
    return result;
}

const TableSchema::Index &TableSchema::indexNamed(const QString &name) const
{
    for (const Index &index : m_indexes) {
        if (index.name == name)
            return index;
    }
    throw std::logic_error(QStringLiteral("table %1 has no index %2").arg(m_name, name).toStdString());
}

TableSchema TableSchema::withoutColumns(const QStringList &names) const
{
    // Only the column list is filtered. Keys, indexes and references are carried over whole, so
    // the names given should not be used by a table-level key.
    TableSchema copy = *this;
    copy.m_columns.clear();
    for (const Column &c : m_columns) {
        if (!names.contains(c.name))
            copy.m_columns.append(c);
    }
    return copy;
}

TableSchema TableSchema::withColumn(const Column &replacement) const
{
    TableSchema copy = *this;
    // The replacement takes the old column's position, so the column order stays. A name the table
    // lacks changes nothing and raises no error.
    for (Column &c : copy.m_columns) {
        if (c.name == replacement.name)
            c = replacement;
    }
    return copy;
}

QString TableSchema::createTableSql(bool ifNotExists) const
{
    // Columns go first and table-level keys after them, the order SQLite's grammar demands. Joined
    // with commas, columns a and b with unique key (a, b) end as "a TEXT, b TEXT, UNIQUE(a, b)",
    // each part on its own line.
    QStringList parts;
    for (const Column &c : m_columns)
        parts.append(c.definition());
    if (!m_primaryKey.isEmpty())
        parts.append(QStringLiteral("PRIMARY KEY (%1)").arg(m_primaryKey.join(QStringLiteral(", "))));
    for (const QStringList &key : m_uniqueKeys)
        parts.append(QStringLiteral("UNIQUE(%1)").arg(key.join(QStringLiteral(", "))));
    for (const ForeignKey &key : m_foreignKeys) {
        QString clause = QStringLiteral("FOREIGN KEY (%1) REFERENCES %2(%3)")
                             .arg(key.column, key.referencedTable, key.referencedColumn);
        if (!key.onDelete.isEmpty())
            clause += QStringLiteral(" ON DELETE ") + key.onDelete;
        parts.append(clause);
    }
    // One arg call fills all the placeholders in a single pass, so a "%1" inside a column's
    // default would stay as it is.
    return QStringLiteral("CREATE TABLE %1%2 (\n  %3\n)")
        .arg(ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), m_name, parts.join(QStringLiteral(",\n  ")));
}

QString TableSchema::createIndexSql(const Index &index, bool ifNotExists) const
{
    QString sql = QStringLiteral("CREATE %1INDEX %2%3 ON %4(%5)")
                      .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                           ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), index.name, m_name,
                           index.columns.join(QStringLiteral(", ")));
    if (!index.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + index.where;
    return sql;
}

// An unknown column throws std::logic_error through column(). SQLite refuses to add a PRIMARY KEY
// or UNIQUE column this way, or a NOT NULL one without a non-null default.
QString TableSchema::addColumnSql(const QString &columnName) const
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(m_name, column(columnName).definition());
}

bool TableSchema::keepsAuthor() const
{
    return hasColumn(QStringLiteral("sync_author"));
}

QStringList TableSchema::authorTriggersSql() const
{
    if (!keepsAuthor())
        return {};
    // A write that leaves the row waiting stamps the signed-in user. The
    // engine's own return of an unsettled creation to "pending" (from
    // "syncing") keeps the author; an insert naming its author keeps it
    // (a row moved to its server id).
    const QString waiting = QStringLiteral("(NEW.sync_status IS NULL OR NEW.sync_status IN ('pending', 'pending_delete'))");
    // This update sets only sync_author, which the update trigger does not watch, so the stamp
    // cannot fire that trigger again. It finds the row by rowid, so the table must have one.
    const QString stamp = QStringLiteral("UPDATE %1 SET sync_author = %2() WHERE rowid = NEW.rowid;")
                              .arg(m_name, QString::fromLatin1(SessionUserFunction::kName));
    // Only the columns a local edit or deletion writes: a rewrite of a
    // reference to another row is no edit.
    QStringList watched{QStringLiteral("sync_status")};
    for (const char *column : {"is_deleted", "updated_at"})
        if (hasColumn(QString::fromLatin1(column)))
            watched << QString::fromLatin1(column);
    // IS NOT treats a NULL old status as different from 'syncing'; with <> the comparison would
    // give NULL and the trigger would not fire. A table with updated_at but no is_deleted gets
    // "UPDATE OF sync_status, updated_at".
    return {
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_author_on_insert AFTER INSERT ON %1 "
                       "WHEN %2 AND NEW.sync_author IS NULL BEGIN %3 END")
            .arg(m_name, waiting, stamp),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_author_on_update AFTER UPDATE OF %2 ON %1 "
                       "WHEN %3 AND OLD.sync_status IS NOT 'syncing' BEGIN %4 END")
            .arg(m_name, watched.join(QStringLiteral(", ")), waiting, stamp),
    };
}

} // namespace app
