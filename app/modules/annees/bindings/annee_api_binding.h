#pragma once

#include "app/core/navigation/router.h"

namespace app {

// The academic years route: the year service (made and started when start-up
// has not registered it) and the screen's controller, made at its first
// lookup and dropped with the route.
class AnneeApiBinding : public Binding {
public:
    void dependencies() override;
};

} // namespace app
