/*
 * Each draft operation answers at once without doing anything: saving, loading and validating
 * report false, the payload and the label come back empty, and no coroutine here awaits anything,
 * so callers can already use the whole set of calls.
 */
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"

namespace app {

// Stubs until the drafts side is built.
QCoro::Task<void> InscriptionApiController::loadInscriptionDrafts() { co_return; }
QCoro::Task<bool> InscriptionApiController::saveInscriptionDraft() { co_return false; }
QCoro::Task<bool> InscriptionApiController::loadInscriptionDraft(qint64) { co_return false; }
QCoro::Task<void> InscriptionApiController::deleteInscriptionDraft(qint64) { co_return; }
QVariantMap InscriptionApiController::buildFormDraftPayload() const { return {}; }
bool InscriptionApiController::validateDraftForSave() { return false; }
QCoro::Task<void> InscriptionApiController::clearEditingDraftAfterFinalize() { co_return; }
QString InscriptionApiController::draftLabelFromForm() const { return {}; }

} // namespace app
