#pragma once

#include "app/database/sqlite/sqlite_statement.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <list>
#include <memory>

struct sqlite3;

namespace app {

// One open SQLite connection, closed when the object is destroyed.
// Every failure throws SqliteError.
//
// execute, query and queryValue keep their prepared statements in a small
// cache keyed by the SQL text (the DAOs repeat the same few statements);
// SQLite itself prepares a cached statement again after a schema change.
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
    // The first column of every row, read as integers.
    QList<qint64> queryIntegers(const QString &sql, const QVariantList &params = {});

    qint64 changes() const;
    // Rows changed through this connection since it opened, triggers
    // included (a rolled-back change still counts).
    qint64 totalChanges() const;
    // Moves when another connection commits to the file.
    qint64 dataVersion();
    // Tells this connection apart from every other of the process.
    quint64 serial() const { return m_serial; }
    qint64 lastInsertRowId() const;
    // False while a transaction is open on the connection.
    bool isAutocommit() const;

    static constexpr int kStatementCacheCapacity = 64;
    int cachedStatementCount() const { return int(m_cache.size()); }
    void clearStatementCache();

    // Called after each commit with the tables whose rows it changed
    // (inserts, updates, deletes; a rolled-back change is not reported).
    // The observer must not use the connection.
    using CommitObserver = std::function<void(const QStringList &tables)>;
    void setCommitObserver(CommitObserver observer) { m_commitObserver = std::move(observer); }

    // Whether a UnitOfWork is open on the connection.
    bool hasOpenUnit() const { return m_openUnits > 0; }

    // Schema inspection.
    bool tableExists(const QString &table);
    bool indexExists(const QString &index);
    QStringList columnNames(const QString &table);
    int userVersion();
    void setUserVersion(int version);

private:
    friend class UnitOfWork;
    struct CachedStatement {
        QString sql;
        SqliteStatement statement;
    };
    using CacheList = std::list<CachedStatement>;

    SqliteConnection(sqlite3 *db, QString path);
    // The cached statement of `sql`, bound to `params`; the most recently
    // used comes first and the least recently used leaves when it is full.
    SqliteStatement &cachedStatement(const QString &sql, const QVariantList &params);
    static void onRowChanged(void *self, int operation, const char *database, const char *table, qint64 rowId);
    static int onCommit(void *self);
    static void onRollback(void *self);

    sqlite3 *m_db = nullptr;
    QString m_path;
    CacheList m_cache;
    QHash<QString, CacheList::iterator> m_cacheIndex;
    QStringList m_uncommittedTables;
    CommitObserver m_commitObserver;
    int m_openUnits = 0;
    quint64 m_serial = 0;
};

} // namespace app
