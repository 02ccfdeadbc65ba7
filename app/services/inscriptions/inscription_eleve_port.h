#pragma once

#include "app/services/eleves/eleve_inscription_port.h"

namespace app {

class InscriptionApiService;

// The students screens' side of the enrolment service: the parent lookup,
// the cards and the sheet go to the service. The re-enrolment form is not
// part of this build: preparing it fails with a message and opening it
// confirms nothing.
class InscriptionElevePort : public EleveInscriptionPort
{
public:
    explicit InscriptionElevePort(InscriptionApiService &service);

    QCoro::Task<QVariantMap> searchParentElevesByPhone(QString telephone) override;
    QCoro::Task<QVariantMap> downloadCarteScolaire(qint64 inscriptionId) override;
    QCoro::Task<QVariantMap> downloadCarteRetrait(qint64 inscriptionId) override;
    QCoro::Task<QVariantMap> downloadCartesScolairesPlanchePdf(QList<qint64> eleveIds) override;
    bool reinscriptionAvailable() const override { return false; }
    QCoro::Task<void> prepareReinscription(QVariantMap eleve) override;
    QCoro::Task<bool> openReinscriptionForm() override;

private:
    InscriptionApiService &m_service;
};

} // namespace app
