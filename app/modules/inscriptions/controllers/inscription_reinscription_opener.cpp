/*
 * Works in two steps: prepare picks and fills a controller, then open shows the form dialog on
 * that same controller, remembered in m_controller. A controller made here lives until the dialog
 * answers or the opener is destroyed. prepare reports a lost controller by throwing, open by
 * returning false.
 */
#include "app/modules/inscriptions/controllers/inscription_reinscription_opener.h"

#include "app/core/service_registry.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/modules/inscriptions/controllers/inscription_form_opener.h"
#include "app/services/inscriptions/inscription_api_service.h"

#include <stdexcept>

namespace app {

InscriptionReinscriptionOpener::InscriptionReinscriptionOpener(AppDatabase *database)
    : m_database(database)
{
}

InscriptionReinscriptionOpener::~InscriptionReinscriptionOpener()
{
    releaseOwn();
}

// The registry is asked on each call and wins over an own controller; without a registered one,
// repeated calls reuse m_own.
InscriptionApiController *InscriptionReinscriptionOpener::controllerForForm()
{
    if (auto *registered = ServiceRegistry::instance().findOrNull<InscriptionApiController>())
        return registered;
    if (!m_own) {
        InscriptionApiService::ensureRegistered();
        m_own = std::make_unique<InscriptionApiController>(m_database);
        m_own->onInit();
    }
    return m_own.get();
}

// Deletion is deferred, so m_controller can stay non-null for a while after this; that is why open
// also tests closed().
void InscriptionReinscriptionOpener::releaseOwn()
{
    if (!m_own)
        return;
    m_own->onClose();
    m_own->close();
    // Tasks of the closed controller may still be on their way.
    m_own.release()->deleteLater();
}

QCoro::Task<void> InscriptionReinscriptionOpener::prepare(QVariantMap eleve)
{
    InscriptionApiController *controller = controllerForForm();
    m_controller = controller;
    QPointer<InscriptionApiController> alive(controller);
    if (controller->classes().isEmpty() && controller->groupes().isEmpty()) {
        co_await controller->loadFormData();
        // Throws instead of returning, so the caller cannot mistake a lost form for a prepared
        // one.
        if (!alive)
            throw std::runtime_error("formulaire d'inscription fermé");
    }
    co_await controller->initializeForReinscription(std::move(eleve));
    if (!alive)
        throw std::runtime_error("formulaire d'inscription fermé");
}

QCoro::Task<bool> InscriptionReinscriptionOpener::open()
{
    QPointer<InscriptionApiController> controller = m_controller;
    if (!controller || controller->closed())
        co_return false;
    const QVariant answer =
        co_await controller->ui().openDialog(InscriptionApiController::kFormDialog,
                                             InscriptionFormOpener::formArguments(controller));
    const bool saved = answer.toBool();
    // A registered controller never matches m_own and is left running; only the own one is closed.
    if (controller && controller.data() == m_own.get())
        releaseOwn();
    co_return saved;
}

void InscriptionReinscriptionOpener::ensureRegistered()
{
    // The lookup uses the base type, so an opener of another class registered under it is kept
    // too.
    auto &registry = ServiceRegistry::instance();
    if (!registry.isRegistered<ReinscriptionFormOpener>())
        registry.put<ReinscriptionFormOpener>(std::make_unique<InscriptionReinscriptionOpener>());
}

} // namespace app
