// The local file is checked when it is opened, kept unchanged when it fails,
// and readable by its owner only.
#include "tests/database/database_test_support.h"

#include "app/database/app_database.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_error.h"

#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using app::AppDatabase;
using app::SqliteError;

namespace {

int modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

void setMode(const QString &path, int mode)
{
    QVERIFY2(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0, qPrintable(path));
}

QByteArray digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A file of the current schema with one row, closed (no journal left).
void makeGoodFile(const QString &path)
{
    AppDatabase owner(path);
    app::SqliteConnection *db = dbtest::await(owner.database());
    dbtest::insertRow(*db, QStringLiteral("matieres"), {{QStringLiteral("nom"), QStringLiteral("Mathématiques")}});
}

// The ways a file at hand can be unusable.
enum class Damage { Truncated, Garbage, ReadOnly };

} // namespace

Q_DECLARE_METATYPE(Damage)

class AppDatabaseFileCheckTest : public QObject {
    Q_OBJECT

private slots:
    void unusableFileFailsTheOpenAndStaysAsItWas_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<QString>("said");
        QTest::newRow("cut to half its size") << Damage::Truncated << QString();
        QTest::newRow("garbage") << Damage::Garbage << QStringLiteral("not a database");
        QTest::newRow("read-only") << Damage::ReadOnly << QStringLiteral("readonly");
    }
    void unusableFileFailsTheOpenAndStaysAsItWas()
    {
        QFETCH(Damage, damage);
        QFETCH(QString, said);
        testsupport::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("tavelo.db"));
        makeGoodFile(path);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
        if (damage == Damage::Truncated) {
            QFile file(path);
            QVERIFY(file.resize(QFileInfo(path).size() / 2));
        } else if (damage == Damage::Garbage) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QByteArray bytes(64 * 1024, Qt::Uninitialized);
            QRandomGenerator generator(50);
            for (char &byte : bytes)
                byte = char(generator.bounded(256));
            file.write(bytes);
        }
        const QByteArray before = digestOf(path);
        const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);

        AppDatabase owner(path, damage == Damage::ReadOnly);
        dbtest::LogCapture log;
        dbtest::await(owner.initialize());

        QVERIFY(!owner.isAvailable());
        QVERIFY(!owner.failure().isEmpty());
        if (!said.isEmpty())
            QVERIFY2(owner.failure().contains(said), qPrintable(owner.failure()));
        QVERIFY(log.contains(QStringLiteral("⚠️ SQLite local indisponible: ")));
        // A later request fails the same way instead of handing out the file.
        QVERIFY_THROWS_EXCEPTION(SqliteError, dbtest::await(owner.database()));
        QCOMPARE(digestOf(path), before);
        // Nothing went (a read-only open may leave its empty journals).
        const QStringList filesAfter = QDir(dir.path()).entryList(QDir::Files);
        for (const QString &file : filesBefore)
            QVERIFY2(filesAfter.contains(file), qPrintable(file));
    }

    // Setting the file aside keeps it, unchanged, under another name, and
    // the next start makes a new file.
    void setAsideKeepsTheFileAndStartsANewOne()
    {
        testsupport::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("tavelo.db"));
        makeGoodFile(path);
        {
            QFile file(path);
            QVERIFY(file.resize(QFileInfo(path).size() / 2));
        }
        const QByteArray before = digestOf(path);
        AppDatabase owner(path);
        dbtest::await(owner.initialize());
        QVERIFY(!owner.isAvailable());

        const QString kept = owner.setAside(QDateTime(QDate(2026, 12, 18), QTime(10, 15, 30)));
        QCOMPARE(kept, path + QStringLiteral(".illisible-20261218-101530"));
        QCOMPARE(digestOf(kept), before);
        QVERIFY(!QFileInfo::exists(path));

        dbtest::await(owner.initialize());
        QVERIFY(owner.isAvailable());
        QCOMPARE(dbtest::await(owner.database())->userVersion(), AppDatabase::kSchemaVersion);
        QCOMPARE(digestOf(kept), before);

        // A name already taken is never overwritten: nothing moves.
        AppDatabase other(path);
        QVERIFY_THROWS_EXCEPTION(SqliteError, other.setAside(QDateTime(QDate(2026, 12, 18), QTime(10, 15, 30))));
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(digestOf(kept), before);
    }

    // The "databases" folder and the data folder above it are 0700 and the
    // file with its journals 0600, whether made now or found with wider
    // rights; a mode narrower than that stays.
    void filesAreTheOwnersOnly()
    {
        const QString tmp = QDir::tempPath();
        const int tmpMode = modeOf(tmp);
        testsupport::TempDir dir;
        const QString dataFolder = dir.filePath(QStringLiteral("Tavelo"));
        const QString folder = dataFolder + QStringLiteral("/databases");
        const QString path = folder + QStringLiteral("/tavelo.db");
        const QStringList files{path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
        {
            AppDatabase fresh(path);
            dbtest::await(fresh.initialize());
            QVERIFY(fresh.isAvailable());
            QCOMPARE(modeOf(dataFolder), 0700);
            QCOMPARE(modeOf(folder), 0700);
            for (const QString &file : files)
                QCOMPARE(modeOf(file), 0600);

            // Left wide by an earlier version, journals included (still open).
            setMode(dataFolder, 0755);
            setMode(folder, 0755);
            for (const QString &file : files)
                setMode(file, 0644);
            AppDatabase again(path);
            dbtest::await(again.initialize());
            QVERIFY(again.isAvailable());
            QCOMPARE(modeOf(dataFolder), 0700);
            QCOMPARE(modeOf(folder), 0700);
            for (const QString &file : files)
                QCOMPARE(modeOf(file), 0600);
        }
        // Closed, then found wider: repaired at the next start, and the
        // journals made then follow the file.
        QVERIFY(!QFileInfo::exists(files.at(1)));
        setMode(folder, 0777);
        setMode(path, 0666);
        {
            AppDatabase reopened(path);
            dbtest::await(reopened.initialize());
            QVERIFY(reopened.isAvailable());
            QCOMPARE(modeOf(folder), 0700);
            for (const QString &file : files)
                QCOMPARE(modeOf(file), 0600);
        }
        // Read-only for its owner: narrowed, never made writable.
        setMode(path, 0444);
        AppDatabase readOnly(path, true);
        dbtest::await(readOnly.initialize());
        QCOMPARE(modeOf(path), 0400);

        // A file given in a folder of its own choosing leaves that folder be.
        const QString loose = dir.filePath(QStringLiteral("outil.db"));
        setMode(dir.path(), 0755);
        AppDatabase tool(loose);
        dbtest::await(tool.initialize());
        QVERIFY(tool.isAvailable());
        QCOMPARE(modeOf(dir.path()), 0755);
        QCOMPARE(modeOf(loose), 0600);
        QCOMPARE(modeOf(tmp), tmpMode);
    }
};

TAVELO_TEST(AppDatabaseFileCheckTest)

#include "app_database_file_check_test.moc"
