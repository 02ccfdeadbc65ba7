#pragma once

#include "app/database/sqlite/sqlite_statement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

struct sqlite3;

namespace app {

// One open SQLite connection, closed when the object is destroyed.
// Every failure throws SqliteError.
class SqliteConnection {
public:
    enum class OpenMode { ReadWriteCreate, ReadWrite, ReadOnly };

    static std::unique_ptr<SqliteConnection> open(const QString &path, OpenMode mode = OpenMode::ReadWriteCreate);
    // Opens and closes an in-memory database: fails when the SQLite library
    // cannot serve a connection at all.
    static void probeLibrary();
    // The name as an SQL identifier: in double quotes, inner quotes doubled.
    static QString quoteIdentifier(const QString &name);

    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    QString path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }

    SqliteStatement prepare(const QString &sql);
    // Runs one or several statements without parameters.
    void exec(const QString &sql);
    // Runs one statement with its parameters; returns the number of rows it
    // changed when it is an INSERT, UPDATE or DELETE.
    qint64 execute(const QString &sql, const QVariantList &params = {});
    // Every row of one statement, as column name to value.
    QList<QVariantMap> query(const QString &sql, const QVariantList &params = {});
    // The first column of the first row; a null QVariant when there is no row.
    QVariant queryValue(const QString &sql, const QVariantList &params = {});

    qint64 changes() const;
    qint64 lastInsertRowId() const;
    // False while a transaction is open on the connection.
    bool isAutocommit() const;

    // Schema inspection.
    bool tableExists(const QString &table);
    bool indexExists(const QString &index);
    QStringList columnNames(const QString &table);
    int userVersion();
    void setUserVersion(int version);

private:
    SqliteConnection(sqlite3 *db, QString path);

    sqlite3 *m_db = nullptr;
    QString m_path;
};

} // namespace app
