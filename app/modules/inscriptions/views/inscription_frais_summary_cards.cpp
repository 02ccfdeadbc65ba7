#include "app/modules/inscriptions/views/inscription_frais_summary_cards.h"

namespace app {

InscriptionFraisSummaryCards::InscriptionFraisSummaryCards(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
}

InscriptionFraisSummaryCards::Figures InscriptionFraisSummaryCards::figures(const Inputs &) { return {}; }
bool InscriptionFraisSummaryCards::sideBySide(bool, int) { return false; }
void InscriptionFraisSummaryCards::setInputs(Inputs inputs) { m_inputs = std::move(inputs); }
void InscriptionFraisSummaryCards::resizeEvent(QResizeEvent *event) { QWidget::resizeEvent(event); }
void InscriptionFraisSummaryCards::rebuild() {}
void InscriptionFraisSummaryCards::arrange(int) {}

} // namespace app
