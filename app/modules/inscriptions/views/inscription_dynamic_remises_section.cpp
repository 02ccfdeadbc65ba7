#include "app/modules/inscriptions/views/inscription_dynamic_remises_section.h"

namespace app {

InscriptionDynamicRemisesSection::InscriptionDynamicRemisesSection(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
}

void InscriptionDynamicRemisesSection::setInputs(Inputs inputs) { m_inputs = std::move(inputs); }
void InscriptionDynamicRemisesSection::setExpanded(bool expanded) { m_expanded = expanded; }
bool InscriptionDynamicRemisesSection::hasAutomaticRemises(const std::optional<FraisDetail> &) { return false; }
bool InscriptionDynamicRemisesSection::isTypedNonZero(const QString &) { return false; }
double InscriptionDynamicRemisesSection::typedValue(const QString &) { return 0; }
bool InscriptionDynamicRemisesSection::eventFilter(QObject *watched, QEvent *event) { return QWidget::eventFilter(watched, event); }
void InscriptionDynamicRemisesSection::build() {}
void InscriptionDynamicRemisesSection::refresh() {}
void InscriptionDynamicRemisesSection::onEdited(const QString &) {}

} // namespace app
