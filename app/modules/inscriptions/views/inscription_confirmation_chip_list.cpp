#include "app/modules/inscriptions/views/inscription_confirmation_chip_list.h"

namespace app {

InscriptionConfirmationChipList::InscriptionConfirmationChipList(const QString &, const QStringList &items,
                                                                 const QColor &, QWidget *parent)
    : QWidget(parent)
    , m_shown(!items.isEmpty())
{
}

} // namespace app
