#pragma once

#include <QCoroFwd>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace app {

class SqliteConnection;

// Owner of the local SQLite database: where the file lives, opening and
// configuring the one connection, creating a new file or upgrading an older
// one to the current schema, and the repairs that run on every open.
//
// Start-up calls initializeLocalDatabase() once; data-access objects then
// await database() for the shared connection, which stays open for the
// owner's lifetime. All of it runs on the UI thread's event loop.
class AppDatabase : public QObject {
    Q_OBJECT

public:
    static constexpr int kSchemaVersion = 62;
    static constexpr const char *kFileName = "tavelo.db";
    static constexpr const char *kFolderName = "databases";

    // The process-wide owner, on "tavelo.db" in the "databases" folder of the
    // per-user application-data directory.
    static AppDatabase &instance();

    // An owner of the file at `filePath` (tests, tools). Its folder is made
    // with its parents when it is missing. `readOnly`: the file is opened
    // read-only, so that every write fails as on a file its owner cannot
    // write (the write check then refuses it, even for root).
    explicit AppDatabase(const QString &filePath, bool readOnly = false);
    ~AppDatabase();
    AppDatabase(const AppDatabase &) = delete;
    AppDatabase &operator=(const AppDatabase &) = delete;

    // Start-up: prepares the folder and opens the process-wide database once,
    // checked (PRAGMA quick_check, then a write that commits). Never throws:
    // when the file cannot be opened, read or written, it logs why,
    // isLocalDatabaseAvailable() stays false and localDatabaseFailure() says
    // why; start-up then shows it. A second call after a success does nothing.
    static QCoro::Task<void> initializeLocalDatabase();
    static bool isLocalDatabaseAvailable();
    static QString localDatabaseFailure();

    // The same start-up steps on this owner.
    QCoro::Task<void> initialize();
    bool isAvailable() const { return m_available; }
    // Why the last initialize() failed; empty after a success.
    QString failure() const { return m_failure; }
    // The file's full path (resolved on first use for the process-wide owner).
    QString filePath() { return databasePath(); }

    // Moves the file and its journals aside under "<name>.illisible-<time>"
    // in the same folder, unchanged, after closing the connection, so that
    // the next initialize() starts a new file. Returns the new path of the
    // file; throws SqliteError when a file cannot be moved (what was moved
    // is put back). Nothing is deleted.
    QString setAside(const QDateTime &now);

    // The open connection; the first call runs the open sequence. Fails with
    // the open's SqliteError when the file cannot be opened, created or
    // upgraded; the next call then tries again. A debug build stops here
    // when a UnitOfWork is open: it was about to span a co_await.
    QCoro::Task<SqliteConnection *> database();
    QCoro::Task<QString> getDatabasePath();

    // Deletes every row of `tables` that still waits to be sent or was
    // refused (SyncedTableConfig's conditions), the queue rows of an
    // unfinished push ("syncing") and the generic change queue, in one
    // transaction; returns how many rows went. The tables are the ones the
    // features declare (PendingSyncCatalog::discardTables).
    QCoro::Task<qint64> discardUnsyncedLocalData(QStringList tables);

    // How many commits changed rows so far; a slot of tablesChanged sees
    // the count of the last commit that signal covers.
    quint64 commitCount() const { return m_commitCount.load(); }
    // The count of the last commit that changed rows of `table`; 0: none
    // since the file was opened.
    quint64 lastCommitOf(const QString &table) const;

signals:
    // The tables whose rows committed writes changed, each named once, at
    // most once per turn of the event loop: a sync run storing a thousand
    // rows gives a handful of signals, not a thousand.
    void tablesChanged(const QStringList &tables);

private:
    AppDatabase();
    void noteCommittedTables(const QStringList &tables);
    void emitTablesChanged();

    QString databasePath();
    QString prepareDatabasesFolder();
    void openSequence();
    std::unique_ptr<SqliteConnection> openAndMigrate(const QString &path);
    void keepFilesToOwner(const QString &path) const;
    static void checkReadable(SqliteConnection &db);
    static void checkWritable(SqliteConnection &db);
    static void configure(SqliteConnection &db);
    static void migrate(SqliteConnection &db);

    std::atomic<quint64> m_commitCount{0};
    mutable QMutex m_commitsLock;
    QHash<QString, quint64> m_lastCommits;
    QString m_filePath; // empty until known for the process-wide owner
    bool m_readOnly = false;
    QString m_failure;
    // Open, configured and at the current version; kept across a failed
    // repair run so that the next request only repeats the repairs.
    std::unique_ptr<SqliteConnection> m_connection;
    bool m_ready = false;
    bool m_opening = false;
    bool m_available = false;
    QStringList m_changedTables;
    bool m_changeNoticeScheduled = false;
};

} // namespace app
