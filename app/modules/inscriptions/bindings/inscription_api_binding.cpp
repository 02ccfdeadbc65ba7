/*
 * Prepares what the enrolment routes need before a page opens. dependencies() first makes sure the
 * two API services exist, then registers the dialogs, the loading indicator and the re-enrolment
 * opener. The controller comes last, as a factory, so none is constructed here.
 */
#include "app/modules/inscriptions/bindings/inscription_api_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/modules/inscriptions/controllers/inscription_reinscription_opener.h"
#include "app/modules/inscriptions/views/inscription_drafts_dialog.h"
#include "app/modules/inscriptions/views/inscription_loading_indicator.h"
#include "app/modules/inscriptions/views/inscription_matricule_dialog.h"
#include "app/services/comptes_journaliers/compte_journalier_api_service.h"
#include "app/services/inscriptions/inscription_api_service.h"

#include <memory>

namespace app {

void InscriptionApiBinding::dependencies()
{
    InscriptionApiService::ensureRegistered();
    CompteJournalierApiService::ensureRegistered();
    InscriptionDraftsDialog::registerDialog();
    InscriptionMatriculeDialog::registerDialog();
    InscriptionLoadingIndicator::install();
    InscriptionReinscriptionOpener::ensureRegistered();
    auto &registry = ServiceRegistry::instance();
    // An existing registration is left as it is, so running the binding twice does not replace a
    // controller factory already in place.
    if (!registry.isRegistered<InscriptionApiController>())
        registry.lazyPut<InscriptionApiController>([]() { return std::make_unique<InscriptionApiController>(); },
                                                   RegistryOptions{false, {}});
}

} // namespace app
