/*
 * Builds a framed container with a vertical layout and a style sheet made from theme names. The
 * sheet is set again when the tint changes or when the theme source calls back, while margins and
 * spacing are read once, at construction.
 */
#include "app/widgets/app_card.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"

#include <QVBoxLayout>

namespace app {

AppCard::AppCard(QWidget *parent)
    : QFrame(parent)
    , m_layout(new QVBoxLayout(this))
{
    // The selector in applyStyle matches this value; change both together.
    setProperty("uiRole", QStringLiteral("card"));
    setAttribute(Qt::WA_StyledBackground);
    const auto &space = ThemeTokens::current().spacing;
    m_layout->setContentsMargins(space.lg, space.lg, space.lg, space.lg);
    m_layout->setSpacing(space.md);
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

void AppCard::setTinted(bool tinted)
{
    if (m_tinted == tinted)
        return;
    m_tinted = tinted;
    applyStyle();
}

void AppCard::applyStyle()
{
    const QString background = m_tinted ? QStringLiteral("{primaryContainer}") : QStringLiteral("{card}");
    // Selecting by role keeps the border off child frames that do not carry it.
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("QFrame[uiRole=\"card\"]"),
                  QStringLiteral("background:%1;border:1px solid {border};border-radius:{radius.lg};").arg(background))
            .build());
}

} // namespace app
