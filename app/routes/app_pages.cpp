#include "app_pages.h"

#include "route_guards.h"

#include "app/modules/splash/bindings/splash_binding.h"
#include "app/modules/splash/views/splash_view.h"

namespace app {

std::vector<RouteDefinition> AppPages::routes()
{
    static const std::vector<RouteDefinition> table = []() {
        std::vector<RouteDefinition> r;
        r.push_back(RouteDefinition{QStringLiteral("/splash"), []() -> QWidget * { return new SplashView(); },
                                    []() { return std::make_unique<SplashBinding>(); }, {}});

        // A route that is not public needs a signed-in session; that test
        // runs before the route's own guards.
        for (RouteDefinition &route : r) {
            if (!AuthRequiredMiddleware::publicRoutes().contains(route.name))
                route.guards.insert(route.guards.begin(),
                                    []() { return std::make_unique<AuthRequiredMiddleware>(); });
        }
        return r;
    }();
    return table;
}

} // namespace app
