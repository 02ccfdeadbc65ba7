#pragma once

#include "app/core/navigation/router.h"

namespace app {

// The account routes share one AuthController for the whole run: the first
// opening registers it as permanent, later ones find it.
class AuthBinding : public Binding {
public:
    void dependencies() override;
};

} // namespace app
