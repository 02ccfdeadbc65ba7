#pragma once

#include "app/core/navigation/router.h"

namespace app {

// The profile controller, made at the screen's first lookup; one per visit.
class ProfileBinding : public Binding {
public:
    void dependencies() override;
};

} // namespace app
