#pragma once

#include "app/core/navigation/router.h"

namespace app {

// "/parametres-paiement": the payment parameters service (registered for
// good when missing) and the screen's controller, dropped with the route.
class ParametresPaiementBinding : public Binding
{
public:
    void dependencies() override;
};

} // namespace app
