#include "host/host_main.h"

#include "host/host_window.h"
#include "host/platform/process.h"
#include "host/platform/window_system.h"
#include "host/utils.h"

#include "engine/engine_project.h"

namespace host {

int RunHost()
{
    // A start from a terminal writes there; under a debugger the program gets
    // a console of its own; a start from the desktop has none.
    if (!platform::attachParentConsole() && platform::isDebuggerPresent())
        OpenDebugConsole();

    platform::initializeCom();

    engine::EngineProject project(QStringLiteral("data"));
    project.setEntrypointArguments(ReadCommandLineUtf8());

    int status = 1;
    {
        HostWindow window(project);
        if (window.Open(u"Tavelo", Win32Window::Point{10, 10}, Win32Window::Size{1280, 720})) {
            window.SetExitOnClose(true);
            platform::windowSystem().runMessageLoop();
            platform::uninitializeCom();
            status = 0;
        }
    }
    return status;
}

} // namespace host
