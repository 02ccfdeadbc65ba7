#include "app/modules/inscriptions/views/inscription_remise_annuelle_banner.h"

#include <QLabel>

namespace app {

InscriptionRemiseAnnuelleBanner::InscriptionRemiseAnnuelleBanner(std::optional<qint64>, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
{
}

void InscriptionRemiseAnnuelleBanner::setRemiseAnnuelle(std::optional<qint64>) {}
QString InscriptionRemiseAnnuelleBanner::text(std::optional<qint64>) { return {}; }

} // namespace app
