#include "app/modules/inscriptions/controllers/inscription_api_controller.h"

namespace app {

void InscriptionApiController::onInit(int) {}
void InscriptionApiController::onClose() {}
QCoro::Task<void> InscriptionApiController::refreshInscriptionPermissions() { co_return; }
bool InscriptionApiController::ensureAfficherInscription() { return m_canAfficherInscription; }
bool InscriptionApiController::ensureCreerInscription() { return m_canCreerInscription; }
bool InscriptionApiController::ensureModifierInscription() { return m_canModifierInscription; }
bool InscriptionApiController::ensureSupprimerInscription() { return m_canSupprimerInscription; }
bool InscriptionApiController::ensureImprimerRecu() { return m_canImprimerRecu; }
QCoro::Task<void> InscriptionApiController::loadFormData(bool) { co_return; }
QCoro::Task<void> InscriptionApiController::loadClassesByCycle(QString, bool) { co_return; }
void InscriptionApiController::filterClassesByCycle() {}
QCoro::Task<void> InscriptionApiController::loadComptesJournaliers(bool) { co_return; }
QString InscriptionApiController::methodePaiementCompteDestination() const { return {}; }
void InscriptionApiController::onCompteDestinationChanged(std::optional<qint64>) {}
std::optional<qint64> InscriptionApiController::moyenPaiementDropdownValue() const { return {}; }
void InscriptionApiController::onApiExterneDestinationChanged(std::optional<qint64>) {}
void InscriptionApiController::onMoyenPaiementDirectChanged(std::optional<QString>) {}
void InscriptionApiController::setStepValidator(int step, StepValidator validator)
{
    if (step >= 0 && step < kStepCount)
        m_stepValidators[step] = std::move(validator);
}
QCoro::Task<void> InscriptionApiController::nextStep() { co_return; }
QCoro::Task<void> InscriptionApiController::previousStep() { co_return; }
QCoro::Task<void> InscriptionApiController::goToStep(qint64) { co_return; }
bool InscriptionApiController::validateCurrentStep() { return true; }
bool InscriptionApiController::validateInscriptionFormStep(qint64) { return true; }
QCoro::Task<void> InscriptionApiController::refreshDataForStep(qint64) { co_return; }
void InscriptionApiController::resetForm() {}
QString InscriptionApiController::djomyPaymentSubjectName() const { return {}; }
double InscriptionApiController::djomyAmountToCollect() const { return 0; }
QVariantMap InscriptionApiController::buildDjomyMetadata() const { return {}; }
void InscriptionApiController::setupListeners() {}
void InscriptionApiController::onCycleChanged() {}
void InscriptionApiController::onClasseChanged() {}
void InscriptionApiController::onForceAsReinscriptionChanged() {}
void InscriptionApiController::showNoPermission() {}
QCoro::Task<void> InscriptionApiController::loadMatriculeMode() { co_return; }
void InscriptionApiController::applyPendingEditCompteJournalier() {}
void InscriptionApiController::onPhoneChanged() {}
QCoro::Task<void> InscriptionApiController::searchParentByPhone(QString) { co_return; }
void InscriptionApiController::forgetParentLookup() {}
void InscriptionApiController::clearParentFieldsExceptPhone() {}
void InscriptionApiController::withParentPhoneListenerSuppressed(const std::function<void()> &action) { action(); }
bool InscriptionApiController::isServiceOnline() const { return false; }

} // namespace app
