#include "app/modules/inscriptions/controllers/inscription_api_controller.h"

namespace app {

// Stubs until the receipt print is built.
QCoro::Task<void> InscriptionApiController::printInscriptionReceipt(QVariantMap) { co_return; }
std::optional<QString> InscriptionApiController::displayableRecuRef(const QVariant &) { return std::nullopt; }
double InscriptionApiController::parseReceiptAmount(const QVariant &) { return 0; }

} // namespace app
