#pragma once

#include "app/core/navigation/router.h"

namespace app {

// The connected-users page's controller, made at the page's first lookup
// and dropped with the route (its timer with it).
class ConnectedUsersBinding : public Binding {
public:
    void dependencies() override;
};

} // namespace app
