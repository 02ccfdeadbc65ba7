/*
 * Lets host code run without real windows: requests are recorded in public members, and dpi,
 * appsUseLightTheme and failCreate set what the host is told. Messages go back to the host through
 * the procedure given to registerClass, which must therefore come before createWindow,
 * destroyWindow or send. Creating a window sends kWmNcCreate and destroying one sends kWmDestroy,
 * both before the call returns. ScopedWindowSystem puts such a system in place for one scope.
 */
#pragma once

#include "host/platform/window_system.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// A window system that only records what the host asks of it.
class FakeWindowSystem : public host::platform::WindowSystem {
public:
    // An entry stays in the map after its window is destroyed, so a test can still look at its
    // last state.
    struct Window {
        std::u16string title;
        int x = 0, y = 0, width = 0, height = 0;
        bool visible = false;
        void *userData = nullptr;
        host::platform::WindowHandle parent = nullptr;
        bool destroyed = false;
    };
    struct Move {
        host::platform::WindowHandle window;
        int x, y, width, height;
    };

    unsigned dpi = 96;
    // Left empty, the theme setting reads as absent, which differs from a stored 0.
    std::optional<std::uint32_t> appsUseLightTheme;
    bool failCreate = false;

    QMap<host::platform::WindowHandle, Window> windows;
    QList<std::pair<host::platform::WindowHandle, bool>> darkModeCalls;
    // moveWindow adds to moves and leaves the window's entry as it was; setWindowPos adds to
    // positions and updates the entry too.
    QList<Move> moves;
    QList<Move> positions;
    QList<host::platform::WindowHandle> focused;
    QList<int> quitCodes;
    int registerCount = 0;
    int unregisterCount = 0;
    int showCount = 0;
    host::platform::WindowProcedure procedure = nullptr;

    host::platform::WindowHandle lastWindow() const { return m_last; }

    // Sends a message to the class procedure, as the system would.
    host::platform::LResult send(host::platform::WindowHandle window, unsigned message, host::platform::WParam w = 0,
                                 host::platform::LParam l = 0)
    {
        return procedure(window, message, w, l);
    }

    bool registerClass(const std::u16string &, host::platform::WindowProcedure p) override
    {
        // The class name is ignored, so a second registration replaces the procedure for every
        // window. Unregistering keeps it, and existing windows can still receive messages.
        ++registerCount;
        procedure = p;
        return true;
    }
    void unregisterClass(const std::u16string &) override { ++unregisterCount; }
    // Any non-null address will do as the monitor, since dpiForMonitor ignores its argument.
    host::platform::MonitorHandle monitorFromPoint(host::platform::Point) override { return &dpi; }
    unsigned dpiForMonitor(host::platform::MonitorHandle) override { return dpi; }
    host::platform::WindowHandle createWindow(const std::u16string &, const std::u16string &title, int x, int y,
                                              int width, int height, void *creationParameter) override
    {
        if (failCreate)
            return nullptr;
        // Handles are increasing numbers, the first 0x1001. They serve as unique, non-null keys
        // and point to nothing.
        auto *handle = reinterpret_cast<host::platform::WindowHandle>(++m_next);
        // The entry must exist before the procedure runs: a handler that calls setUserData during
        // kWmNcCreate writes into it, and inserting afterwards would wipe that out.
        windows.insert(handle, Window{title, x, y, width, height});
        m_last = handle;
        m_create = creationParameter;
        // The message carries the address of m_create, not the parameter itself; creationParameter
        // follows it once to get the parameter back.
        procedure(handle, host::platform::kWmNcCreate, 0, reinterpret_cast<host::platform::LParam>(&m_create));
        return handle;
    }
    void *creationParameter(host::platform::LParam l) override { return *reinterpret_cast<void **>(l); }
    host::platform::Rect suggestedRect(host::platform::LParam l) override
    {
        // The sender passes the address of a Rect, which must stay alive until send returns.
        return *reinterpret_cast<host::platform::Rect *>(l);
    }
    void setUserData(host::platform::WindowHandle w, void *data) override { windows[w].userData = data; }
    // value() gives null for an unknown handle without adding an entry, unlike the [] used in
    // setUserData.
    void *userData(host::platform::WindowHandle w) override { return windows.value(w).userData; }
    void enableNonClientDpiScaling(host::platform::WindowHandle) override {}
    host::platform::LResult defWindowProc(host::platform::WindowHandle w, unsigned message, host::platform::WParam,
                                          host::platform::LParam) override
    {
        // Closing destroys by default, so a kWmClose the host passes on leads to kWmDestroy.
        if (message == host::platform::kWmClose)
            destroyWindow(w);
        return 0;
    }
    bool destroyWindow(host::platform::WindowHandle w) override
    {
        // A second destroy returns false and sends nothing.
        if (!windows.contains(w) || windows[w].destroyed)
            return false;
        // Sent before the entry is cleared, so the handler can still find its user data.
        send(w, host::platform::kWmDestroy);
        windows[w].destroyed = true;
        windows[w].userData = nullptr;
        return true;
    }
    bool showWindow(host::platform::WindowHandle w) override
    {
        ++showCount;
        // Returns whether the window was visible before, as the platform call does; showCount also
        // counts calls on a visible window.
        const bool was = windows[w].visible;
        windows[w].visible = true;
        return was;
    }
    host::platform::Rect clientRect(host::platform::WindowHandle w) override
    {
        const Window &win = windows[w];
        // There is no frame, so the client area is the full window size.
        return {0, 0, win.width, win.height};
    }
    void setParent(host::platform::WindowHandle child, host::platform::WindowHandle parent) override
    {
        windows[child].parent = parent;
    }
    void moveWindow(host::platform::WindowHandle w, int x, int y, int width, int height, bool) override
    {
        moves.append({w, x, y, width, height});
    }
    void setWindowPos(host::platform::WindowHandle w, int x, int y, int width, int height) override
    {
        positions.append({w, x, y, width, height});
        windows[w].x = x;
        windows[w].y = y;
        windows[w].width = width;
        windows[w].height = height;
    }
    void setFocus(host::platform::WindowHandle w) override { focused.append(w); }
    std::optional<std::uint32_t> readAppsUseLightTheme() override { return appsUseLightTheme; }
    void setImmersiveDarkMode(host::platform::WindowHandle w, bool dark) override { darkModeCalls.append({w, dark}); }
    void postQuitMessage(int code) override { quitCodes.append(code); }
    // Returns at once; tests deliver messages themselves through send.
    int runMessageLoop() override { return 0; }

private:
    quintptr m_next = 0x1000;
    host::platform::WindowHandle m_last = nullptr;
    void *m_create = nullptr;
};

// Installs a fake window system for the lifetime of a test.
class ScopedWindowSystem {
public:
    // The system is not owned and must outlive this object. The destructor installs null rather
    // than the previous system, so these scopes cannot be nested.
    explicit ScopedWindowSystem(host::platform::WindowSystem *system) { host::platform::setWindowSystem(system); }
    ~ScopedWindowSystem() { host::platform::setWindowSystem(nullptr); }
};
