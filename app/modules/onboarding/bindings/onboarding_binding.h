#pragma once

#include "app/core/navigation/router.h"

namespace app {

// The onboarding controller, made when the screen first asks; it goes with the route.
class OnboardingBinding : public Binding {
public:
    void dependencies() override;
};

} // namespace app
