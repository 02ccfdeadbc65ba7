#pragma once

#include "app/core/navigation/router.h"

namespace app {

// "/matieres": the subjects service (registered for good when missing) and
// the screen's controller, made at the screen's first lookup and dropped
// with the route. The menu's reload of the screen on display finds it here.
class MatiereApiBinding : public Binding
{
public:
    void dependencies() override;
};

} // namespace app
