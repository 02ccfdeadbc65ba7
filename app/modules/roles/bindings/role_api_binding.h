#pragma once

#include "app/core/navigation/router.h"

namespace app {

// "/roles": the roles and establishments services (registered for good
// when missing) and the list controller, made at the screen's first lookup
// and dropped with the route. The menu's reload of the screen on display
// finds it here.
class RoleApiBinding : public Binding
{
public:
    void dependencies() override;
};

} // namespace app
