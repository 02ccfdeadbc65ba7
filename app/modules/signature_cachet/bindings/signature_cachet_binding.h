#pragma once

#include "app/core/navigation/router.h"

namespace app {

// "/signatures-cachets": the signatures service (registered for good when
// missing), the screen's controller (made at once, dropped with the
// route), the menu's refresh hook and the signature pad dialog.
class SignatureCachetBinding : public Binding
{
public:
    void dependencies() override;
};

} // namespace app
