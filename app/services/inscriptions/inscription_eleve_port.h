#pragma once

#include "app/services/eleves/eleve_inscription_port.h"

namespace app {

class InscriptionApiService;

// The enrolment form as the students pages open it for a re-enrolment.
// The enrolment screens register one in the service registry under this
// type; the form lives above this layer.
class ReinscriptionFormOpener
{
public:
    virtual ~ReinscriptionFormOpener();
    // Fills the form for the student; throws std::exception on failure.
    virtual QCoro::Task<void> prepare(QVariantMap eleve) = 0;
    // Shows the prepared form; true once the enrolment is saved.
    virtual QCoro::Task<bool> open() = 0;
};

// The students screens' side of the enrolment service: the parent lookup,
// the cards and the sheet go to the service; the re-enrolment form to the
// registered `ReinscriptionFormOpener` (none: the entries stay hidden,
// preparing fails with a message and opening confirms nothing).
class InscriptionElevePort : public EleveInscriptionPort
{
public:
    explicit InscriptionElevePort(InscriptionApiService &service);

    QCoro::Task<QVariantMap> searchParentElevesByPhone(QString telephone) override;
    QCoro::Task<QVariantMap> downloadCarteScolaire(qint64 inscriptionId) override;
    QCoro::Task<QVariantMap> downloadCarteRetrait(qint64 inscriptionId) override;
    QCoro::Task<QVariantMap> downloadCartesScolairesPlanchePdf(QList<qint64> eleveIds) override;
    bool reinscriptionAvailable() const override;
    QCoro::Task<void> prepareReinscription(QVariantMap eleve) override;
    QCoro::Task<bool> openReinscriptionForm() override;

private:
    InscriptionApiService &m_service;
};

} // namespace app
