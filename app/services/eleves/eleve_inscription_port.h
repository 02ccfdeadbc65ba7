#pragma once

#include <QCoroTask>
#include <QList>
#include <QVariantMap>

namespace app {

// What the students list asks of the enrolment side: the parent lookup by
// phone, the identity cards and the re-enrolment form. The enrolment
// service implements it and registers it in the service registry under
// this type; until one is registered the list looks parents up in its own
// cache and hides the card and re-enrolment entries.
//
// Every call answers the usual result map (`success`, `message`, `data`,
// `errors`) and never throws for an answer of the back end.
class EleveInscriptionPort
{
public:
    virtual ~EleveInscriptionPort();

    // `data` = {`parent`, `eleves`}: the back end first, the cache when it
    // cannot answer. `telephone` is the normalised number.
    virtual QCoro::Task<QVariantMap> searchParentElevesByPhone(QString telephone) = 0;
    // `data`: the PNG's bytes (QByteArray).
    virtual QCoro::Task<QVariantMap> downloadCarteScolaire(qint64 inscriptionId) = 0;
    virtual QCoro::Task<QVariantMap> downloadCarteRetrait(qint64 inscriptionId) = 0;
    // `data`: the A4 sheet's PDF bytes (QByteArray).
    virtual QCoro::Task<QVariantMap> downloadCartesScolairesPlanchePdf(QList<qint64> eleveIds) = 0;
    // Whether the re-enrolment form below can be opened; the list hides
    // its re-enrolment entries otherwise.
    virtual bool reinscriptionAvailable() const { return true; }
    // Resets the enrolment form and fills it for the re-enrolment of the
    // student described by `eleve` (id, names, parents, contacts,
    // `utilisateur`, `inscription`); throws std::exception on failure.
    virtual QCoro::Task<void> prepareReinscription(QVariantMap eleve) = 0;
    // Opens the prepared form; true when the enrolment was confirmed and
    // saved.
    virtual QCoro::Task<bool> openReinscriptionForm() = 0;
};

} // namespace app
