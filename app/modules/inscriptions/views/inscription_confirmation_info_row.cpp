#include "app/modules/inscriptions/views/inscription_confirmation_info_row.h"

namespace app {

InscriptionConfirmationInfoRow::InscriptionConfirmationInfoRow(const QString &, const QString &, const QString &value,
                                                               QWidget *parent)
    : QWidget(parent)
    , m_shown(!value.trimmed().isEmpty())
{
}

} // namespace app
