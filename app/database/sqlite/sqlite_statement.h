#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

struct sqlite3;
struct sqlite3_stmt;

namespace app {

// One prepared statement, finalized when it goes out of scope.
// Parameters are bound from QVariant: a null or invalid variant binds NULL,
// booleans bind 0 or 1, integers bind as 64-bit integers, floating-point
// numbers as REAL, texts as UTF-8 TEXT and byte arrays as BLOB. Any other
// type is refused, so that no value is silently turned into something else.
class SqliteStatement {
public:
    SqliteStatement(sqlite3 *db, sqlite3_stmt *stmt, QString sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Parameters are numbered from 1, as in SQL ("?1").
    SqliteStatement &bind(int index, const QVariant &value);
    SqliteStatement &bind(const QString &name, const QVariant &value);
    // Binds the values to the parameters 1..n, in order.
    SqliteStatement &bindAll(const QVariantList &values);
    int parameterCount() const;

    // Advances to the next row: true when a row is ready, false when done.
    bool step();
    // Runs the statement to its end, ignoring any rows; returns the number
    // of rows changed by it when it is an INSERT, UPDATE or DELETE.
    qint64 run();
    void reset();
    void clearBindings();

    int columnCount() const;
    QString columnName(int column) const;
    // -1 when the row has no column of that name.
    int columnIndex(const QString &name) const;
    bool isNull(int column) const;
    qint64 columnInt64(int column) const;
    int columnInt(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    QByteArray columnBlob(int column) const;
    // The value with its stored type: qlonglong, double, QString, QByteArray,
    // or a null QVariant for NULL.
    QVariant columnValue(int column) const;
    QVariant value(const QString &name) const;
    QVariantMap row() const;

    QString sql() const { return m_sql; }

private:
    void check(int rc) const;
    void finalize();

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
};

} // namespace app
