#include "app/modules/inscriptions/views/inscription_confirmation_family_total.h"

namespace app {

InscriptionConfirmationFamilyTotal::InscriptionConfirmationFamilyTotal(const Inputs &, QWidget *parent)
    : QFrame(parent)
{
}

QString InscriptionConfirmationFamilyTotal::discountValue(double) { return {}; }
void InscriptionConfirmationFamilyTotal::line(const QString &, double, bool) {}

} // namespace app
