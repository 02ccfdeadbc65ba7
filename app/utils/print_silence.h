#pragma once

#include <functional>

namespace app {

// The released program writes no log: diagnostic output is discarded from
// the start. A build without NDEBUG keeps it, for the developer.
void configureProductionConsoleSilence();

// Runs `body` with diagnostic output discarded (the same silencing, applied
// around a body that may be run again, as after "Redémarrer").
void runWithSilencedPrints(const std::function<void()> &body);

bool printsSilenced();

} // namespace app
