#pragma once

#include "app/core/navigation/router.h"

namespace app {

class EnteteRecuController;

// "/entete-recu": the settings service (made when start-up did not) and a
// new designer controller under the tag "entete_recu", its rights and load
// started at once; the controller goes with the route.
class EnteteRecuBinding : public Binding {
public:
    void dependencies() override;
    // The tagged controller, made and started when missing.
    static EnteteRecuController *ensureController();
};

} // namespace app
