/*
 * Describes the splash feature as one public route; the view and the binding are given as
 * factories, so calling splashFeature builds neither of them.
 */
#include "app/modules/splash/splash_feature.h"

#include "app/modules/splash/bindings/splash_binding.h"
#include "app/modules/splash/views/splash_view.h"

namespace app {

FeatureModule splashFeature()
{
    FeatureModule f;
    f.name = QStringLiteral("splash");
    f.routes.push_back({QStringLiteral("/splash"), []() -> QWidget * { return new SplashView(); },
                        []() { return std::make_unique<SplashBinding>(); }, {}, RouteAccess::publicRoute()});
    return f;
}

} // namespace app
