/*
 * Gives the service registry a factory for the onboarding controller; the call itself passes only
 * the recipe and builds no controller.
 */
#include "app/modules/onboarding/bindings/onboarding_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/onboarding/controllers/onboarding_controller.h"

namespace app {

void OnboardingBinding::dependencies()
{
    ServiceRegistry::instance().lazyPut<OnboardingController>(
        []() { return std::make_unique<OnboardingController>(); }, RegistryOptions{false, {}});
}

} // namespace app
