#pragma once

#include <functional>

namespace app {

// What the configuration screen hands to features it does not depend on:
// the assistant takes the saved on/off flag (none set: no assistant in this
// build).
class ConfigAppHooks {
public:
    static std::function<void(bool enabled)> &assistantEnabled();
};

} // namespace app
