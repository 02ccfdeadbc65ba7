/*
 * Declares a window system that keeps Win32's message model on top of Qt. registerClass files a
 * procedure under a class name, createWindow copies it into a record for the new window, and
 * sendMessage delivers through that record. A class must therefore be registered before its
 * windows are created, while unregistering it leaves existing windows working.
 */
#pragma once

#include "host/platform/window_system.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace host::platform {

// The window system on Qt: each "window" is a top-level QWidget whose Qt
// events come to the class procedure as the matching window messages.
class QtWindowSystem : public WindowSystem {
public:
    bool registerClass(const std::u16string &className, WindowProcedure procedure) override;
    void unregisterClass(const std::u16string &className) override;
    MonitorHandle monitorFromPoint(Point point) override;
    unsigned dpiForMonitor(MonitorHandle monitor) override;
    WindowHandle createWindow(const std::u16string &className, const std::u16string &title, int x, int y, int width,
                              int height, void *creationParameter) override;
    void *creationParameter(LParam ncCreateParam) override;
    Rect suggestedRect(LParam dpiChangedParam) override;
    void setUserData(WindowHandle window, void *data) override;
    void *userData(WindowHandle window) override;
    void enableNonClientDpiScaling(WindowHandle window) override;
    LResult defWindowProc(WindowHandle window, unsigned message, WParam wparam, LParam lparam) override;
    bool destroyWindow(WindowHandle window) override;
    bool showWindow(WindowHandle window) override;
    Rect clientRect(WindowHandle window) override;
    void setParent(WindowHandle child, WindowHandle parent) override;
    void moveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint) override;
    void setWindowPos(WindowHandle window, int x, int y, int width, int height) override;
    void setFocus(WindowHandle window) override;
    std::optional<std::uint32_t> readAppsUseLightTheme() override;
    void setImmersiveDarkMode(WindowHandle window, bool dark) override;
    void postQuitMessage(int exitCode) override;
    int runMessageLoop() override;

    // What WM_NCCREATE's LPARAM points to here.
    struct CreateStruct {
        // The pointer given to createWindow, passed on untouched.
        void *createParams;
    };

    // Sends a message to the procedure of the window's class.
    LResult sendMessage(WindowHandle window, unsigned message, WParam wparam = 0, LParam lparam = 0);

private:
    struct WindowRecord {
        WindowProcedure procedure = nullptr;
        // Null until setUserData is called for the window.
        void *userData = nullptr;
    };
    QHash<QString, WindowProcedure> m_classes;
    // Holds windows from createWindow until destroyWindow. For a handle not in here, sendMessage
    // returns 0 and setUserData does nothing.
    QHash<WindowHandle, WindowRecord> m_windows;
    // Set by postQuitMessage and cleared when the loop ends. The stored code is returned only when
    // no application object exists.
    bool m_quitPending = false;
    int m_quitCode = 0;
};

} // namespace host::platform
