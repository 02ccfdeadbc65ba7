#include "app/database/app_database.h"

#include "app/database/database_log.h"
#include "app/database/unsynced_data_discard.h"
#include "app/database/schema/schema_creation.h"
#include "app/database/schema/schema_repair.h"
#include "app/database/schema/schema_upgrade.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_error.h"
#include "app/database/sqlite/sqlite_transaction.h"
#include "app/utils/app_data_folder.h"

#include <QCoroTask>
#include <QTimer>
#include <QDir>
#include <QFile>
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

// The files SQLite keeps beside the database, by their suffix.
const char *const kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

} // namespace

AppDatabase::AppDatabase() = default;

AppDatabase::AppDatabase(const QString &filePath, bool readOnly)
    : m_filePath(QFileInfo(filePath).absoluteFilePath())
    , m_readOnly(readOnly)
{
}

AppDatabase::~AppDatabase() = default;

AppDatabase &AppDatabase::instance()
{
    static AppDatabase owner;
    return owner;
}

QCoro::Task<void> AppDatabase::initializeLocalDatabase() { co_await instance().initialize(); }

bool AppDatabase::isLocalDatabaseAvailable() { return instance().isAvailable(); }

QString AppDatabase::localDatabaseFailure() { return instance().failure(); }

QCoro::Task<void> AppDatabase::initialize()
{
    if (m_available)
        co_return;
    m_failure.clear();
    try {
        SqliteConnection::probeLibrary();
        const QString folder = prepareDatabasesFolder();
        DatabaseLog::info(QStringLiteral("📂 SQLite databasesPath: ") + folder);
        co_await database();
        m_available = true;
        DatabaseLog::info(QStringLiteral("✅ SQLite local prêt (%1) → %2").arg(platformName(), databasePath()));
    } catch (const std::exception &e) {
        m_available = false;
        m_failure = QString::fromUtf8(e.what());
        if (m_failure.isEmpty())
            m_failure = QStringLiteral("erreur inconnue");
        DatabaseLog::warning(QStringLiteral("⚠️ SQLite local indisponible: ") + m_failure);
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
    // The "databases" folder and the data folder above it are the
    // application's: 0700 on creation and put back to it on every start,
    // whatever an earlier version left. A file given elsewhere (a tool's)
    // leaves its folder alone.
    if (QFileInfo(folder).fileName() == QLatin1String(kFolderName)) {
        for (const QString &own : {folder, QFileInfo(folder).absolutePath()})
            if (!AppDataFolder::keepFolderToOwner(own))
                DatabaseLog::warning(QStringLiteral("⚠️ AppDatabase: droits du dossier %1 non restreints").arg(own));
    }
    return folder;
}

void AppDatabase::keepFilesToOwner(const QString &path) const
{
    QStringList files{path};
    for (const char *suffix : kJournalSuffixes)
        files << path + QLatin1String(suffix);
    for (const QString &file : files)
        if (!AppDataFolder::keepFileToOwner(file))
            DatabaseLog::warning(QStringLiteral("⚠️ AppDatabase: droits du fichier %1 non restreints").arg(file));
}

QString AppDatabase::setAside(const QDateTime &now)
{
    const QString path = databasePath();
    m_connection.reset();
    m_ready = false;
    m_available = false;
    const QString target = path + QStringLiteral(".illisible-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The journals keep their suffix after the new name, so the set-aside
    // file opens with them as it was.
    QList<QPair<QString, QString>> moves{{path, target}};
    for (const char *suffix : kJournalSuffixes)
        moves.append({path + QLatin1String(suffix), target + QLatin1String(suffix)});
    QList<QPair<QString, QString>> done;
    for (const auto &[from, to] : moves) {
        if (!QFileInfo(from).exists() && !QFileInfo(from).isSymLink())
            continue;
        // rename never replaces an existing file.
        if (QFileInfo::exists(to) || !QFile::rename(from, to)) {
            for (const auto &[movedFrom, movedTo] : done)
                QFile::rename(movedTo, movedFrom);
            throw SqliteError(SQLITE_CANTOPEN, QStringLiteral("cannot move %1 to %2").arg(from, to));
        }
        done.append({from, to});
    }
    DatabaseLog::warning(QStringLiteral("⚠️ AppDatabase: fichier mis de côté → ") + target);
    return target;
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
    // Made here owner-only: SQLite gives its journals the mode of the file.
    if (!m_readOnly && !AppDataFolder::createOwnerOnlyFile(path))
        throw SqliteError(SQLITE_CANTOPEN, QStringLiteral("cannot create %1").arg(path));
    keepFilesToOwner(path);
    std::unique_ptr<SqliteConnection> db = SqliteConnection::open(
        path, m_readOnly ? SqliteConnection::OpenMode::ReadOnly : SqliteConnection::OpenMode::ReadWriteCreate);
    // On failure the connection is closed with the unique_ptr, and the file
    // is left as it was found.
    checkReadable(*db);
    configure(*db);
    migrate(*db);
    checkWritable(*db);
    // The journals the open has just made.
    keepFilesToOwner(path);
    return db;
}

void AppDatabase::checkReadable(SqliteConnection &db)
{
    // A file that is not a database fails here with SQLite's own error.
    const QList<QVariantMap> rows = db.query(QStringLiteral("PRAGMA quick_check"));
    if (rows.size() == 1 && rows.first().size() == 1 && rows.first().first().toString() == QLatin1String("ok"))
        return;
    QStringList problems;
    for (const QVariantMap &row : rows.mid(0, 3))
        problems << (row.isEmpty() ? QString() : row.first().toString());
    throw SqliteError(SQLITE_CORRUPT, QStringLiteral("database disk image is malformed: %1").arg(problems.join(QStringLiteral("; "))),
                      QStringLiteral("PRAGMA quick_check"));
}

void AppDatabase::checkWritable(SqliteConnection &db)
{
    // A write that commits, changing nothing: a file that cannot be written
    // (its rights, a read-only mount, a full disk) fails now, not at the
    // first save.
    try {
        SqliteTransaction transaction(db, SqliteTransaction::Mode::Immediate);
        db.setUserVersion(db.userVersion());
        transaction.commit();
    } catch (const SqliteError &e) {
        // Another program holding the write lock past the busy time-out says
        // nothing about the file: it is not called unusable for that.
        if (e.primaryCode() != SQLITE_BUSY)
            throw;
        DatabaseLog::warning(QStringLiteral("⚠️ AppDatabase: écriture de contrôle différée, fichier occupé: ") +
                             e.message());
    }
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
