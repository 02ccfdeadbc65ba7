#include "app/modules/inscriptions/views/inscription_confirmation_pay_now_bar.h"

#include <QLabel>

namespace app {

InscriptionConfirmationPayNowBar::InscriptionConfirmationPayNowBar(double, const QColor &, const QString &,
                                                                   QWidget *parent)
    : QFrame(parent)
    , m_amount(new QLabel(this))
{
}

} // namespace app
