#include "app/modules/inscriptions/views/inscription_echeance_amount_field.h"

namespace app {

InscriptionEcheanceAmountField::InscriptionEcheanceAmountField(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
}

void InscriptionEcheanceAmountField::setInputs(Inputs inputs) { m_inputs = std::move(inputs); }
QString InscriptionEcheanceAmountField::format(double) { return {}; }
QString InscriptionEcheanceAmountField::maxCaption(double) { return {}; }
std::optional<double> InscriptionEcheanceAmountField::parseForOwner(const QString &, double) { return std::nullopt; }
void InscriptionEcheanceAmountField::scheduleTextSync(const QString &, bool) {}

} // namespace app
