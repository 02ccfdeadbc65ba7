/*
 * Wraps one SQLite handle: opens it, runs statements on it and reports which tables each commit
 * touched. The parameterised calls go through a cache of prepared statements: cachedStatement
 * finds or prepares one and binds it, the caller steps it, and a guard resets it on the way out.
 * Separately, SQLite's hooks gather table names as rows change, hand them to the observer on
 * commit and drop them on rollback. The hooks hold a raw pointer to the object, so they are
 * removed before it goes away.
 */
#include "app/database/sqlite/sqlite_connection.h"

#include "app/database/session_user_function.h"

#include "app/database/sqlite/sqlite_error.h"

#include <sqlite3.h>

#include <atomic>

namespace app {

namespace {

// Leaves a cached statement ready for its next use, also when reading it
// failed: reset (ends its read) and with no value bound.
struct CachedStatementRelease {
    SqliteStatement &statement;
    ~CachedStatementRelease()
    {
        // A reset keeps the bound values, so they are cleared separately; otherwise an idle
        // statement would hold on to large texts or blobs.
        statement.reset();
        statement.clearBindings();
    }
};

} // namespace

SqliteConnection::SqliteConnection(sqlite3 *db, QString path) : m_db(db), m_path(std::move(path))
{
    // Shared by all connections and atomic, so two threads opening at once get different numbers.
    // The first connection gets 1.
    static std::atomic<quint64> opened{0};
    m_serial = ++opened;
    // SQLite keeps one hook of each kind per handle: setting another on this handle elsewhere
    // would silently replace these.
    sqlite3_update_hook(m_db, &SqliteConnection::onRowChanged, this);
    sqlite3_commit_hook(m_db, &SqliteConnection::onCommit, this);
    sqlite3_rollback_hook(m_db, &SqliteConnection::onRollback, this);
}

SqliteConnection::~SqliteConnection()
{
    clearStatementCache();
    if (m_db) {
        // With close_v2 the handle can outlive this object while a statement is still alive, and a
        // hook left in place would then call into a destroyed object.
        sqlite3_update_hook(m_db, nullptr, nullptr);
        sqlite3_commit_hook(m_db, nullptr, nullptr);
        sqlite3_rollback_hook(m_db, nullptr, nullptr);
        // close_v2 defers the close until statements still alive are finalized.
        sqlite3_close_v2(m_db);
    }
}

void SqliteConnection::onRowChanged(void *self, int, const char *, const char *table, qint64)
{
    auto *connection = static_cast<SqliteConnection *>(self);
    // Rows of one table usually come in runs: compare before converting.
    QStringList &tables = connection->m_uncommittedTables;
    const QLatin1String name(table);
    // In a run of 1000 rows of one table the first appends the name and the other 999 stop here.
    // For tables A, B, A the third row passes this test, but the search below finds A, so each
    // name is listed once.
    if (!tables.isEmpty() && tables.constLast() == name)
        return;
    const QString text = QString::fromUtf8(table);
    if (!tables.contains(text))
        tables.append(text);
}

int SqliteConnection::onCommit(void *self)
{
    auto *connection = static_cast<SqliteConnection *>(self);
    // Takes the list and empties it in one step, so the next transaction starts with no names,
    // even without an observer.
    const QStringList tables = std::exchange(connection->m_uncommittedTables, {});
    if (!tables.isEmpty() && connection->m_commitObserver)
        connection->m_commitObserver(tables);
    return 0; // go on with the commit
}

void SqliteConnection::onRollback(void *self)
{
    static_cast<SqliteConnection *>(self)->m_uncommittedTables.clear();
}

void SqliteConnection::clearStatementCache()
{
    // The index holds iterators into the list, so it goes first. References obtained from
    // cachedStatement are dead after this.
    m_cacheIndex.clear();
    m_cache.clear();
}

SqliteStatement &SqliteConnection::cachedStatement(const QString &sql, const QVariantList &params)
{
    auto found = m_cacheIndex.find(sql);
    if (found != m_cacheIndex.end()) {
        // Splicing moves the node without invalidating its iterator, so the index entry stays
        // right.
        m_cache.splice(m_cache.begin(), m_cache, found.value());
    } else {
        // Prepared before anything is evicted: SQL that fails to compile leaves the cache as it
        // was.
        SqliteStatement statement = prepare(sql);
        if (int(m_cache.size()) >= kStatementCacheCapacity) {
            // The key is read from the last node, so the index entry must go before the node does.
            // With 64 statements held, a new one drops the least recently used and the count stays
            // 64.
            m_cacheIndex.remove(m_cache.back().sql);
            m_cache.pop_back();
        }
        m_cache.push_front(CachedStatement{sql, std::move(statement)});
        m_cacheIndex.insert(sql, m_cache.begin());
    }
    SqliteStatement &statement = m_cache.front().statement;
    try {
        statement.bindAll(params);
    } catch (...) {
        // The caller's release guard does not exist yet at this point, so values bound before the
        // failure are cleared here.
        statement.clearBindings();
        throw;
    }
    return statement;
}

std::unique_ptr<SqliteConnection> SqliteConnection::open(const QString &path, OpenMode mode)
{
    int flags = SQLITE_OPEN_FULLMUTEX;
    switch (mode) {
    case OpenMode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case OpenMode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case OpenMode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails. The message is read from it
        // before the close, which the failed open still requires.
        const SqliteError error = SqliteError::fromHandle(db, rc);
        sqlite3_close_v2(db);
        throw SqliteError(error.code(), QStringLiteral("cannot open %1: %2").arg(path, error.message()));
    }
    // Result codes then carry the detail, such as 2067 for a unique violation instead of the plain
    // 19.
    sqlite3_extended_result_codes(db, 1);
    // The constructor is private, out of reach of std::make_unique. From here the object owns the
    // handle, so a failing install below still closes it.
    std::unique_ptr<SqliteConnection> connection(new SqliteConnection(db, path));
    // The schema's triggers call it: every connection that may write has it.
    SessionUserFunction::install(*connection);
    return connection;
}

void SqliteConnection::probeLibrary()
{
    auto probe = open(QStringLiteral(":memory:"));
    probe.reset();
}

QString SqliteConnection::quoteIdentifier(const QString &name)
{
    QString quoted = name;
    // For example, a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

SqliteStatement SqliteConnection::prepare(const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, &tail);
    if (rc != SQLITE_OK)
        throw SqliteError::fromHandle(m_db, rc, sql);
    // Empty text or a lone comment compiles without error but yields no statement.
    if (!stmt)
        throw SqliteError(SQLITE_MISUSE, QStringLiteral("empty statement"), sql);
    // "SELECT 1; " passes, as only spaces follow; "SELECT 1; SELECT 2" is refused, and so is a
    // trailing comment. The statement has no owner yet, so it is finalized by hand.
    if (tail && QByteArray(tail).trimmed().size() > 0) {
        sqlite3_finalize(stmt);
        throw SqliteError(SQLITE_MISUSE, QStringLiteral("more than one statement given to prepare"), sql);
    }
    return SqliteStatement(m_db, stmt, sql);
}

// Statements before the failing one keep their effect unless the caller has a transaction open and
// rolls it back.
void SqliteConnection::exec(const QString &sql)
{
    char *errmsg = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &errmsg);
    if (rc != SQLITE_OK) {
        // The text is copied before SQLite's buffer is freed.
        const QString message = errmsg ? QString::fromUtf8(errmsg) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(errmsg);
        throw SqliteError(sqlite3_extended_errcode(m_db), message, sql);
    }
}

