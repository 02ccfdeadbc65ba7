#pragma once

#include "app/core/navigation/router.h"

namespace app {

// The establishments route: the establishment service (made when start-up
// has not registered it), the screen's controller, made at its first lookup
// and dropped with the route, and the menu's reload of the screen.
class SchoolsBinding : public Binding {
public:
    void dependencies() override;
    // The service alone, for the screen built without its binding.
    static void ensureService();
};

} // namespace app
