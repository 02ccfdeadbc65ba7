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
    // The enrolment dialogs (form, drafts, matricule) and the loading
    // indicator. Start-up calls it too: the students' pages open the
    // re-enrolment form without this binding having run.
    static void registerDialogs();
};

} // namespace app
