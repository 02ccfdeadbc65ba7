#pragma once

#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/services/inscriptions/inscription_eleve_port.h"

#include <QPointer>

#include <memory>

namespace app {

class AppDatabase;

// The re-enrolment form as the students pages open it: the enrolment
// controller of the enrolment route when one is registered, else one of
// its own for the time of the form; the form data is loaded when missing,
// the form filled for the student, then the form dialog opened.
class InscriptionReinscriptionOpener : public ReinscriptionFormOpener
{
public:
    // `database`: the drafts' database of a controller made here (none:
    // the shared one).
    explicit InscriptionReinscriptionOpener(AppDatabase *database = nullptr);
    ~InscriptionReinscriptionOpener() override;

    QCoro::Task<void> prepare(QVariantMap eleve) override;
    QCoro::Task<bool> open() override;

    // The controller the last `prepare` filled (tests).
    InscriptionApiController *controller() const { return m_controller; }

    // Registers one in the service registry unless one is.
    static void ensureRegistered();

private:
    InscriptionApiController *controllerForForm();
    void releaseOwn();

    AppDatabase *m_database = nullptr;
    QPointer<InscriptionApiController> m_controller;
    std::unique_ptr<InscriptionApiController> m_own;
};

} // namespace app
