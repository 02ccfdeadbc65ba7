#pragma once

#include "engine/engine_export.h"

#include <QString>

namespace engine {

// Start-up timing marks for the start-up benchmark. When the environment
// names a file in TAVELO_STARTUP_MARKS, the first occurrence of each mark is
// appended to it as "<name> <monotonic nanoseconds>"; otherwise nothing
// happens. The monotonic clock is shared by all processes of the machine, so
// the launching process can subtract its own launch time.
TAVELO_ENGINE_EXPORT void markStartup(const QString &name);

} // namespace engine
