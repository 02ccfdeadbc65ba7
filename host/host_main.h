#pragma once

namespace host {

// The program: console, COM, engine project, arguments, main window and
// message loop. Returns the exit status: 0 after the window was closed, 1
// when the window or the engine's view could not be created.
int RunHost();

} // namespace host
