// Local files named by the back end or a cached row are opened only inside
// the application's data folder, after "..", links and relative names are
// resolved.
#include "tests/support/temp_dir.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_registry.h"

#include "app/utils/app_data_folder.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace app;

using testsupport::writeFile;

namespace {

} // namespace

// Builds a small tree of files, links and a look-alike sibling folder under a temporary root, then
// checks which names give back bytes. initTestCase makes the tree and points AppDataFolder at its
// data folder. That override is static state shared by the table-driven test, so cleanupTestCase
// clears it. The last test passes its folder explicitly and does not rely on the override.
class AppDataFolderTest : public QObject {
    Q_OBJECT
private:
    testsupport::TempDir m_root;

    // filePath joins without resolving "..", so the dots in a name reach the code under test
    // intact.
    QString at(const QString &relative) const { return QDir(m_root.path()).filePath(relative); }

private Q_SLOTS:
    void initTestCase()
    {
        writeFile(at("data/docs/a.pdf"), "inside");
        writeFile(at("outside/secret.txt"), "secret");
        // "data-evil" begins with "data", so a plain string-prefix comparison of paths would
        // wrongly accept this file.
        writeFile(at("data-evil/x.pdf"), "sibling");
        QVERIFY(QFile::link(at("data/docs/a.pdf"), at("data/inner-link.pdf")));
        QVERIFY(QFile::link(at("outside/secret.txt"), at("data/out-link.pdf")));
        QVERIFY(QFile::link(at("outside"), at("data/out-dir")));
        AppDataFolder::setOverride(at("data"));
    }
    void cleanupTestCase() { AppDataFolder::setOverride({}); }

    void onlyFilesInsideTheFolderAreRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // empty: refused
        QTest::newRow("absolute inside") << "ROOT/data/docs/a.pdf" << QByteArray("inside");
        QTest::newRow("relative inside") << "docs/a.pdf" << QByteArray("inside");
        QTest::newRow("link to a file inside") << "ROOT/data/inner-link.pdf" << QByteArray("inside");
        QTest::newRow("dots that stay inside") << "ROOT/data/docs/../docs/a.pdf" << QByteArray("inside");
        QTest::newRow("absolute outside") << "ROOT/outside/secret.txt" << QByteArray();
        QTest::newRow("relative dots escape") << "../outside/secret.txt" << QByteArray();
        QTest::newRow("absolute dots escape") << "ROOT/data/docs/../../outside/secret.txt" << QByteArray();
        QTest::newRow("link to a file outside") << "ROOT/data/out-link.pdf" << QByteArray();
        QTest::newRow("link to a folder outside") << "out-dir/secret.txt" << QByteArray();
        QTest::newRow("sibling sharing the prefix") << "ROOT/data-evil/x.pdf" << QByteArray();
        QTest::newRow("folder itself") << "ROOT/data" << QByteArray();
        QTest::newRow("sub-folder") << "docs" << QByteArray();
        QTest::newRow("missing") << "docs/none.pdf" << QByteArray();
        QTest::newRow("empty") << "" << QByteArray();
        // Becomes a file address of a file that does lie inside, and is still refused: names are
        // taken as paths, not as URLs.
        QTest::newRow("file address") << "file://ROOT/data/docs/a.pdf" << QByteArray();
        QTest::newRow("system file") << "/etc/hostname" << QByteArray();
    }
    void onlyFilesInsideTheFolderAreRead()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        name.replace(QLatin1String("ROOT"), m_root.path());
        const std::optional<QByteArray> read = AppDataFolder::readContainedFile(name);
        // Empty bytes stand for a refusal, so this table cannot describe an empty file that is
        // allowed.
        QCOMPARE(read.has_value(), !bytes.isEmpty());
        if (read)
            QCOMPARE(*read, bytes);
        QCOMPARE(AppDataFolder::containedFile(name).has_value(), !bytes.isEmpty());
    }

    void aFolderThatDoesNotExistHoldsNothing()
    {
        QVERIFY(!AppDataFolder::fileInside(at("none"), at("none/a.pdf")));
        // QDir takes an empty name as the current directory; here an empty folder must contain
        // nothing, even though the file exists.
        QVERIFY(!AppDataFolder::fileInside(QString(), at("data/docs/a.pdf")));
    }
};

TAVELO_TEST(AppDataFolderTest)
#include "app_data_folder_test.moc"
