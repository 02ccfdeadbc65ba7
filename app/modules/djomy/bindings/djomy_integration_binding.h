#pragma once

#include "app/core/navigation/router.h"

namespace app {

// "/djomy-integration": the provider client and the external accounts
// service (each registered for good when missing) and the screen's
// controller, made at the screen's first lookup and dropped with the route.
class DjomyIntegrationBinding : public Binding
{
public:
    void dependencies() override;
};

} // namespace app
