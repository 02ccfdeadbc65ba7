#pragma once

#include "app/core/navigation/router.h"

namespace app {

// "/inscriptions" and "/inscription-detail": the enrolment service and the
// daily-account service (registered for good when start-up did not) and the
// enrolment controller, made at its first lookup and dropped with the route.
class InscriptionApiBinding : public Binding
{
public:
    void dependencies() override;
};

} // namespace app
