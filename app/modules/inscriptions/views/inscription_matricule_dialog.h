#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariant>

namespace app {

// The student-number dialog of an enrolment row: the students' own dialog
// (one required field in capitals, cancel and save), saving through the
// enrolment controller so that every listed row of the student is patched.
class InscriptionMatriculeDialog
{
public:

    // `arguments`: {`eleve_id`, `inscription_id`, `name` (the help line's),
    // `matricule` (the current one), `controller`}. The result map of a
    // save, or none when cancelled.
    // Registered as `InscriptionApiController::kMatriculeDialog`.
    static QCoro::Task<QVariant> open(QVariant arguments);
    static void registerDialog();
};

} // namespace app
