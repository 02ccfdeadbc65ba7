#include "app/database/app_database.h"

#include "app/database/database_log.h"
#include "app/database/unsynced_data_discard.h"
#include "app/database/schema/schema_creation.h"
#include "app/database/schema/schema_repair.h"
#include "app/database/schema/schema_upgrade.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_error.h"
#include "app/database/sqlite/sqlite_transaction.h"

#include <QCoroTask>
#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

namespace app {

namespace {

QString platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

} // namespace

AppDatabase::AppDatabase() = default;

AppDatabase::AppDatabase(const QString &filePath) : m_filePath(QFileInfo(filePath).absoluteFilePath()) {}

AppDatabase::~AppDatabase() = default;

AppDatabase &AppDatabase::instance()
{
    static AppDatabase owner;
    return owner;
}

QCoro::Task<void> AppDatabase::initializeLocalDatabase() { co_await instance().initialize(); }

bool AppDatabase::isLocalDatabaseAvailable() { return instance().isAvailable(); }

QCoro::Task<void> AppDatabase::initialize()
{
    if (m_available)
        co_return;
    try {
        SqliteConnection::probeLibrary();
        const QString folder = prepareDatabasesFolder();
        DatabaseLog::info(QStringLiteral("📂 SQLite databasesPath: ") + folder);
        co_await database();
        m_available = true;
        DatabaseLog::info(QStringLiteral("✅ SQLite local prêt (%1) → %2").arg(platformName(), databasePath()));
    } catch (const std::exception &e) {
        m_available = false;
        DatabaseLog::warning(QStringLiteral("⚠️ SQLite local indisponible: ") + QString::fromUtf8(e.what()));
    }
}

QString AppDatabase::databasePath()
{
    if (m_filePath.isEmpty()) {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (base.isEmpty())
            throw SqliteError(SQLITE_CANTOPEN, QStringLiteral("no per-user application-data directory"));
        m_filePath = QDir(base).filePath(QString::fromLatin1(kFolderName) + QLatin1Char('/') +
                                         QString::fromLatin1(kFileName));
    }
    return m_filePath;
}

QString AppDatabase::prepareDatabasesFolder()
{
    const QString folder = QFileInfo(databasePath()).absolutePath();
    if (!QDir().mkpath(folder))
        throw SqliteError(SQLITE_CANTOPEN, QStringLiteral("cannot create the databases folder %1").arg(folder));
    return folder;
}

QCoro::Task<QString> AppDatabase::getDatabasePath() { co_return databasePath(); }

QCoro::Task<SqliteConnection *> AppDatabase::database()
{
#ifndef NDEBUG
    if (m_connection && m_connection->hasOpenUnit())
        qFatal("AppDatabase::database() entered while a UnitOfWork is open: a unit must not span a co_await");
#endif
    if (!m_ready)
        openSequence();
    co_return m_connection.get();
}

QCoro::Task<qint64> AppDatabase::discardUnsyncedLocalData(QStringList tables)
{
    SqliteConnection *db = co_await database();
    co_return UnsyncedDataDiscard::run(*db, tables);
}

void AppDatabase::openSequence()
{
    // The whole sequence runs without suspending, so on the one event loop
    // two requests can never run it at the same time; this only catches a
    // request made from inside it.
    if (m_opening)
        throw SqliteError(SQLITE_BUSY, QStringLiteral("the database is being opened"));
    m_opening = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_opening};

    if (!m_connection) {
        prepareDatabasesFolder();
        m_connection = openAndMigrate(databasePath());
    }
    SchemaRepair(*m_connection).runEveryOpenSteps();
    // Installed only now: what the open and its repairs wrote is no news to
    // anyone listening.
    m_connection->setCommitObserver([this](const QStringList &tables) { noteCommittedTables(tables); });
    m_ready = true;
}

void AppDatabase::noteCommittedTables(const QStringList &tables)
{
    // Called from inside SQLite's commit: only collect and schedule here.
    {
        const QMutexLocker locked(&m_commitsLock);
        const quint64 count = ++m_commitCount;
        for (const QString &table : tables)
            m_lastCommits.insert(table, count);
    }
    for (const QString &table : tables)
        if (!m_changedTables.contains(table))
            m_changedTables.append(table);
    if (m_changeNoticeScheduled)
        return;
    m_changeNoticeScheduled = true;
    QTimer::singleShot(0, this, &AppDatabase::emitTablesChanged);
}

quint64 AppDatabase::lastCommitOf(const QString &table) const
{
    const QMutexLocker locked(&m_commitsLock);
    return m_lastCommits.value(table, 0);
}

void AppDatabase::emitTablesChanged()
{
    m_changeNoticeScheduled = false;
    const QStringList tables = std::exchange(m_changedTables, {});
    if (!tables.isEmpty())
        emit tablesChanged(tables);
}

std::unique_ptr<SqliteConnection> AppDatabase::openAndMigrate(const QString &path)
{
    std::unique_ptr<SqliteConnection> db = SqliteConnection::open(path);
    configure(*db);
    // On failure the connection is closed with the unique_ptr.
    migrate(*db);
    return db;
}

void AppDatabase::configure(SqliteConnection &db)
{
    try {
        db.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        db.query(QStringLiteral("PRAGMA journal_mode = WAL"));
        db.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        db.exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
        db.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
        // 8 MiB of pages: a list's index (10,000 students take 2.5 MiB)
        // stays in memory between its pages instead of being read again.
        db.exec(QStringLiteral("PRAGMA cache_size = -8192"));
    } catch (const SqliteError &e) {
        DatabaseLog::warning(QStringLiteral("⚠️ AppDatabase._onConfigure: ") + e.message());
    }
}

void AppDatabase::migrate(SqliteConnection &db)
{
    if (db.userVersion() == kSchemaVersion)
        return;
    SqliteTransaction transaction(db, SqliteTransaction::Mode::Exclusive);
    const int version = db.userVersion();
    if (version > kSchemaVersion || version < 0) {
        // Written by a later schema (or by another program): no step here
        // knows its layout, and stamping it with our version would make that
        // later program run its upgrades again over tables that have them.
        DatabaseLog::warning(QStringLiteral("⚠️ AppDatabase: fichier en version %1 (schéma %2 attendu), ouvert tel quel sans mise à niveau")
                                 .arg(version)
                                 .arg(kSchemaVersion));
        transaction.commit();
        return;
    }
    if (version == 0)
        SchemaCreation(db).run();
    else
        SchemaUpgrade(db).run(version);
    db.setUserVersion(kSchemaVersion);
    transaction.commit();
}

} // namespace app