qint64 SqliteConnection::execute(const QString &sql, const QVariantList &params)
{
    SqliteStatement &statement = cachedStatement(sql, params);
    const CachedStatementRelease release{statement};
    return statement.run();
}

QList<QVariantMap> SqliteConnection::query(const QString &sql, const QVariantList &params)
{
    SqliteStatement &statement = cachedStatement(sql, params);
    const CachedStatementRelease release{statement};
    QList<QVariantMap> rows;
    while (statement.step())
        rows.append(statement.row());
    return rows;
}

QVariant SqliteConnection::queryValue(const QString &sql, const QVariantList &params)
{
    SqliteStatement &statement = cachedStatement(sql, params);
    const CachedStatementRelease release{statement};
    // Stops after one row; the guard's reset then ends the read, which would otherwise stay open.
    // The returned value is built before the guard runs.
    if (statement.step() && statement.columnCount() > 0)
        return statement.columnValue(0);
    return {};
}

QList<qint64> SqliteConnection::queryIntegers(const QString &sql, const QVariantList &params)
{
    SqliteStatement &statement = cachedStatement(sql, params);
    const CachedStatementRelease release{statement};
    QList<qint64> values;
    // A NULL reads as 0 here.
    while (statement.step())
        values.append(statement.columnInt64(0));
    return values;
}

qint64 SqliteConnection::changes() const { return sqlite3_changes64(m_db); }

qint64 SqliteConnection::totalChanges() const { return sqlite3_total_changes64(m_db); }

qint64 SqliteConnection::dataVersion() { return queryValue(QStringLiteral("PRAGMA data_version")).toLongLong(); }

qint64 SqliteConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }

bool SqliteConnection::isAutocommit() const { return sqlite3_get_autocommit(m_db) != 0; }

bool SqliteConnection::tableExists(const QString &table)
{
    // This comparison is case-sensitive, although SQLite ignores ASCII case when it resolves table
    // names.
    return queryValue(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?"), {table})
        .isValid();
}

bool SqliteConnection::indexExists(const QString &index)
{
    return queryValue(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name=?"), {index})
        .isValid();
}

QStringList SqliteConnection::columnNames(const QString &table)
{
    QStringList names;
    SqliteStatement statement = prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
    const int nameColumn = statement.columnIndex(QStringLiteral("name"));
    while (statement.step()) {
        if (nameColumn >= 0 && !statement.isNull(nameColumn))
            names.append(statement.columnText(nameColumn));
    }
    return names;
}

int SqliteConnection::userVersion() { return queryValue(QStringLiteral("PRAGMA user_version")).toInt(); }

void SqliteConnection::setUserVersion(int version)
{
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

} // namespace app
