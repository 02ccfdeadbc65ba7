/*
 * Wraps one native window in an object and routes its messages to virtual methods. Open registers
 * the shared window class if needed and creates the window with the object as creation parameter;
 * WindowProcedure stores that pointer on the first message and uses it to pass later ones to
 * HandleMessage. All objects share a live count and a registration flag, and the class is
 * unregistered when the last object goes. Close serves both the owner's request and the system's
 * destroy message.
 */
#include "host/win32_window.h"

namespace host {

namespace {

// Counts Win32Window objects, not native windows: an object that was never opened counts too.
int g_liveWindowCount = 0;

// Created on first use; whether the window class is registered.
class WindowClassRegistry {
public:
    static WindowClassRegistry &instance()
    {
        // Allocated once and not deleted, so the flag stays usable by windows destroyed during
        // program exit.
        static WindowClassRegistry *registry = new WindowClassRegistry();
        return *registry;
    }
    bool registered = false;
};

} // namespace

const std::u16string &Win32Window::className()
{
    static const std::u16string name = u"TAVELO_HOST_WINDOW";
    return name;
}

Win32Window::Win32Window()
{
    ++g_liveWindowCount;
}

// The count drops before Close, so the last object sees zero there and unregisters the class.
// Virtual calls made from here no longer reach a derived class, whose own part is already
// destroyed.
Win32Window::~Win32Window()
{
    --g_liveWindowCount;
    Close();
}

int Win32Window::liveWindowCount()
{
    return g_liveWindowCount;
}

bool Win32Window::isClassRegistered()
{
    return WindowClassRegistry::instance().registered;
}

// 96 DPI is scale 1. At 144 DPI the scale is 1.5, so 1280 x 720 becomes 1920 x 1080; at 120 DPI a
// width of 33 gives 41.25 and is cut to 41.
Win32Window::Placement Win32Window::ScaledPlacement(Point origin, Size size, unsigned dpi)
{
    const double scale = dpi / 96.0;
    return Placement{static_cast<int>(origin.x * scale), static_cast<int>(origin.y * scale),
                     static_cast<int>(size.width * scale), static_cast<int>(size.height * scale)};
}

bool Win32Window::Open(const std::u16string &title, Point origin, Size size)
{
    // Reopening replaces the current window, so OnDestroying also runs on a first Open, when there
    // is nothing to destroy.
    Close();
    auto &system = platform::windowSystem();

    auto &registry = WindowClassRegistry::instance();
    if (!registry.registered) {
        system.registerClass(className(), &Win32Window::WindowProcedure);
        registry.registered = true;
    }

    const platform::MonitorHandle monitor = system.monitorFromPoint(platform::Point{origin.x, origin.y});
    const Placement placement = ScaledPlacement(origin, size, system.dpiForMonitor(monitor));

    const platform::WindowHandle window = system.createWindow(className(), title, placement.x, placement.y,
                                                              placement.width, placement.height, this);
    if (!window)
        return false;

    ApplyTitleBarTheme(window);
    return OnCreated();
}

platform::LResult Win32Window::WindowProcedure(platform::WindowHandle window, unsigned message,
                                               platform::WParam wparam, platform::LParam lparam)
{
    auto &system = platform::windowSystem();
    // This message arrives while createWindow is still running. Storing the handle here means it
    // is already set when Open calls OnCreated.
    if (message == platform::kWmNcCreate) {
        auto *self = static_cast<Win32Window *>(system.creationParameter(lparam));
        system.setUserData(window, self);
        system.enableNonClientDpiScaling(window);
        if (self)
            self->m_windowHandle = window;
        return system.defWindowProc(window, message, wparam, lparam);
    }
    if (auto *self = static_cast<Win32Window *>(system.userData(window)))
        return self->HandleMessage(window, message, wparam, lparam);
    // Messages that come before the object is attached get the default handling.
    return system.defWindowProc(window, message, wparam, lparam);
}

platform::LResult Win32Window::HandleMessage(platform::WindowHandle window, unsigned message, platform::WParam wparam,
                                             platform::LParam lparam)
{
    auto &system = platform::windowSystem();
    switch (message) {
    case platform::kWmDestroy:
        // Cleared before Close, so that Close does not destroy a window already being destroyed.
        m_windowHandle = nullptr;
        Close();
        if (m_exitOnClose)
            system.postQuitMessage(0);
        return 0;
    case platform::kWmDpiChanged: {
        // The system suggests a rectangle for the new DPI as edges, while setWindowPos takes a
        // width and height: left 100 and right 900 give 800.
        const platform::Rect r = system.suggestedRect(lparam);
        system.setWindowPos(window, static_cast<int>(r.left), static_cast<int>(r.top),
                            static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top));
        return 0;
    }
    case platform::kWmSize: {
        const platform::Rect r = ClientArea();
        if (m_contentHandle)
            system.moveWindow(m_contentHandle, static_cast<int>(r.left), static_cast<int>(r.top),
                              static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top), true);
        return 0;
    }
    case platform::kWmActivate:
        if (m_contentHandle)
            system.setFocus(m_contentHandle);
        return 0;
    case platform::kWmDwmColorizationColorChanged:
        ApplyTitleBarTheme(window);
        return 0;
    default:
        return system.defWindowProc(m_windowHandle, message, wparam, lparam);
    }
}

bool Win32Window::OnCreated()
{
    return true;
}

void Win32Window::OnDestroying() {}

// OnDestroying runs first, while the handle is still set when the owner closes the window. The
// destroy message then enters Close again, so overrides must tolerate repeated calls.
void Win32Window::Close()
{
    OnDestroying();
    auto &system = platform::windowSystem();
    if (m_windowHandle) {
        // The member is cleared before destroyWindow because that call leads back here through the
        // destroy message.
        const platform::WindowHandle window = m_windowHandle;
        m_windowHandle = nullptr;
        system.destroyWindow(window);
    }
    if (g_liveWindowCount == 0) {
        system.unregisterClass(className());
        WindowClassRegistry::instance().registered = false;
    }
}

bool Win32Window::Reveal()
{
    return platform::windowSystem().showWindow(m_windowHandle);
}

// The child is resized to the client area at once, as no size message need follow; later ones keep
// it fitted.
void Win32Window::EmbedContent(platform::WindowHandle content)
{
    auto &system = platform::windowSystem();
    m_contentHandle = content;
    system.setParent(content, m_windowHandle);
    const platform::Rect r = ClientArea();
    system.moveWindow(content, static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                      static_cast<int>(r.bottom - r.top), true);
    system.setFocus(content);
}

void Win32Window::SetExitOnClose(bool exitOnClose)
{
    m_exitOnClose = exitOnClose;
}

platform::Rect Win32Window::ClientArea()
{
    if (!m_windowHandle)
        return {};
    return platform::windowSystem().clientRect(m_windowHandle);
}

void Win32Window::ApplyTitleBarTheme(platform::WindowHandle window)
{
    auto &system = platform::windowSystem();
    const auto light = system.readAppsUseLightTheme();
    if (!light)
        return;
    system.setImmersiveDarkMode(window, *light == 0);
}

} // namespace host
