/*
 * Keeps the hook in a function-local static, created on first use.
 */
#include "app/modules/config_app/config_app_hooks.h"

namespace app {

std::function<void(bool enabled)> &ConfigAppHooks::assistantEnabled()
{
    static std::function<void(bool enabled)> hook;
    return hook;
}

} // namespace app
