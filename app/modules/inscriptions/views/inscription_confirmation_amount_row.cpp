#include "app/modules/inscriptions/views/inscription_confirmation_amount_row.h"

#include <QLabel>

namespace app {

InscriptionConfirmationAmountRow::InscriptionConfirmationAmountRow(const QString &, std::optional<double>,
                                                                   std::optional<double>, const QColor &,
                                                                   QWidget *parent)
    : QWidget(parent)
    , m_net(new QLabel(this))
{
}

} // namespace app
