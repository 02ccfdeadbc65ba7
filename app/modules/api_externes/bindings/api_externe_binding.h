#pragma once

#include "app/core/navigation/router.h"

namespace app {

// "/api-externes": the external accounts service (registered for good when
// missing), the screen's controller, made at the screen's first lookup and
// dropped with the route, and the menu's reload of the screen in place.
class ApiExterneBinding : public Binding
{
public:
    void dependencies() override;
};

} // namespace app
