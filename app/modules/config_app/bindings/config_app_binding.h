#pragma once

#include "app/core/navigation/router.h"

namespace app {

class ConfigAppController;

// "/config-app": the settings service (made when start-up did not) and the
// screen's controller under the tag "config_app", made at once so that its
// loads start; the menu's reload of the screen on display.
class ConfigAppBinding : public Binding {
public:
    void dependencies() override;
    // The tagged controller, registered (with the service) when missing.
    static ConfigAppController *ensureController();
};

} // namespace app
