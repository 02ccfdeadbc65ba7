#include "app/modules/inscriptions/views/inscription_parent_section.h"

namespace app {

InscriptionParentSection::InscriptionParentSection(InscriptionApiController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
}

InscriptionParentSection::PhoneCheck InscriptionParentSection::checkPhone(const QString &, bool) { return {}; }
QString InscriptionParentSection::phoneIdentity(int, const QString &) { return {}; }
bool InscriptionParentSection::validate() { return true; }
void InscriptionParentSection::resizeEvent(QResizeEvent *event) { QWidget::resizeEvent(event); }
void InscriptionParentSection::rebuildPhone() {}
void InscriptionParentSection::onPhoneEdited(const QString &, const QString &) {}
bool InscriptionParentSection::validatePhone(bool) { return true; }
void InscriptionParentSection::showPhoneMessage(const QString &) {}
void InscriptionParentSection::refreshFound() {}
void InscriptionParentSection::arrangeNames() {}

} // namespace app
