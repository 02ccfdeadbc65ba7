#include "app/modules/inscriptions/controllers/inscription_api_controller.h"

namespace app {

// Stubs until the list side is built.
QCoro::Task<void> InscriptionApiController::loadInscriptions(bool, bool) { co_return; }
void InscriptionApiController::searchInscriptions(const QString &) {}
void InscriptionApiController::clearSearch() {}
void InscriptionApiController::filterByCycle(std::optional<QString>) {}
void InscriptionApiController::filterByClasse(std::optional<qint64>) {}
void InscriptionApiController::filterByGroupe(std::optional<qint64>) {}
void InscriptionApiController::setSort(const QString &, const QString &) {}
void InscriptionApiController::nextPage() {}
void InscriptionApiController::previousPage() {}
QCoro::Task<void> InscriptionApiController::loadMoreInscriptions() { co_return; }
void InscriptionApiController::toggleViewMode() { setIsTableView(!m_isTableView); }
QCoro::Task<void> InscriptionApiController::refreshInscriptions() { co_return; }
QCoro::Task<void> InscriptionApiController::refreshOnScreenEnter() { co_return; }
QCoro::Task<bool> InscriptionApiController::deleteInscription(qint64) { co_return false; }
QCoro::Task<void> InscriptionApiController::promptEditMatricule(QVariantMap) { co_return; }
QCoro::Task<QVariantMap> InscriptionApiController::updateEleveMatricule(qint64, QVariant, QString) { co_return QVariantMap(); }
void InscriptionApiController::filterInscriptions() {}
std::optional<qint64> InscriptionApiController::resolvedParentIdForList() const { return std::nullopt; }
void InscriptionApiController::appendInscriptionsWithoutDuplicates(const QList<QVariantMap> &) {}
std::optional<QString> InscriptionApiController::inscriptionRowId(const QVariantMap &) { return std::nullopt; }

} // namespace app
