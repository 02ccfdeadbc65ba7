/*
 * Shows a key figure as a card of labels, with a trend line that appears on demand and an optional
 * icon box. The constructor builds the widgets once, and setValue() and setTrend() then change
 * only their content. applyStyle() rebuilds the whole style sheet from the current theme tokens;
 * the theme subscription runs it, and so does setTrend(), because the trend's colour is part of
 * that sheet. Its selectors match the object names given in the constructor, so the two must
 * change together.
 */
#include "app/widgets/kpi_tile.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

// m_trendRow must stay declared before the trend icon and text: members are initialised in
// declaration order, and both take it as their parent.
KpiTile::KpiTile(const QString &caption, const QString &value, const QString &iconName, QWidget *parent)
    : QWidget(parent)
    , m_caption(new QLabel(caption, this))
    , m_value(new QLabel(value, this))
    , m_trendRow(new QWidget(this))
    , m_trendIcon(new QLabel(m_trendRow))
    , m_trendText(new QLabel(m_trendRow))
{
    setObjectName(QStringLiteral("kpi_tile"));
    // Without this attribute a QWidget subclass does not paint the background and border of its
    // style sheet.
    setAttribute(Qt::WA_StyledBackground);
    setMinimumHeight(96);
    m_caption->setObjectName(QStringLiteral("kpi_caption"));
    m_value->setObjectName(QStringLiteral("kpi_value"));
    m_trendText->setObjectName(QStringLiteral("kpi_trend"));
    m_caption->setWordWrap(true);

    const auto &space = ThemeTokens::current().spacing;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space.lg, space.lg, space.lg, space.lg);
    row->setSpacing(space.md);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(space.xs);
    texts->addWidget(m_caption);
    texts->addWidget(m_value);
    auto *trend = new QHBoxLayout(m_trendRow);
    trend->setContentsMargins(0, 0, 0, 0);
    trend->setSpacing(space.xs);
    trend->addWidget(m_trendIcon);
    trend->addWidget(m_trendText, 1);
    m_trendIcon->setFixedSize(16, 16);
    // Stays hidden until setTrend() has something to show, so a tile without a trend keeps no
    // empty line.
    m_trendRow->hide();
    texts->addWidget(m_trendRow);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    if (!iconName.isEmpty()) {
        m_iconBox = new QWidget(this);
        m_iconBox->setObjectName(QStringLiteral("kpi_icon"));
        m_iconBox->setAttribute(Qt::WA_StyledBackground);
        m_iconBox->setFixedSize(44, 44);
        auto *inner = new QHBoxLayout(m_iconBox);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(AppIcons::label(iconName, QStringLiteral("primary"), 22, m_iconBox), 0, Qt::AlignCenter);
        row->addWidget(m_iconBox, 0, Qt::AlignTop);
    }
    // Comes after the widgets are built and named, since the callback uses the trend icon and the
    // names.
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

void KpiTile::setValue(const QString &value)
{
    m_value->setText(value);
}

void KpiTile::setTrend(Trend trend, const QString &text)
{
    m_trend = trend;
    m_trendText->setText(text);
    // Either part is enough: Trend::None with a text shows the text alone, and Trend::Up with an
    // empty text shows the arrow alone.
    m_trendRow->setVisible(trend != Trend::None || !text.isEmpty());
    applyStyle();
}

void KpiTile::applyStyle()
{
    const ThemeTokens &t = ThemeTokens::current();
    // The token's name serves twice, in the style sheet and for the icon, which keeps text and
    // arrow in the same colour.
    const QString trendToken = m_trend == Trend::Up ? QStringLiteral("success")
        : m_trend == Trend::Down                    ? QStringLiteral("error")
                                                    : QStringLiteral("textSecondary");
    // In the trend rule arg() puts the name between the braces, so Trend::Up yields
    // "color:{success}" before the builder gets the rule.
    setStyleSheet(StyleSheetBuilder(t)
                      .rule(QStringLiteral("#kpi_tile"),
                            QStringLiteral("background:{card};border:1px solid {border};border-radius:{radius.lg};"))
                      .rule(QStringLiteral("#kpi_caption"),
                            QStringLiteral("color:{textSecondary};font-size:{type.small};font-weight:600;"))
                      .rule(QStringLiteral("#kpi_value"),
                            QStringLiteral("color:{textPrimary};font-size:{type.headline};font-weight:800;"))
                      .rule(QStringLiteral("#kpi_trend"),
                            QStringLiteral("color:{%1};font-size:{type.caption};font-weight:600;").arg(trendToken))
                      .rule(QStringLiteral("#kpi_icon"),
                            QStringLiteral("background:{primaryContainer};border-radius:{radius.md};"))
                      .build());
    const QString icon = m_trend == Trend::Down ? QStringLiteral("trending-down") : QStringLiteral("trending-up");
    m_trendIcon->setVisible(m_trend != Trend::None);
    // The pixmap has its colour drawn in and does not follow the style sheet, so it is made again
    // at each change of trend or theme.
    if (m_trend != Trend::None)
        m_trendIcon->setPixmap(AppIcons::pixmap(icon, t.color(trendToken), 16, devicePixelRatioF()));
}

} // namespace app
