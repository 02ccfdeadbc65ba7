/*
 * Draws a gradient bar with a caption and an optional subtitle on the left and a formatted amount
 * on the right. Text and colours are fixed at construction, so a new amount needs a new bar or a
 * direct change of the label. The amount is not tested here: 0 is drawn like any other value.
 */
#include "app/modules/inscriptions/views/inscription_confirmation_pay_now_bar.h"

#include "app/core/constants/theme_tokens.h"
#include "app/modules/inscriptions/views/inscription_amount_formats.h"
#include "app/modules/inscriptions/views/inscription_panel_style.h"
#include "app/translations/app_translations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

// The amount label is created in the initializer list but joins the row last, which puts it at the
// right edge.
InscriptionConfirmationPayNowBar::InscriptionConfirmationPayNowBar(double amount, const QColor &accentColor,
                                                                   const QString &subtitle, QWidget *parent)
    : QFrame(parent)
    , m_amount(InscriptionPanelStyle::text(InscriptionAmountFormats::panelGnf(amount), this,
                                           QStringLiteral("confirmation_pay_now_amount")))
{
    const QColor accent = InscriptionPanelStyle::accentOr(accentColor);
    const QColor white = ThemeTokens::current().onPrimary;
    setObjectName(QStringLiteral("inscription_confirmation_pay_now"));
    // With y1 and y2 both 0 the gradient runs from left to right only.
    setStyleSheet(QStringLiteral("#inscription_confirmation_pay_now{border-radius:12px;background:qlineargradient("
                                 "x1:0,y1:0,x2:1,y2:0,stop:0 %1,stop:1 %2);}QLabel{background:transparent;color:%3;}")
                      .arg(InscriptionPanelStyle::css(accent), InscriptionPanelStyle::tint(accent, 0.85),
                           InscriptionPanelStyle::css(white)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *title = InscriptionPanelStyle::text(t("inscription_confirm_pay_now"), this,
                                              QStringLiteral("confirmation_pay_now_title"));
    title->setStyleSheet(QStringLiteral("font-size:12px;"));
    texts->addWidget(title);
    // An empty subtitle creates no label, so m_subtitle stays null and the caption column takes no
    // extra spacing.
    if (!subtitle.isEmpty()) {
        m_subtitle = InscriptionPanelStyle::text(subtitle, this, QStringLiteral("confirmation_pay_now_subtitle"));
        m_subtitle->setWordWrap(true);
        m_subtitle->setStyleSheet(QStringLiteral("font-size:11px;"));
        texts->addWidget(m_subtitle);
    }
    // The stretch of 1 gives the texts all spare width, and the amount keeps the width it needs.
    row->addLayout(texts, 1);
    m_amount->setStyleSheet(QStringLiteral("font-size:20px;font-weight:800;"));
    row->addWidget(m_amount);
}

} // namespace app
