/*
 * Wires the student screens when their route opens: service first, then a lazily built controller,
 * the dialogs and the hook that reloads the list on display.
 */
#include "app/modules/eleves/bindings/eleve_api_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/eleves/controllers/eleve_api_controller.h"
#include "app/modules/eleves/dialogs/eleve_edit_dossier_modal.h"
#include "app/modules/eleves/dialogs/eleve_matricule_dialog.h"
#include "app/modules/eleves/dialogs/eleves_import_preview_dialog.h"
#include "app/services/eleves/eleve_api_service.h"
#include "app/shell/layouts/screen_refresh_hooks.h"

#include <memory>

namespace app {

void EleveApiBinding::dependencies()
{
    EleveApiService::ensureRegistered();
    auto &registry = ServiceRegistry::instance();
    if (!registry.isRegistered<EleveApiController>())
        registry.lazyPut<EleveApiController>([]() { return std::make_unique<EleveApiController>(); },
                                             RegistryOptions{false, {}});
    ElevesImportPreviewDialog::registerDialog();
    EleveMatriculeDialog::registerDialog();
    EleveEditDossierModal::registerDialog();
    // The hook looks the controller up at call time, so it holds no pointer to a dropped one. It
    // answers false when none is found, and true as soon as the reload has started, without
    // waiting for it.
    ScreenRefreshHooks::set(EleveApiController::kRoute, []() {
        auto *controller = ServiceRegistry::instance().findOrNull<EleveApiController>();
        if (!controller)
            return false;
        controller->refreshOnScreenEnter();
        return true;
    });
}

} // namespace app
