/*
 * Hosts the engine's view inside the main window. OnCreated builds the controller at the size of
 * the client area, registers the plug-ins, embeds the view and then asks for a frame, whose
 * callback reveals the window. From then until OnDestroying, HandleMessage offers each message to
 * the engine before the base class.
 */
#include "host/host_window.h"

#include "host/plugin_registrant.h"

namespace host {

HostWindow::HostWindow(const engine::EngineProject &project)
    : m_project(project)
{
}

HostWindow::~HostWindow()
{
    m_viewController.reset();
}

bool HostWindow::OnCreated()
{
    if (!Win32Window::OnCreated())
        return false;

    const platform::Rect frame = ClientArea();
    m_viewController = std::make_unique<engine::ViewController>(static_cast<int>(frame.right - frame.left),
                                                                static_cast<int>(frame.bottom - frame.top),
                                                                engine::Engine::create(m_project));
    if (!m_viewController->engine() || !m_viewController->view())
        return false;

    RegisterAllPlugins(m_viewController->engine());
    EmbedContent(platform::windowHandleOf(m_viewController->view()));
    // Set before forceRedraw, so that the frame requested there already has the callback waiting
    // for it.
    m_viewController->engine()->setNextFrameCallback(RevealOnFirstFrame{this});
    m_viewController->forceRedraw();
    return true;
}

void HostWindow::OnDestroying()
{
    if (m_viewController)
        m_viewController.reset();
}

platform::LResult HostWindow::HandleMessage(platform::WindowHandle window, unsigned message, platform::WParam wparam,
                                            platform::LParam lparam)
{
    // There is no controller before OnCreated or after OnDestroying; messages at those times go
    // straight to the base class. A result from the engine ends the handling here.
    if (m_viewController) {
        if (const auto result = m_viewController->handleTopLevelWindowProc(window, message, wparam, lparam))
            return *result;
    }
    if (message == platform::kWmFontChange && m_viewController)
        m_viewController->engine()->reloadSystemFonts();
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

} // namespace host
