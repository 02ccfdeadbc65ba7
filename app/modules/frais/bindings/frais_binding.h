#pragma once

#include "app/core/navigation/router.h"

namespace app {

// "/frais-scolarites": the three fee services (registered for good when
// missing) and, dropped with the route, the screen's controller and the
// three tabs' controllers, each made at its first lookup.
class FraisBinding : public Binding
{
public:
    void dependencies() override;
};

} // namespace app
