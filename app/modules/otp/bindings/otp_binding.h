#pragma once

#include "app/core/navigation/router.h"

namespace app {

// The phone-code controller, made at its first lookup; it goes with the route.
class OtpBinding : public Binding {
public:
    void dependencies() override;
};

} // namespace app
