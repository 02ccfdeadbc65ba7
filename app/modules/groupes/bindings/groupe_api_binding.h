#pragma once

#include "app/core/navigation/router.h"

namespace app {

// "/groupes": the groups service (registered for good when start-up did not)
// and the screen's controller, made at its first lookup and dropped with
// the route. The menu's reload of the screen on display finds it here.
class GroupeApiBinding : public Binding
{
public:
    void dependencies() override;
};

} // namespace app
