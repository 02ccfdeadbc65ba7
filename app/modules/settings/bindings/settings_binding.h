#pragma once

#include "app/core/navigation/router.h"

namespace app {

// The settings controller, made at the page's first lookup; one per visit.
class SettingsBinding : public Binding {
public:
    void dependencies() override;
};

} // namespace app
