#pragma once

#include "host/win32_window.h"

#include "engine/engine_project.h"
#include "engine/view_controller.h"

#include <memory>

namespace host {

// The main window: owns the engine's view controller, registers the
// plug-ins, embeds the engine's view, forwards window messages to the engine
// and shows itself once the engine has drawn its first frame.
class HostWindow : public Win32Window {
public:
    explicit HostWindow(const engine::EngineProject &project);
    ~HostWindow() override;

    engine::ViewController *viewController() const { return m_viewController.get(); }
    const engine::EngineProject &project() const { return m_project; }

protected:
    platform::LResult HandleMessage(platform::WindowHandle window, unsigned message, platform::WParam wparam,
                                    platform::LParam lparam) override;
    bool OnCreated() override;
    void OnDestroying() override;

private:
    // The next-frame callback: reveals the window.
    struct RevealOnFirstFrame {
        HostWindow *window;
        void operator()() const { window->Reveal(); }
    };

    engine::EngineProject m_project;
    std::unique_ptr<engine::ViewController> m_viewController;
};

} // namespace host
