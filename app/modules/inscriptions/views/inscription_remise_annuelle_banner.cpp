/*
 * Builds a tinted band holding an icon and one word-wrapped label, and rewrites only that label
 * when the amount changes. The constructor and the setter take their wording from the same static
 * function, so the text is the same whichever way an amount arrives.
 */
#include "app/modules/inscriptions/views/inscription_remise_annuelle_banner.h"

#include "app/core/constants/inscription_panel_palette.h"
#include "app/modules/inscriptions/views/inscription_amount_formats.h"
#include "app/modules/inscriptions/views/inscription_panel_style.h"
#include "app/translations/app_translations.h"

#include <QHBoxLayout>
#include <QLabel>

namespace app {

InscriptionRemiseAnnuelleBanner::InscriptionRemiseAnnuelleBanner(std::optional<qint64> remiseAnnuelle, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("inscription_remise_annuelle_banner"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("remise_annuelle_band"));
    const QColor ink = InscriptionPanelPalette::infoBandText();
    // The border is the text colour at a quarter strength, so both follow the palette together.
    // The id selector keeps background and border on the band itself, while the QLabel rule
    // reaches every label inside it.
    band->setStyleSheet(QStringLiteral("#remise_annuelle_band{background:%1;border:1px solid %2;border-radius:10px;}"
                                       "QLabel{background:transparent;color:%3;font-size:12px;font-weight:600;}")
                            .arg(InscriptionPanelStyle::css(InscriptionPanelPalette::infoBand()),
                                 InscriptionPanelStyle::tint(ink, 0.25), InscriptionPanelStyle::css(ink)));
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    row->addWidget(InscriptionPanelStyle::icon(QStringLiteral("sparkles"), ink, 16, band));
    m_label = InscriptionPanelStyle::text(text(remiseAnnuelle), band, QStringLiteral("remise_annuelle_text"));
    m_label->setWordWrap(true);
    row->addWidget(m_label, 1);
    outer->addWidget(band);
}

void InscriptionRemiseAnnuelleBanner::setRemiseAnnuelle(std::optional<qint64> remiseAnnuelle)
{
    m_label->setText(text(remiseAnnuelle));
}

QString InscriptionRemiseAnnuelleBanner::text(std::optional<qint64> remiseAnnuelle)
{
    QString out = t("inscription_frais_remise_annuelle_active");
    // No amount, zero or a negative one leaves the bare sentence; 50000 adds a space and the
    // formatted amount in parentheses.
    if (remiseAnnuelle && *remiseAnnuelle >= 1)
        out += QStringLiteral(" (") + InscriptionAmountFormats::panelGnf(double(*remiseAnnuelle)) + QLatin1Char(')');
    return out;
}

} // namespace app
