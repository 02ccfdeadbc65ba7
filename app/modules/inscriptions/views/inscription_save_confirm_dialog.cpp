#include "app/modules/inscriptions/views/inscription_save_confirm_dialog.h"

#include "app/widgets/window_overlay.h"

namespace app {

InscriptionSaveConfirmDialog::InscriptionSaveConfirmDialog(const QColor &, std::optional<double>, const Students &,
                                                           WindowOverlay *overlay)
    : QFrame(overlay)
    , m_overlay(overlay)
{
}

bool InscriptionSaveConfirmDialog::isFamilyMode(const Students &) { return false; }

InscriptionSaveConfirmDialog *InscriptionSaveConfirmDialog::open(const QColor &, std::optional<double>,
                                                                 const Students &, std::function<void(bool)> done,
                                                                 QWidget *)
{
    if (done)
        done(false);
    return nullptr;
}

QCoro::Task<bool> showInscriptionSaveConfirmDialog(QColor, std::optional<double>,
                                                   InscriptionSaveConfirmDialog::Students, QWidget *)
{
    co_return false;
}

} // namespace app
