/*
 * Keeps one process-wide table of reload functions by route; setting a route again replaces its
 * function.
 */
#include "app/shell/layouts/screen_refresh_hooks.h"

namespace app {

QHash<QString, ScreenRefreshHooks::Hook> &ScreenRefreshHooks::hooks()
{
    static QHash<QString, Hook> table;
    return table;
}

void ScreenRefreshHooks::set(const QString &route, Hook hook)
{
    hooks().insert(route, std::move(hook));
}

void ScreenRefreshHooks::remove(const QString &route)
{
    hooks().remove(route);
}

bool ScreenRefreshHooks::has(const QString &route)
{
    return hooks().contains(route);
}

bool ScreenRefreshHooks::refresh(const QString &route)
{
    const auto it = hooks().constFind(route);
    // An empty function counts as no hook, since calling it would throw. Otherwise the hook's own
    // answer is passed on.
    if (it == hooks().constEnd() || !*it)
        return false;
    // A copy: the hook may replace itself.
    const Hook hook = *it;
    return hook();
}

} // namespace app
