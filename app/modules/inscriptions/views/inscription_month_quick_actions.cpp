#include "app/modules/inscriptions/views/inscription_month_quick_actions.h"

namespace app {

InscriptionMonthQuickActions::InscriptionMonthQuickActions(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
}

void InscriptionMonthQuickActions::setInputs(Inputs inputs) { m_inputs = std::move(inputs); }
bool InscriptionMonthQuickActions::oneRow(int) { return true; }
void InscriptionMonthQuickActions::resizeEvent(QResizeEvent *event) { QWidget::resizeEvent(event); }
void InscriptionMonthQuickActions::refresh() {}
void InscriptionMonthQuickActions::arrange(int) {}

} // namespace app
