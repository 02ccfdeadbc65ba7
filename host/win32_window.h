#pragma once

#include "host/platform/window_system.h"

#include <string>

namespace host {

// A top-level window: class registration, creation scaled to the monitor's
// DPI, a title bar that follows the user's light or dark theme, message
// dispatch to virtual operations and one embedded child window.
class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();

    // Creates the window, hidden; true when it exists and OnCreated succeeded.
    bool Open(const std::u16string &title, Point origin, Size size);
    void Close();
    // Shows the window; true when it was visible before.
    bool Reveal();
    void EmbedContent(platform::WindowHandle content);
    void SetExitOnClose(bool exitOnClose);
    platform::Rect ClientArea();

    platform::WindowHandle windowHandle() const { return m_windowHandle; }
    platform::WindowHandle contentHandle() const { return m_contentHandle; }

    static int liveWindowCount();
    static bool isClassRegistered();
    static const std::u16string &className();

    // The procedure of the window class.
    static platform::LResult WindowProcedure(platform::WindowHandle window, unsigned message, platform::WParam wparam,
                                             platform::LParam lparam);

    // Dark title bar when the user's "AppsUseLightTheme" is 0, light when it
    // is not; nothing when it cannot be read.
    static void ApplyTitleBarTheme(platform::WindowHandle window);

    // Window origin and size in physical pixels for a monitor DPI, each
    // product truncated toward zero.
    struct Placement {
        int x;
        int y;
        int width;
        int height;
    };
    static Placement ScaledPlacement(Point origin, Size size, unsigned dpi);

protected:
    virtual platform::LResult HandleMessage(platform::WindowHandle window, unsigned message, platform::WParam wparam,
                                            platform::LParam lparam);
    virtual bool OnCreated();
    virtual void OnDestroying();

private:
    bool m_exitOnClose = false;
    platform::WindowHandle m_windowHandle = nullptr;
    platform::WindowHandle m_contentHandle = nullptr;
};

} // namespace host
