/*
 * Builds the gradient header frame: a rounded icon box on the left, then a title above a subtitle.
 * The two labels are created first, in the initializer list, and placed once the frame has its
 * style, shadow and row layout. Colours derive from one accent and the theme's onPrimary colour,
 * both read at construction, so a later theme change needs a new hero.
 */
#include "app/modules/inscriptions/views/inscription_confirmation_hero.h"

#include "app/core/constants/theme_tokens.h"
#include "app/modules/inscriptions/views/inscription_panel_style.h"
#include "app/translations/app_translations.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

// Without a subtitle the translated review text is used. A given but empty string counts as given
// and leaves the subtitle blank.
InscriptionConfirmationHero::InscriptionConfirmationHero(const QColor &accentColor,
                                                         const std::optional<QString> &subtitle, QWidget *parent)
    : QFrame(parent)
    , m_title(InscriptionPanelStyle::text(t("inscription_form_confirmation_title"), this,
                                          QStringLiteral("confirmation_hero_title")))
    , m_subtitle(InscriptionPanelStyle::text(subtitle ? *subtitle : t("inscription_confirm_review"), this,
                                             QStringLiteral("confirmation_hero_subtitle")))
{
    const QColor accent = InscriptionPanelStyle::accentOr(accentColor);
    const QColor white = ThemeTokens::current().onPrimary;
    setObjectName(QStringLiteral("inscription_confirmation_hero"));
    // The object-name selectors keep the gradient and the icon background on their own frames,
    // while the QLabel rule reaches the labels inside.
    setStyleSheet(QStringLiteral("#inscription_confirmation_hero{border-radius:16px;background:qlineargradient("
                                 "x1:0,y1:0,x2:1,y2:1,stop:0 %1,stop:1 %2);}"
                                 "QLabel{background:transparent;color:%3;}"
                                 "#confirmation_hero_icon{background:%4;border-radius:12px;}")
                      .arg(InscriptionPanelStyle::css(accent), InscriptionPanelStyle::tint(accent, 0.72),
                           InscriptionPanelStyle::css(white), InscriptionPanelStyle::tint(white, 0.2)));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    // The alpha goes on a copy, so the accent itself stays as it was.
    QColor glow = accent;
    glow.setAlphaF(0.3);
    shadow->setColor(glow);
    setGraphicsEffect(shadow);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 16, 18, 16);
    row->setSpacing(14);
    auto *iconBox = new QFrame(this);
    iconBox->setObjectName(QStringLiteral("confirmation_hero_icon"));
    iconBox->setFixedSize(48, 48);
    auto *iconLayout = new QHBoxLayout(iconBox);
    // Margins of 12 on each side of the 48-pixel box leave exactly 24 for the icon.
    iconLayout->setContentsMargins(12, 12, 12, 12);
    iconLayout->addWidget(InscriptionPanelStyle::icon(QStringLiteral("list"), white, 24, iconBox));
    row->addWidget(iconBox);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(4);
    m_title->setStyleSheet(QStringLiteral("font-size:17px;font-weight:700;"));
    m_title->setWordWrap(true);
    texts->addWidget(m_title);
    // A label's own style sheet wins over the one of its frame, so this colour replaces the
    // frame's QLabel colour.
    m_subtitle->setStyleSheet(QStringLiteral("font-size:12px;color:%1;").arg(InscriptionPanelStyle::tint(white, 0.85)));
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
}

} // namespace app
