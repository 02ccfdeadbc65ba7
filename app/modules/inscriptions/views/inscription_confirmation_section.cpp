#include "app/modules/inscriptions/views/inscription_confirmation_section.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

InscriptionConfirmationSection::InscriptionConfirmationSection(const QString &title, const QString &, const QColor &,
                                                               const QList<QWidget *> &children, QWidget *trailing,
                                                               QWidget *parent)
    : QFrame(parent)
    , m_title(new QLabel(title, this))
    , m_body(new QVBoxLayout(this))
{
    for (QWidget *child : children)
        m_body->addWidget(child);
    if (trailing)
        trailing->setParent(this);
}

} // namespace app
