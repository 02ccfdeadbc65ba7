/*
 * Builds a card with a heading row above a body layout that callers fill themselves. Text colours
 * and sizes are applied through a theme callback, while the body spacing is read from the theme
 * once, at construction.
 */
#include "app/widgets/section_card.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

SectionCard::SectionCard(const QString &title, const QString &subtitle, QWidget *parent)
    : AppCard(parent)
    , m_title(new QLabel(title, this))
    , m_subtitle(new QLabel(subtitle, this))
    , m_heading(new QHBoxLayout())
    , m_body(new QVBoxLayout())
{
    m_title->setObjectName(QStringLiteral("section_title"));
    m_subtitle->setObjectName(QStringLiteral("section_subtitle"));
    m_subtitle->setWordWrap(true);
    // Decided once from the constructor's text; a subtitle filled in later has to be made visible
    // by the caller.
    m_subtitle->setVisible(!subtitle.isEmpty());
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // The texts take the spare width, which pushes a trailing widget to the right edge.
    m_heading->addLayout(texts, 1);
    contentLayout()->addLayout(m_heading);
    m_body->setSpacing(ThemeTokens::current().spacing.sm);
    contentLayout()->addLayout(m_body, 1);
    ThemeTokenSource::follow(this, [this]() {
        m_title->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral(
            "color:{textPrimary};font-size:{type.bodyLarge};font-weight:700;background:transparent;border:none;")));
        m_subtitle->setStyleSheet(StyleSheetBuilder::themed(
            QStringLiteral("color:{textSecondary};font-size:{type.small};background:transparent;border:none;")));
    });
}

void SectionCard::setTrailing(QWidget *widget)
{
    // Null is ignored and does not clear the heading. Each further call adds another widget to the
    // right.
    if (!widget)
        return;
    widget->setParent(this);
    m_heading->addWidget(widget, 0, Qt::AlignTop);
}

} // namespace app
