/*
 * Runs Win32Window against a fake window system: a test prepares the fake, installs it through
 * ScopedWindowSystem, opens a window, may send it messages, and reads back what the fake recorded.
 * Fake, scope and window are declared in that order, so the window is destroyed first, while the
 * fake is still installed. Win32Window also keeps process-wide state, a count of live windows and
 * the class registration, so a window left over from one test would disturb the next.
 */
#include "tests/support/test_registry.h"

#include "tests/host/fake_window_system.h"
#include "host/win32_window.h"

#include <QTest>

using host::Win32Window;
namespace platform = host::platform;

namespace {

// A window whose creation hook can fail, to see Open report it.
class ProbeWindow : public Win32Window {
public:
    // Has to be set before Open, which runs the hook below and fails when it returns false.
    bool createdResult = true;

protected:
    bool OnCreated() override { return createdResult; }
};

} // namespace

class Win32WindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so a leaked window is
    // reported at the next start.
    void init() { QCOMPARE(Win32Window::liveWindowCount(), 0); }

    void scaledByMonitorDpi_data()
    {
        QTest::addColumn<unsigned>("dpi");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("96 dpi") << 96u << 10 << 10 << 1280 << 720;
        // The factor is 120 / 96 = 1.25: 10 becomes 12.5 and is cut to 12, while 1280 by 720
        // becomes exactly 1600 by 900.
        QTest::newRow("120 dpi truncates 12.5") << 120u << 12 << 12 << 1600 << 900;
        QTest::newRow("144 dpi") << 144u << 15 << 15 << 1920 << 1080;
    }
    void scaledByMonitorDpi()
    {
        QFETCH(unsigned, dpi);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, width);
        QFETCH(int, height);
        FakeWindowSystem fake;
        fake.dpi = dpi;
        ScopedWindowSystem scope(&fake);
        ProbeWindow window;
        // Position and size are both given in 96 dpi units and scaled by the monitor's dpi.
        QVERIFY(window.Open(u"Tavelo", {10, 10}, {1280, 720}));
        const auto created = fake.windows.value(window.windowHandle());
        QCOMPARE(created.x, x);
        QCOMPARE(created.y, y);
        QCOMPARE(created.width, width);
        QCOMPARE(created.height, height);
        QVERIFY(created.title == u"Tavelo");
        // Open leaves the window hidden; showing it is a separate step.
        QVERIFY(!created.visible);
    }

    void titleBarFollowsTheme_data()
    {
        QTest::addColumn<int>("value"); // -1: absent
        QTest::addColumn<int>("expected"); // -1: nothing set, 0 light, 1 dark
        QTest::newRow("dark") << 0 << 1;
        QTest::newRow("light") << 1 << 0;
        QTest::newRow("absent") << -1 << -1;
    }
    void titleBarFollowsTheme()
    {
        QFETCH(int, value);
        QFETCH(int, expected);
        FakeWindowSystem fake;
        // With -1 the fake's field keeps its initial state, which stands for a missing setting; 0
        // is a real value and means dark.
        if (value >= 0)
            fake.appsUseLightTheme = std::uint32_t(value);
        ScopedWindowSystem scope(&fake);
        ProbeWindow window;
        QVERIFY(window.Open(u"Tavelo", {10, 10}, {1280, 720}));
        if (expected < 0) {
            // Without the setting the title bar must be left alone, not set to light.
            QVERIFY(fake.darkModeCalls.isEmpty());
        } else {
            QCOMPARE(fake.darkModeCalls.size(), 1);
            QCOMPARE(fake.darkModeCalls.first().second, expected == 1);
        }
    }

    void themeChangeAppliedAgain()
    {
        FakeWindowSystem fake;
        fake.appsUseLightTheme = 1;
        ScopedWindowSystem scope(&fake);
        ProbeWindow window;
        QVERIFY(window.Open(u"Tavelo", {10, 10}, {1280, 720}));
        // The setting changes before the message is sent, so the handler has to read it again.
        // Open made the first dark mode call with false; the message adds a second one with true.
        fake.appsUseLightTheme = 0;
        QCOMPARE(fake.send(window.windowHandle(), platform::kWmDwmColorizationColorChanged), platform::LResult(0));
        QCOMPARE(fake.darkModeCalls.size(), 2);
        QCOMPARE(fake.darkModeCalls.last().second, true);
    }

    void failedCreationOrHookMakesOpenFail()
    {
        FakeWindowSystem fake;
        ScopedWindowSystem scope(&fake);
        {
            fake.failCreate = true;
            ProbeWindow window;
            QVERIFY(!window.Open(u"Tavelo", {10, 10}, {1280, 720}));
            QVERIFY(!window.windowHandle());
        }
        {
            fake.failCreate = false;
            ProbeWindow window;
            window.createdResult = false;
            QVERIFY(!window.Open(u"Tavelo", {10, 10}, {1280, 720}));
            // Looked up through the fake, since a failed Open is not required to leave a handle in
            // the window object. The window must never have been shown.
            QVERIFY(!fake.windows.value(fake.lastWindow()).visible);
        }
    }

    void dpiChangeTakesSuggestedRect()
    {
        FakeWindowSystem fake;
        ScopedWindowSystem scope(&fake);
        ProbeWindow window;
        QVERIFY(window.Open(u"Tavelo", {10, 10}, {1280, 720}));
        // A Rect holds edges, not a size: the width is 2020 - 100 = 1920 and the height 1130 - 50
        // = 1080. The message carries its address, so it must stay alive during send.
        platform::Rect suggested{100, 50, 2020, 1130};
        fake.send(window.windowHandle(), platform::kWmDpiChanged, 0, reinterpret_cast<platform::LParam>(&suggested));
        QCOMPARE(fake.positions.size(), 1);
        QCOMPARE(fake.positions.first().x, 100);
        QCOMPARE(fake.positions.first().y, 50);
        QCOMPARE(fake.positions.first().width, 1920);
        QCOMPARE(fake.positions.first().height, 1080);
    }

    void contentFillsClientAreaAndTakesFocus()
    {
        FakeWindowSystem fake;
        ScopedWindowSystem scope(&fake);
        ProbeWindow window;
        QVERIFY(window.Open(u"Tavelo", {10, 10}, {1280, 720}));
        // Window handles are opaque, so an arbitrary non-null value can stand for the content.
        auto *child = reinterpret_cast<platform::WindowHandle>(quintptr(0x42));
        window.EmbedContent(child);
        QCOMPARE(fake.windows.value(child).parent, window.windowHandle());
        QCOMPARE(fake.focused.last(), child);

        // Resizing the window moves the content onto the new client area.
        fake.windows[window.windowHandle()].width = 800;
        fake.windows[window.windowHandle()].height = 600;
        // The message is sent without a size, so 800 by 600 can only come from asking the window
        // system for the client area.
        fake.send(window.windowHandle(), platform::kWmSize);
        QCOMPARE(fake.moves.last().window, child);
        QCOMPARE(fake.moves.last().width, 800);
        QCOMPARE(fake.moves.last().height, 600);

        // EmbedContent has already focused the content; clearing the list shows that activation
        // does it again, exactly once.
        fake.focused.clear();
        fake.send(window.windowHandle(), platform::kWmActivate, 1);
        QCOMPARE(fake.focused, QList<platform::WindowHandle>{child});
    }

    void closingPostsQuitOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("exitOnClose");
        QTest::newRow("exit on close") << true;
        QTest::newRow("keep running") << false;
    }
    void closingPostsQuitOnlyWhenAsked()
    {
        QFETCH(bool, exitOnClose);
        FakeWindowSystem fake;
        ScopedWindowSystem scope(&fake);
        ProbeWindow window;
        QVERIFY(window.Open(u"Tavelo", {10, 10}, {1280, 720}));
        window.SetExitOnClose(exitOnClose);
        // Kept before closing, because windowHandle is null afterwards while the fake still holds
        // the record under this handle.
        const auto handle = window.windowHandle();
        fake.send(handle, platform::kWmClose); // the system's default destroys the window
        QVERIFY(fake.windows.value(handle).destroyed);
        QVERIFY(!window.windowHandle());
        // Either one quit with exit code 0 or none at all.
        QCOMPARE(fake.quitCodes, exitOnClose ? QList<int>{0} : QList<int>{});
    }

    void classRegisteredOnceAndDroppedWithLastWindow()
    {
        FakeWindowSystem fake;
        ScopedWindowSystem scope(&fake);
        {
            ProbeWindow first;
            ProbeWindow second;
            QVERIFY(first.Open(u"A", {10, 10}, {100, 100}));
            QVERIFY(second.Open(u"B", {10, 10}, {100, 100}));
            // Both windows share one window class, so the second Open must not register it again.
            QCOMPARE(fake.registerCount, 1);
            QCOMPARE(Win32Window::liveWindowCount(), 2);

            // Opening again loses the earlier window.
            const auto earlier = first.windowHandle();
            QVERIFY(first.Open(u"A", {10, 10}, {100, 100}));
            QVERIFY(fake.windows.value(earlier).destroyed);
            QVERIFY(first.windowHandle() != earlier);
            // Reopening `first` destroys its earlier window, but `second` is still alive, so the
            // class has to stay registered.
            QCOMPARE(fake.unregisterCount, 0);
        }
        QCOMPARE(Win32Window::liveWindowCount(), 0);
        QVERIFY(fake.unregisterCount >= 1);
        QVERIFY(!Win32Window::isClassRegistered());

        // The next window registers the class again.
        ProbeWindow again;
        QVERIFY(again.Open(u"C", {10, 10}, {100, 100}));
        // The count moves from 1 to 2 because the class went away with the last window of the
        // block above.
        QCOMPARE(fake.registerCount, 2);
    }

    void unknownMessagesGoToDefaultHandling()
    {
        FakeWindowSystem fake;
        ScopedWindowSystem scope(&fake);
        ProbeWindow window;
        QVERIFY(window.Open(u"Tavelo", {10, 10}, {1280, 720}));
        // A message without a handler gets the default result and leaves the window standing.
        QCOMPARE(fake.send(window.windowHandle(), 0x0200 /* mouse move */), platform::LResult(0));
        QVERIFY(!fake.windows.value(window.windowHandle()).destroyed);
    }
};

TAVELO_TEST(Win32WindowTest)
#include "win32_window_test.moc"
