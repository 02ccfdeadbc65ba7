#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host::platform {

// The window calls the host needs, in the shape of the Win32 API. The
// Windows build implements them with Win32; the portable build with Qt.
// Handles are HWND / HMONITOR on Windows and Qt objects elsewhere.
using WindowHandle = void *;
using MonitorHandle = void *;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;
using WindowProcedure = LResult (*)(WindowHandle, unsigned, WParam, LParam);

struct Rect {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
};

struct Point {
    long x = 0;
    long y = 0;
};

// Message numbers, the same as Win32's.
inline constexpr unsigned kWmDestroy = 0x0002;
inline constexpr unsigned kWmSize = 0x0005;
inline constexpr unsigned kWmActivate = 0x0006;
inline constexpr unsigned kWmClose = 0x0010;
inline constexpr unsigned kWmFontChange = 0x001D;
inline constexpr unsigned kWmNcCreate = 0x0081;
inline constexpr unsigned kWmDpiChanged = 0x02E0;
inline constexpr unsigned kWmDwmColorizationColorChanged = 0x0320;

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // RegisterClassW: redraw on resize, arrow cursor, the program's icon 101.
    virtual bool registerClass(const std::u16string &className, WindowProcedure procedure) = 0;
    virtual void unregisterClass(const std::u16string &className) = 0;

    virtual MonitorHandle monitorFromPoint(Point point) = 0;
    virtual unsigned dpiForMonitor(MonitorHandle monitor) = 0;

    // CreateWindowExW of an overlapped, hidden window. WM_NCCREATE reaches the
    // class's procedure before this returns, with `creationParameter` in it.
    virtual WindowHandle createWindow(const std::u16string &className, const std::u16string &title, int x, int y,
                                      int width, int height, void *creationParameter) = 0;
    // The creation parameter carried by WM_NCCREATE's LPARAM.
    virtual void *creationParameter(LParam ncCreateParam) = 0;
    // The suggested rectangle carried by WM_DPICHANGED's LPARAM.
    virtual Rect suggestedRect(LParam dpiChangedParam) = 0;

    virtual void setUserData(WindowHandle window, void *data) = 0;
    virtual void *userData(WindowHandle window) = 0;
    virtual void enableNonClientDpiScaling(WindowHandle window) = 0;
    virtual LResult defWindowProc(WindowHandle window, unsigned message, WParam wparam, LParam lparam) = 0;
    virtual bool destroyWindow(WindowHandle window) = 0;
    // ShowWindow(SW_SHOWNORMAL): true when the window was visible before.
    virtual bool showWindow(WindowHandle window) = 0;
    virtual Rect clientRect(WindowHandle window) = 0;
    virtual void setParent(WindowHandle child, WindowHandle parent) = 0;
    virtual void moveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint) = 0;
    // SetWindowPos without changing the Z order and without activating.
    virtual void setWindowPos(WindowHandle window, int x, int y, int width, int height) = 0;
    virtual void setFocus(WindowHandle window) = 0;

    // The DWORD "AppsUseLightTheme" of the user's personalisation settings.
    virtual std::optional<std::uint32_t> readAppsUseLightTheme() = 0;
    // DWMWA_USE_IMMERSIVE_DARK_MODE.
    virtual void setImmersiveDarkMode(WindowHandle window, bool dark) = 0;

    virtual void postQuitMessage(int exitCode) = 0;
    // GetMessageW / TranslateMessage / DispatchMessageW until the quit message.
    virtual int runMessageLoop() = 0;
};

// The window system in use; the native one unless a test installed another.
WindowSystem &windowSystem();
// Installs `system` (not owned) in place of the native one; null restores it.
void setWindowSystem(WindowSystem *system);

} // namespace host::platform

class QWidget;

namespace host::platform {
// The handle under which a widget is embedded as a child window.
WindowHandle windowHandleOf(QWidget *widget);
} // namespace host::platform
