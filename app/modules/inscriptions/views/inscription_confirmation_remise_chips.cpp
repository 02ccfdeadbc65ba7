#include "app/modules/inscriptions/views/inscription_confirmation_remise_chips.h"

namespace app {

InscriptionConfirmationRemiseChips::InscriptionConfirmationRemiseChips(const std::optional<FraisDetail> &,
                                                                       QWidget *parent)
    : QWidget(parent)
{
}

QStringList InscriptionConfirmationRemiseChips::chipTexts(const std::optional<FraisDetail> &) { return {}; }

} // namespace app
