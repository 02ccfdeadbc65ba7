#pragma once

#include "app/modules/djomy/controllers/djomy_accounts.h"

namespace app {

// The payment screen's account calls on the external accounts service (made
// and registered for good when missing).
class DjomyAccountCalls {
public:
    static DjomyAccounts fromService();
};

} // namespace app
