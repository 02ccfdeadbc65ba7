#pragma once

#include "app/core/navigation/router.h"

namespace app {

// The second-factor controller, made at its first lookup; it goes with the route.
class TwoFaBinding : public Binding {
public:
    void dependencies() override;
};

} // namespace app
