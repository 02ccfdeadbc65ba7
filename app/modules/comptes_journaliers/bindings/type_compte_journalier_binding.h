#pragma once

#include "app/core/navigation/router.h"

namespace app {

// "/types-compte-journalier": the account types service (registered for good
// when missing) and the screen's controller, made at the screen's first
// lookup and dropped with the route.
class TypeCompteJournalierBinding : public Binding
{
public:
    void dependencies() override;
};

} // namespace app
