#include "app/modules/inscriptions/controllers/inscription_api_controller.h"

namespace app {

// Stubs until the re-enrolment and edit side is built.
QCoro::Task<void> InscriptionApiController::initializeForReinscription(QVariantMap) { co_return; }
QCoro::Task<void> InscriptionApiController::loadEleveGrades(qint64) { co_return; }
QCoro::Task<void> InscriptionApiController::initializeForEdit(QVariantMap) { co_return; }
QCoro::Task<QVariantMap> InscriptionApiController::getInscriptionDetails(QString) { co_return QVariantMap(); }
int InscriptionApiController::getClassLevel(const QString &) { return 0; }
std::optional<QVariantMap> InscriptionApiController::findNextClass(int, const QString &) const { return std::nullopt; }
void InscriptionApiController::applyPaidEcheancesFromScolarite(const QVariantMap &) {}
std::optional<qint64> InscriptionApiController::resolveCompteJournalierIdFromDetails(const QVariantMap &, const QVariantList &) { return std::nullopt; }

} // namespace app
