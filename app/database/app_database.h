#pragma once

#include <QCoroFwd>
#include <QObject>
#include <QString>
#include <QStringList>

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
    // with its parents when it is missing.
    explicit AppDatabase(const QString &filePath);
    ~AppDatabase();
    AppDatabase(const AppDatabase &) = delete;
    AppDatabase &operator=(const AppDatabase &) = delete;

    // Start-up: prepares the folder and opens the process-wide database once.
    // Never fails: when the database cannot be opened, it logs why and
    // isLocalDatabaseAvailable() stays false, and the application works
    // against the back end only. A second call after a success does nothing.
    static QCoro::Task<void> initializeLocalDatabase();
    static bool isLocalDatabaseAvailable();

    // The same start-up steps on this owner.
    QCoro::Task<void> initialize();
    bool isAvailable() const { return m_available; }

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
    static void configure(SqliteConnection &db);
    static void migrate(SqliteConnection &db);

    QString m_filePath; // empty until known for the process-wide owner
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
