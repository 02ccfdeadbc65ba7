#include "app/modules/inscriptions/controllers/inscription_api_controller.h"

namespace app {

// Stubs until the save side is built.
QCoro::Task<bool> InscriptionApiController::saveInscription() { co_return false; }
QCoro::Task<bool> InscriptionApiController::updateInscription() { co_return false; }
QCoro::Task<std::optional<QString>> InscriptionApiController::ensureNumeroRecuForReceipt(bool) { co_return std::nullopt; }
QCoro::Task<std::optional<QString>> InscriptionApiController::ensureMatriculeForReceipt(bool) { co_return std::nullopt; }
bool InscriptionApiController::hasSelectedMoyenPaiement() const { return false; }
bool InscriptionApiController::validateIdentityDataForSave() { return false; }

} // namespace app
