#include "app/modules/inscriptions/views/inscription_fees_step.h"

namespace app {

InscriptionFeesStep::InscriptionFeesStep(InscriptionApiController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("inscription_fees_step"));
}

void InscriptionFeesStep::refresh() {}

} // namespace app
