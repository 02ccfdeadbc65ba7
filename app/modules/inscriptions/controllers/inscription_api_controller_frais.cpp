#include "app/modules/inscriptions/controllers/inscription_api_controller.h"

namespace app {

QCoro::Task<void> InscriptionApiController::calculateFrais() { co_return; }
QCoro::Task<void> InscriptionApiController::recalculateFraisAfterProgrammeOrRemiseChange(QString) { co_return; }
double InscriptionApiController::maxAmountForEcheance(const QString &) const { return 0; }
int InscriptionApiController::editingMinPaidTrancheCount() const { return 0; }
QCoro::Task<void> InscriptionApiController::toggleMois(QString) { co_return; }
void InscriptionApiController::clearSelectedMonths() {}
QCoro::Task<void> InscriptionApiController::selectAllMonths() { co_return; }
QCoro::Task<void> InscriptionApiController::toggleTranche(int) { co_return; }
QCoro::Task<void> InscriptionApiController::selectAllTranches() { co_return; }
QCoro::Task<void> InscriptionApiController::setPayerAvance(QString) { co_return; }
QCoro::Task<void> InscriptionApiController::setModalitePaiement(QString) { co_return; }
void InscriptionApiController::updateEcheanceAmount(const QString &, const QString &) {}
QVariantList InscriptionApiController::buildEcheancesMontantsPayload() const { return {}; }
bool InscriptionApiController::validateFeesAvanceSelection() { return true; }
double InscriptionApiController::selectedFraisFournitureMontant() const { return 0; }
void InscriptionApiController::toggleFraisFournitureId(qint64, bool) {}
void InscriptionApiController::selectAllFraisFourniture() {}
void InscriptionApiController::clearFraisFournitureSelection() {}
bool InscriptionApiController::isReinscriptionType() const { return false; }
bool InscriptionApiController::editTypeChanged() const { return false; }
double InscriptionApiController::editInscriptionFeeDelta() const { return 0; }
double InscriptionApiController::editProjectedRestant() const { return 0; }
void InscriptionApiController::onRemiseChanged() {}
void InscriptionApiController::syncDefaultEcheanceAmounts() {}
void InscriptionApiController::syncAvanceFromEcheances() {}
void InscriptionApiController::reapplyPaidEcheancesAfterFrais() {}
QString InscriptionApiController::resolveFormMoisName(const QString &name) const { return name; }
void InscriptionApiController::syncFraisFournitureCatalog(bool, const std::optional<QList<FraisFournitureOption>> &) {}
double InscriptionApiController::catalogueFraisFournitureTotal() const { return 0; }

} // namespace app
