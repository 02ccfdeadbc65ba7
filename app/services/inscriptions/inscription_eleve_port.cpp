#include "app/services/inscriptions/inscription_eleve_port.h"

#include "app/services/inscriptions/inscription_api_service.h"

#include <stdexcept>

namespace app {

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

QCoro::Task<void> InscriptionElevePort::prepareReinscription(QVariantMap)
{
    throw std::runtime_error("formulaire de réinscription indisponible");
    co_return;
}

QCoro::Task<bool> InscriptionElevePort::openReinscriptionForm()
{
    co_return false;
}

} // namespace app
