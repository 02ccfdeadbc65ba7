// The application's side of the URL launcher: addresses that may come from
// the back end or a cached row reach the plug-in only when allowed; local
// files only from the saving folder or the data folder.
#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include "app/documents/file_saver.h"
#include "app/documents/url_launcher.h"
#include "app/utils/app_data_folder.h"

#include "engine/method_channel.h"
#include "engine/plugin_channels.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace app;

// Runs UrlLauncher against a messenger whose plug-in side is a handler that stores every call in
// m_calls. Each row is checked twice: by the result the launcher returns, and by whether a call
// reached the handler and with what argument. The files and folder overrides are set up once for
// the class, while m_calls is emptied before each row, so the counts of 0 or 1 hold for one row
// only.
class UrlLauncherTest : public QObject {
    Q_OBJECT
private:
    testsupport::TempDir m_root;
    engine::Messenger m_messenger;
    QList<engine::MethodCall> m_calls;

    QString at(const QString &relative) const { return QDir(m_root.path()).filePath(relative); }

private Q_SLOTS:
    void initTestCase()
    {
        // A stand-in plug-in that records what it is asked to open.
        engine::MethodChannel(&m_messenger, QString::fromUtf8(engine::channels::kUrlLauncher))
            .setMethodCallHandler([this](const engine::MethodCall &call, const engine::MethodResult &result) {
                m_calls << call;
                // Each call is answered with success, so a false result in these tests comes from
                // the launcher's own check, not from the plug-in.
                result.success(true);
            });
        // One file in the saving folder, one in the data folder and one in neither. The last
        // really exists, so its refusal can't be put down to a missing file.
        for (const char *name : {"saved/recu.pdf", "data/docs/bulletin.pdf", "outside/secret.pdf"}) {
            // QFile::open does not create missing parent folders, so they are made first.
            QDir().mkpath(QFileInfo(at(QString::fromLatin1(name))).absolutePath());
            QFile file(at(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%PDF");
        }
        // The link's own path lies in the saving folder but its target does not; the "link out of
        // the folder" row needs it.
        QVERIFY(QFile::link(at("outside/secret.pdf"), at("saved/link.pdf")));
        FileSaver::setFolderOverride(at("saved"));
        AppDataFolder::setOverride(at("data"));
    }
    void cleanupTestCase()
    {
        // The overrides are set through static calls and outlast this object, so they must not be
        // left pointing into m_root.
        FileSaver::setFolderOverride({});
        AppDataFolder::setOverride({});
    }
    // Qt Test runs this before each data row, not just once per test function.
    void init() { m_calls.clear(); }

    void addressesFromDataAreChecked_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("forwarded");
        QTest::newRow("https payment link") << "https://pay.example.org/checkout?id=7" << true;
        QTest::newRow("mail") << "mailto:ecole@example.org" << true;
        QTest::newRow("phone") << "tel:+224620000000" << true;
        QTest::newRow("text message") << "sms:+224620000000" << true;
        QTest::newRow("plain http elsewhere") << "http://pay.example.org/checkout" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        // QUrl lowercases the scheme when parsing, so this is the same scheme as in the row above.
        QTest::newRow("file in capitals") << "FILE:///C:/Windows/System32/calc.exe" << false;
        QTest::newRow("file with a host") << "file://server/share/x.exe" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("relative path") << "/etc/passwd" << false;
        // The scheme is one that passes in the "mail" row; here nothing follows it.
        QTest::newRow("empty mail") << "mailto:" << false;
        QTest::newRow("empty") << "" << false;
    }
    void addressesFromDataAreChecked()
    {
        QFETCH(QString, address);
        QFETCH(bool, forwarded);
        const bool opened = QCoro::waitFor(UrlLauncher::launch(address, &m_messenger));
        QCOMPARE(opened, forwarded);
        QCOMPARE(m_calls.size(), forwarded ? 1 : 0);
        if (forwarded) {
            QCOMPARE(m_calls.first().method, QStringLiteral("launch"));
            // Compared as QUrl, so a mere difference in spelling between equal addresses does not
            // fail the row.
            QCOMPARE(QUrl(m_calls.first().argument("url").toString()), QUrl(address));
        }
    }

    void backEndOriginOverPlainHttpOnLoopback()
    {
        // Plain http passes here because host and port 8000 match the second argument; the paths,
        // /recus and /api, may differ. With port 9000 the origin no longer matches and the address
        // is refused.
        QVERIFY(UrlLauncher::isLaunchable(QUrl("http://127.0.0.1:8000/recus/1.pdf"), "http://127.0.0.1:8000/api"));
        QVERIFY(!UrlLauncher::isLaunchable(QUrl("http://127.0.0.1:9000/recus/1.pdf"), "http://127.0.0.1:8000/api"));
    }

    void savedFilesOnlyFromTheProgramsFolders_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("opened"); // empty: refused
        // ROOT is a placeholder, replaced in the test function by the temporary folder's path.
        QTest::newRow("saved file") << "ROOT/saved/recu.pdf" << "ROOT/saved/recu.pdf";
        QTest::newRow("saved file by name") << "recu.pdf" << "ROOT/saved/recu.pdf";
        QTest::newRow("data folder file") << "ROOT/data/docs/bulletin.pdf" << "ROOT/data/docs/bulletin.pdf";
        QTest::newRow("outside") << "ROOT/outside/secret.pdf" << "";
        // Taken from the saving folder, this leads to outside/secret.pdf, a file that exists.
        QTest::newRow("dots escape") << "../outside/secret.pdf" << "";
        QTest::newRow("link out of the folder") << "ROOT/saved/link.pdf" << "";
        QTest::newRow("file address") << "file://ROOT/outside/secret.pdf" << "";
    }
    void savedFilesOnlyFromTheProgramsFolders()
    {
        QFETCH(QString, path);
        QFETCH(QString, opened);
        // The input keeps the path as m_root gives it, but the expected one is canonical: the
        // plug-in must receive the path with links resolved. The two differ when the temporary
        // folder is itself reached through a link.
        const QString root = QFileInfo(m_root.path()).canonicalFilePath();
        path.replace(QLatin1String("ROOT"), m_root.path());
        opened.replace(QLatin1String("ROOT"), root);
        QCOMPARE(QCoro::waitFor(UrlLauncher::openSavedFile(path, &m_messenger)), !opened.isEmpty());
        QCOMPARE(m_calls.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty()) {
            QCOMPARE(m_calls.first().method, QStringLiteral("openFile"));
            QCOMPARE(m_calls.first().argument("path").toString(), opened);
        }
    }
};

TAVELO_TEST(UrlLauncherTest)
#include "url_launcher_test.moc"
