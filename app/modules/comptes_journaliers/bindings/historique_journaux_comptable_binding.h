#pragma once

#include "app/core/navigation/router.h"

namespace app {

// "/historiques-journaux-comptables": the journal and accounts services
// (registered when missing) and the screen's controller, which takes the
// account the route names, dropped with the route.
class HistoriqueJournauxComptableBinding : public Binding
{
public:
    void dependencies() override;
};

} // namespace app
