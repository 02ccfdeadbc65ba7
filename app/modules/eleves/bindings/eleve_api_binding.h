#pragma once

#include "app/core/navigation/router.h"

namespace app {

// "/eleves" and "/eleve-detail": the students service (registered for good
// when start-up did not) and the list's controller, made at its first
// lookup and dropped with the route; the menu's reload of the list on
// display finds it here, and the list's dialogs are made available.
class EleveApiBinding : public Binding
{
public:
    void dependencies() override;
};

} // namespace app
