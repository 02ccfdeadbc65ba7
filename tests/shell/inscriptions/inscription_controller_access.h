/*
 * Forwards test calls to members of the enrolment controller that the tests could not reach
 * otherwise. The struct has only static functions and keeps no state, so each effect lands on the
 * controller passed in and lasts as long as that object. It adds no checks of its own: a step runs
 * with whatever services and fields the controller holds at that moment, so a test sets these up
 * first.
 */
#pragma once

// The enrolment controller's private steps, for the tests of the
// enrolment module (one definition shared by every test file).
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"

namespace app {

struct InscriptionApiControllerTestAccess
{
    static void setupListeners(InscriptionApiController &c) { c.setupListeners(); }
    // Both pointers are written on each call, so leaving out `eleves` sets the students service to
    // null instead of keeping the earlier one.
    static void setServices(InscriptionApiController &c, InscriptionApiService *inscriptions,
                            EleveApiService *eleves = nullptr)
    {
        c.m_inscriptionApiService = inscriptions;
        c.m_eleveApiService = eleves;
    }
    static std::optional<QString> lastParentSearchKey(const InscriptionApiController &c)
    {
        return c.m_lastParentSearchKey;
    }
    static bool phoneSearchPending(const InscriptionApiController &c) { return c.m_phoneSearchTimer.isActive(); }
    // Nothing started is still on its way: no pause running before a
    // request, no load, no computation, no save.
    static bool idle(const InscriptionApiController &c)
    {
        // A running timer counts as work even when each flag reads false. A new timer or flag in
        // the controller has to be added here too, or tests that wait for idle go on too early.
        return !c.m_phoneSearchTimer.isActive() && !c.m_searchDebounceTimer.isActive()
               && !c.m_remiseDebounceTimer.isActive() && !c.isLoading() && !c.isLoadingMore()
               && !c.isLoadingFormData() && !c.isSearchingParent() && !c.isLoadingGrades()
               && !c.isCalculatingFrais() && !c.isLoadingComptes() && !c.isSaving() && !c.isLoadingDrafts()
               && !c.isSavingDraft();
    }
    static void applyPendingEditCompteJournalier(InscriptionApiController &c) { c.applyPendingEditCompteJournalier(); }
    static void syncFraisFournitureCatalog(InscriptionApiController &c, bool enabled,
                                           const std::optional<QList<FraisFournitureOption>> &options)
    {
        c.syncFraisFournitureCatalog(enabled, options);
    }
    static int getClassLevel(const QString &name) { return InscriptionApiController::getClassLevel(name); }
    static std::optional<QVariantMap> findNextClass(const InscriptionApiController &c, int level,
                                                    const QString &cycle)
    {
        return c.findNextClass(level, cycle);
    }
    static void withParentPhoneListenerSuppressed(InscriptionApiController &c, const std::function<void()> &action)
    {
        c.withParentPhoneListenerSuppressed(action);
    }
};

} // namespace app
