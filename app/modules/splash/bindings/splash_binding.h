#pragma once

#include "app/core/navigation/router.h"

namespace app {

// Registers the splash controller lazily; it goes with the route.
class SplashBinding : public Binding {
public:
    void dependencies() override;
};

} // namespace app
