#include "app/modules/inscriptions/views/inscription_confirmation_hero.h"

#include <QLabel>

namespace app {

InscriptionConfirmationHero::InscriptionConfirmationHero(const QColor &, const std::optional<QString> &, QWidget *parent)
    : QFrame(parent)
    , m_title(new QLabel(this))
    , m_subtitle(new QLabel(this))
{
}

} // namespace app
