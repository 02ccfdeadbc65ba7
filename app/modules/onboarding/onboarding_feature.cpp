/*
 * Describes the public "/onboarding" route as two factories, one for the binding and one for a
 * view that finds its own controller in the service registry.
 */
#include "app/modules/onboarding/onboarding_feature.h"

#include "app/modules/onboarding/bindings/onboarding_binding.h"
#include "app/modules/onboarding/views/onboarding_view.h"

namespace app {

FeatureModule onboardingFeature()
{
    FeatureModule f;
    f.name = QStringLiteral("onboarding");
    f.routes.push_back({QStringLiteral("/onboarding"), []() -> QWidget * { return new OnboardingView(); },
                        []() { return std::make_unique<OnboardingBinding>(); }, {}, RouteAccess::publicRoute()});
    return f;
}

} // namespace app
