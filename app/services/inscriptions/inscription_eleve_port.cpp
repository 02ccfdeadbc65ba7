/*
 * Forwards the students screens' calls to the enrolment service and their re-enrolment calls to a
 * form opener looked up in the service registry. The lookup is repeated on each call, so an opener
 * registered after this port was built is still found. The form has to be prepared before it is
 * opened.
 */
#include "app/services/inscriptions/inscription_eleve_port.h"

#include "app/core/service_registry.h"
#include "app/services/inscriptions/inscription_api_service.h"

#include <stdexcept>

namespace app {

namespace {

ReinscriptionFormOpener *reinscriptionOpener()
{
    return ServiceRegistry::instance().findOrNull<ReinscriptionFormOpener>();
}

} // namespace

ReinscriptionFormOpener::~ReinscriptionFormOpener() = default;

// Only a reference is kept, so the service must outlive the port.
InscriptionElevePort::InscriptionElevePort(InscriptionApiService &service)
    : m_service(service)
{
}

QCoro::Task<QVariantMap> InscriptionElevePort::searchParentElevesByPhone(QString telephone)
{
    co_return co_await m_service.searchParentElevesByPhone(telephone);
}

QCoro::Task<QVariantMap> InscriptionElevePort::downloadCarteScolaire(qint64 inscriptionId)
{
    co_return co_await m_service.downloadCarteScolaire(inscriptionId);
}

QCoro::Task<QVariantMap> InscriptionElevePort::downloadCarteRetrait(qint64 inscriptionId)
{
    co_return co_await m_service.downloadCarteRetrait(inscriptionId);
}

QCoro::Task<QVariantMap> InscriptionElevePort::downloadCartesScolairesPlanchePdf(QList<qint64> eleveIds)
{
    co_return co_await m_service.downloadCartesScolairesPlanchePdf(eleveIds);
}

bool InscriptionElevePort::reinscriptionAvailable() const
{
    return reinscriptionOpener() != nullptr;
}

QCoro::Task<void> InscriptionElevePort::prepareReinscription(QVariantMap eleve)
{
    ReinscriptionFormOpener *opener = reinscriptionOpener();
    // The exception is stored in the task and reaches the caller when it awaits the result.
    if (!opener)
        throw std::runtime_error("formulaire de réinscription indisponible");
    co_await opener->prepare(std::move(eleve));
}

// False covers both a missing opener and a form closed without saving.
QCoro::Task<bool> InscriptionElevePort::openReinscriptionForm()
{
    ReinscriptionFormOpener *opener = reinscriptionOpener();
    if (!opener)
        co_return false;
    const bool saved = co_await opener->open();
    co_return saved;
}

} // namespace app
