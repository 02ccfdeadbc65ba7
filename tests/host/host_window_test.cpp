/*
 * Runs the host on the real Qt window system with the application's built data. Most tests create
 * the window system, then its scope, then the HostWindow, so that the window is destroyed first,
 * while its system is still installed. They check when the window appears, what the engine has
 * registered and how resize and font messages are handled. The last two run the whole program,
 * once inside this process through RunHost and once as a copied executable.
 */
#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include "tests/host/fake_window_system.h"
#include "host/host_main.h"
#include "host/host_window.h"
#include "host/plugin_registrant.h"
#include "host/platform/window_system_qt.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace platform = host::platform;

namespace {

// The real window system, counting how often a window is shown.
class CountingWindowSystem : public platform::QtWindowSystem {
public:
    int shows = 0;
    bool showWindow(platform::WindowHandle window) override
    {
        ++shows;
        return QtWindowSystem::showWindow(window);
    }
};

// The folder is fixed at build time, so the application's data must have been built there before
// these tests run.
QString dataFolder()
{
    return QStringLiteral(TAVELO_BIN_DIR "/data");
}

} // namespace

class HostWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Registers the resources named host explicitly, since those linked from a static library do
    // not register themselves.
    void initTestCase() { Q_INIT_RESOURCE(host); }

    void revealedOnceAfterFirstFrame()
    {
        CountingWindowSystem system;
        ScopedWindowSystem scope(&system);
        host::HostWindow window{engine::EngineProject(dataFolder())};
        QVERIFY(window.Open(u"Tavelo", {10, 10}, {1280, 720}));
        auto *top = static_cast<QWidget *>(window.windowHandle());
        QVERIFY(top);
        QCOMPARE(top->windowTitle(), QStringLiteral("Tavelo"));

        // Hidden until the application has drawn its first frame.
        QVERIFY(!top->isVisible());
        QCOMPARE(system.shows, 0);
        // Waiting runs the event loop, which lets the first frame be drawn and the window be
        // revealed.
        QTRY_VERIFY(top->isVisible());
        QCOMPARE(system.shows, 1);
        QVERIFY(window.viewController()->view()->framesDrawn() >= 1);
        QVERIFY(window.viewController()->view()->root());

        // Later frames do not show the window again.
        window.viewController()->forceRedraw();
        window.viewController()->view()->update();
        QTest::qWait(50);
        QCOMPARE(system.shows, 1);
    }

    void pluginsRegisteredInOrder()
    {
        CountingWindowSystem system;
        ScopedWindowSystem scope(&system);
        host::HostWindow window{engine::EngineProject(dataFolder())};
        QVERIFY(window.Open(u"Tavelo", {10, 10}, {1280, 720}));
        // The literal list is compared with what the engine recorded and with the declared order.
        // Comparing those two only with each other would miss a change made to both, so a new
        // plugin has to be added here as well.
        const QStringList expected{
            QStringLiteral("ConnectivityPlugin"),       QStringLiteral("FileSelectorPlugin"),
            QStringLiteral("FirebaseCorePluginCApi"),   QStringLiteral("CloudFirestorePluginCApi"),
            QStringLiteral("FirebaseAuthPluginCApi"),   QStringLiteral("FirebaseStoragePluginCApi"),
            QStringLiteral("SecureStoragePlugin"),      QStringLiteral("LocalAuthPlugin"),
            QStringLiteral("PermissionHandlerPlugin"),  QStringLiteral("PrintingPlugin"),
            QStringLiteral("UrlLauncherPlugin"),        QStringLiteral("SharePlugin")};
        QCOMPARE(window.viewController()->engine()->registeredPluginNames(), expected);
        QCOMPARE(host::PluginRegistrationOrder(), expected);
    }

    void viewFillsClientAreaAfterResize()
    {
        CountingWindowSystem system;
        ScopedWindowSystem scope(&system);
        host::HostWindow window{engine::EngineProject(dataFolder())};
        QVERIFY(window.Open(u"Tavelo", {10, 10}, {1280, 720}));
        auto *top = static_cast<QWidget *>(window.windowHandle());
        // Qt holds back resize events for hidden widgets, so the window has to be visible before
        // its size is changed.
        QTRY_VERIFY(top->isVisible());
        top->resize(700, 500);
        QTRY_COMPARE(window.viewController()->view()->size(), QSize(700, 500));
    }

    void fontChangeReloadsEngineFonts()
    {
        CountingWindowSystem system;
        ScopedWindowSystem scope(&system);
        host::HostWindow window{engine::EngineProject(dataFolder())};
        QVERIFY(window.Open(u"Tavelo", {10, 10}, {1280, 720}));
        auto *view = window.viewController()->view();
        // A size of 37 is unlike a normal system font, so the match below can only come from the
        // message resetting it.
        QFont odd(QStringLiteral("Noto Sans"), 37);
        view->setFont(odd);
        system.sendMessage(window.windowHandle(), platform::kWmFontChange);
        QCOMPARE(view->font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        QVERIFY(window.windowHandle()); // the base handling kept the window
    }

    void missingModuleFailsOpen()
    {
        testsupport::TempDir dir;
        // The data folder exists but is empty, so Open fails for lack of content and not for lack
        // of a folder.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("data")));
        CountingWindowSystem system;
        ScopedWindowSystem scope(&system);
        host::HostWindow window{engine::EngineProject(dir.filePath(QStringLiteral("data")))};
        QVERIFY(!window.Open(u"Tavelo", {10, 10}, {1280, 720}));
        // Leaves time for a show that was only scheduled, which would otherwise go unnoticed.
        QTest::qWait(20);
        QCOMPARE(system.shows, 0);
    }

    // The whole program in this process: it shows the application and ends
    // with 0 when its window is closed.
    void programEndsWithZeroWhenWindowClosed()
    {
        QWidget *shown = nullptr;
        // RunHost blocks in its event loop, so the window has to be found and closed from a timer
        // that fires inside that loop.
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&]() {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                // Being visible is not enough: the application's own widget must be there too, or
                // the program could be closed before it has shown anything.
                if (w->objectName() == QLatin1String("hostWindow") && w->isVisible()
                    && w->findChild<QWidget *>(QStringLiteral("myApp"))) {
                    // Kept only to show that the window was found; it may be gone once RunHost
                    // returns, so it is tested for null and not used.
                    shown = w;
                    // Stopped before closing, so that no later tick closes the window again.
                    poll.stop();
                    w->close();
                }
            }
        });
        poll.start();
        // A watchdog that ends with the test: left running, it would end
        // whatever loop a later test runs.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // If the window never appears, the loop ends after a minute with 99, and the comparison
        // with 0 fails instead of hanging.
        connect(&watchdog, &QTimer::timeout, qApp, []() { QCoreApplication::exit(99); });
        watchdog.start(60000);
        QCOMPARE(host::RunHost(), 0);
        QVERIFY(shown);
    }

    // The executable without its module: status 1 and the engine's message.
    void executableWithoutModule_data()
    {
        QTest::addColumn<bool>("withDataFolder");
        QTest::newRow("no data folder") << false;
        QTest::newRow("data folder without module") << true;
    }
    void executableWithoutModule()
    {
        QFETCH(bool, withDataFolder);
        testsupport::TempDir dir;
        // Only the program and its engine library are copied, which leaves the program without the
        // data folder of the build.
        for (const char *name : {"Tavelo", "libtavelo_engine.so"}) {
            QVERIFY(QFile::copy(QStringLiteral(TAVELO_BIN_DIR "/") + QLatin1String(name),
                                dir.filePath(QLatin1String(name))));
        }
        QFile::setPermissions(dir.filePath(QStringLiteral("Tavelo")),
                              QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
        // The second case has the folders but no module in them, and must fail the same way as
        // having no folder.
        if (withDataFolder)
            QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("data/assets")));

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child process draws off screen, so it needs no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(dir.filePath(QStringLiteral("Tavelo")), {QStringLiteral("one")});
        QVERIFY(process.waitForFinished(30000));
        // An exit code only means something after a normal exit, so a crash is ruled out first.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(process.readAllStandardError().contains("Failed to create view controller."), "message missing");
    }
};

TAVELO_TEST(HostWindowTest)
#include "host_window_test.moc"
