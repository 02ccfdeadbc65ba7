#include "app/shell/layouts/menu_navigator.h"

#include "app/shell/layouts/screen_refresh_hooks.h"
#include "app/core/navigation/router.h"

namespace app {

MenuNavigator::MenuNavigator(Router *router)
    : m_router(router)
{
}

void MenuNavigator::run(const MenuItem &item)
{
    if (item.action == MenuItem::Action::Routine)
        routine(item.route);
    else
        push(item.route);
}

void MenuNavigator::push(const QString &route, const QVariant &arguments)
{
    if (m_router && !route.isEmpty())
        m_router->toNamed(route, arguments);
}

void MenuNavigator::routine(const QString &route)
{
    if (!m_router)
        return;
    const QString current = m_router->currentRoute();
    if (current == route) {
        ScreenRefreshHooks::refresh(route);
        return;
    }
    // From a class detail, "Classes" goes back to the list below it rather
    // than stacking a second list; never past the bottom of the stack.
    if (route == QLatin1String("/classes") && MenuRules::isClasseDetailRoute(current)
        && m_router->stackNames().contains(route)) {
        m_router->until(route);
        return;
    }
    m_router->toNamed(route);
}

} // namespace app
