#pragma once

// The application module exports one C entry that the engine calls once,
// on the UI thread, with the program's arguments as UTF-8 texts.
extern "C" {
typedef void (*TaveloAppEntry)(int argc, const char *const *argv);
}

namespace engine {
inline constexpr const char *kAppEntrySymbol = "tavelo_app_main";
}
