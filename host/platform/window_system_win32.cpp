// The window system on Win32.
#include "host/platform/window_system.h"

#if defined(_WIN32)

#include "engine/engine.h"

#include <QWidget>
#include <dwmapi.h>
#include <windows.h>

#ifndef DWMWA_USE_IMMERSIVE_DARK_MODE
// Lets the code build with SDK headers that do not define the attribute.
#define DWMWA_USE_IMMERSIVE_DARK_MODE 20
#endif

namespace host::platform {

namespace {

constexpr const wchar_t *kThemeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t *kThemeValue = L"AppsUseLightTheme";
// Must match the icon's id in the program's resources.
constexpr int kAppIconId = 101;

HWND hwnd(WindowHandle w) { return static_cast<HWND>(w); }
// The result points into the string, so it is valid only while the string lives unchanged.
const wchar_t *wide(const std::u16string &s) { return reinterpret_cast<const wchar_t *>(s.c_str()); }

// One procedure serves the whole process: a later registerClass replaces it for windows of earlier
// classes too, and unregisterClass leaves it set.
WindowProcedure g_procedure = nullptr;

// Windows needs a function with the CALLBACK convention and its own types, so this one is
// registered and passes each message on to the host's procedure.
LRESULT CALLBACK Trampoline(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return g_procedure ? g_procedure(window, message, wparam, lparam) : DefWindowProcW(window, message, wparam, lparam);
}

class Win32WindowSystem : public WindowSystem {
public:
    bool registerClass(const std::u16string &className, WindowProcedure procedure) override
    {
        g_procedure = procedure;
        WNDCLASSW wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kAppIconId));
        // With no background brush Windows does not erase the client area, which leaves the
        // painting to the content.
        wc.hbrBackground = nullptr;
        wc.lpszMenuName = nullptr;
        wc.cbClsExtra = 0;
        // No extra bytes are needed, as user data goes into the GWLP_USERDATA slot that windows
        // have anyway.
        wc.cbWndExtra = 0;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = wide(className);
        wc.lpfnWndProc = Trampoline;
        return RegisterClassW(&wc) != 0;
    }
    void unregisterClass(const std::u16string &className) override { UnregisterClassW(wide(className), nullptr); }
    MonitorHandle monitorFromPoint(Point point) override
    {
        return MonitorFromPoint(POINT{point.x, point.y}, MONITOR_DEFAULTTONEAREST);
    }
    unsigned dpiForMonitor(MonitorHandle monitor) override { return engine::dpiForMonitor(monitor); }
    WindowHandle createWindow(const std::u16string &className, const std::u16string &title, int x, int y, int width,
                              int height, void *creationParameter) override
    {
        // Without WS_VISIBLE the window stays hidden until showWindow. The procedure already runs
        // during this call, and WM_GETMINMAXINFO comes before WM_NCCREATE, so it must cope with
        // user data that is still null. If it answers WM_NCCREATE with 0, creation fails and the
        // handle is null.
        return CreateWindowExW(0, wide(className), wide(title), WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr,
                               nullptr, GetModuleHandleW(nullptr), creationParameter);
    }
    void *creationParameter(LParam lparam) override
    {
        return reinterpret_cast<CREATESTRUCTW *>(lparam)->lpCreateParams;
    }
    Rect suggestedRect(LParam lparam) override
    {
        const auto *r = reinterpret_cast<RECT *>(lparam);
        // Copied out, because the system's rectangle belongs to the message being handled.
        return Rect{r->left, r->top, r->right, r->bottom};
    }
    void setUserData(WindowHandle w, void *data) override
    {
        SetWindowLongPtrW(hwnd(w), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
    }
    void *userData(WindowHandle w) override { return reinterpret_cast<void *>(GetWindowLongPtrW(hwnd(w), GWLP_USERDATA)); }
    void enableNonClientDpiScaling(WindowHandle w) override
    {
        HMODULE user32 = LoadLibraryA("User32.dll");
        if (!user32)
            return;
        using Fn = BOOL(WINAPI *)(HWND);
        // Looked up at run time because older Windows versions lack the function, and linking to
        // it directly would keep the program from starting there. When it is missing nothing
        // happens.
        if (auto fn = reinterpret_cast<Fn>(GetProcAddress(user32, "EnableNonClientDpiScaling")))
            fn(hwnd(w));
        // Balances LoadLibraryA; User32 itself stays loaded, as the program uses it throughout.
        FreeLibrary(user32);
    }
    LResult defWindowProc(WindowHandle w, unsigned message, WParam wparam, LParam lparam) override
    {
        return DefWindowProcW(hwnd(w), message, wparam, lparam);
    }
    bool destroyWindow(WindowHandle w) override { return DestroyWindow(hwnd(w)) != 0; }
    // ShowWindow reports the earlier visibility and not success, so false is the normal answer for
    // a first showing.
    bool showWindow(WindowHandle w) override { return ShowWindow(hwnd(w), SW_SHOWNORMAL) != 0; }
    Rect clientRect(WindowHandle w) override
    {
        RECT r{};
        GetClientRect(hwnd(w), &r);
        return Rect{r.left, r.top, r.right, r.bottom};
    }
    void setParent(WindowHandle child, WindowHandle parent) override { SetParent(hwnd(child), hwnd(parent)); }
    void moveWindow(WindowHandle w, int x, int y, int width, int height, bool repaint) override
    {
        MoveWindow(hwnd(w), x, y, width, height, repaint ? TRUE : FALSE);
    }
    void setWindowPos(WindowHandle w, int x, int y, int width, int height) override
    {
        // The null insert-after handle is ignored because of SWP_NOZORDER.
        SetWindowPos(hwnd(w), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void setFocus(WindowHandle w) override { SetFocus(hwnd(w)); }
    std::optional<std::uint32_t> readAppsUseLightTheme() override
    {
        DWORD value = 0;
        DWORD size = sizeof(value);
        const LSTATUS status =
            RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kThemeValue, RRF_RT_REG_DWORD, nullptr, &value, &size);
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        return value;
    }
    void setImmersiveDarkMode(WindowHandle w, bool dark) override
    {
        BOOL value = dark ? TRUE : FALSE;
        // The result is not checked: a Windows version that does not know the attribute refuses it
        // and the frame stays as it was.
        DwmSetWindowAttribute(hwnd(w), DWMWA_USE_IMMERSIVE_DARK_MODE, &value, sizeof(value));
    }
    void postQuitMessage(int exitCode) override { PostQuitMessage(exitCode); }
    int runMessageLoop() override
    {
        MSG msg;
        // GetMessageW returns 0 for WM_QUIT, which postQuitMessage causes, and that ends the loop.
        while (GetMessageW(&msg, nullptr, 0, 0)) {
            // Turns key presses into character messages, which are queued and fetched by later
            // passes.
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return 0;
    }
};

// Not owned; while it is set, windowSystem() returns it and the native object is left alone.
WindowSystem *g_override = nullptr;

} // namespace

WindowSystem &windowSystem()
{
    if (g_override)
        return *g_override;
    // Built on first use, so it never exists if an override is installed from the start and stays
    // in place.
    static Win32WindowSystem native;
    return native;
}

void setWindowSystem(WindowSystem *system) { g_override = system; }

// winId() creates the native window if the widget has none yet, so the result can be passed to
// SetParent. The widget must not be null; HostWindow checks the view before it calls this.
WindowHandle windowHandleOf(QWidget *widget) { return reinterpret_cast<HWND>(widget->winId()); }

} // namespace host::platform

#endif
