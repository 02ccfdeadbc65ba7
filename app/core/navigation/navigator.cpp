/*
 * Keeps the process-wide navigator pointer, null until one is set and never owned.
 */
#include "app/core/navigation/navigator.h"

namespace app {

namespace {
Navigator *g_navigator = nullptr;
}

Navigator *Navigator::current()
{
    return g_navigator;
}

void Navigator::setCurrent(Navigator *navigator)
{
    g_navigator = navigator;
}

} // namespace app
