#pragma once

#include "app/core/navigation/router.h"

namespace app {

// "/comptes-journalier": the accounts and account types services (registered
// for good when missing) and the screen's controller, dropped with the route.
class CompteJournalierBinding : public Binding
{
public:
    void dependencies() override;
};

} // namespace app
