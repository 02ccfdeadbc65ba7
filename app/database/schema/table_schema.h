#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace app {

// The description of one local table: its columns with their types and
// constraints, its table-level keys and its indexes. The creation, repair and
// upgrade steps build their SQL from it. Names are fixed in code and are
// plain SQL identifiers, so they stand unquoted in the statements.
class TableSchema {
public:
    struct Column {
        QString name;
        QString type;        // INTEGER, TEXT or REAL
        QString constraints; // e.g. "PRIMARY KEY AUTOINCREMENT", "NOT NULL", "DEFAULT 0"

        // "name TYPE constraints", as in CREATE TABLE and ADD COLUMN.
        QString definition() const;
    };

    // Who creates an index: the table's own steps, the list-index step that
    // runs on every open, or one named step that looks the index up by name.
    enum class IndexOrigin { WithTable, ListIndexes, NamedStep };

    struct Index {
        QString name;
        QStringList columns;
        bool unique = false;
        QString where; // partial index condition, empty for none
        IndexOrigin origin = IndexOrigin::WithTable;
    };

    struct ForeignKey {
        QString column;
        QString referencedTable;
        QString referencedColumn;
        QString onDelete; // e.g. "CASCADE"; empty for none
    };

    // A logical reference: the column (or, with a JSON path, the value at
    // that path inside the column's JSON text) holds the id of a row of
    // `table`. Declared once here; the id rewrite after a server create, the
    // pending lists and the discard of unsent rows are derived from it.
    struct Reference {
        QString column;
        QString jsonPath; // "$.classe.id"; empty: the column holds the id
        QString table;
        bool inJson() const { return !jsonPath.isEmpty(); }
    };

    TableSchema() = default;
    TableSchema(QString name, QList<Column> columns);

    TableSchema &addColumn(const Column &column);
    TableSchema &uniqueKey(const QStringList &columns);
    TableSchema &primaryKey(const QStringList &columns);
    // A foreign key is also a reference.
    TableSchema &foreignKey(const ForeignKey &key);
    TableSchema &refersTo(const QString &column, const QString &table);
    TableSchema &refersInJson(const QString &column, const QString &jsonPath, const QString &table);
    TableSchema &index(const QString &name, const QStringList &columns, IndexOrigin origin = IndexOrigin::WithTable);
    TableSchema &uniqueIndex(const QString &name, const QStringList &columns, const QString &where,
                             IndexOrigin origin = IndexOrigin::NamedStep);

    const QString &name() const { return m_name; }
    const QList<Column> &columns() const { return m_columns; }
    QStringList columnNames() const;
    bool hasColumn(const QString &name) const;
    // The column of that name; fails loudly in code that asks for a column
    // the description does not have.
    const Column &column(const QString &name) const;
    const QList<Index> &indexes() const { return m_indexes; }
    const QList<Reference> &references() const { return m_references; }
    QList<Index> indexes(IndexOrigin origin) const;
    const Index &indexNamed(const QString &name) const;

    // Earlier layouts of the same table.
    TableSchema withoutColumns(const QStringList &names) const;
    TableSchema withColumn(const Column &replacement) const;

    QString createTableSql(bool ifNotExists) const;
    QString createIndexSql(const Index &index, bool ifNotExists) const;
    QString addColumnSql(const QString &column) const;

    // Whether the table keeps the author of its waiting rows (the column
    // `sync_author`, filled by the triggers below).
    bool keepsAuthor() const;
    // The two triggers that stamp a row's author when a write makes it
    // wait, with CREATE TRIGGER IF NOT EXISTS.
    QStringList authorTriggersSql() const;

private:
    QString m_name;
    QList<Column> m_columns;
    QStringList m_primaryKey;
    QList<QStringList> m_uniqueKeys;
    QList<ForeignKey> m_foreignKeys;
    QList<Index> m_indexes;
    QList<Reference> m_references;
};

} // namespace app
