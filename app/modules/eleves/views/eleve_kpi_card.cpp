/*
 * Shows one figure with its icon and label, and optionally its share as a percentage and a thin
 * bar. The constructor builds the child widgets, and setFigure later changes just their texts, bar
 * value and visibility. Appearance is kept apart in applyStyle, which rebuilds the style sheet
 * from the accent, the theme and the dense flag. It runs on a change of density and through the
 * theme subscription.
 */
#include "app/modules/eleves/views/eleve_kpi_card.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/eleves/views/eleve_list_rules.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

EleveKpiCard::EleveKpiCard(const QColor &accent, const QString &icon, const QString &labelKey, const QString &name,
                           QWidget *parent)
    : QFrame(parent)
    , m_accent(accent)
{
    setObjectName(name);
    // The object name differs from card to card, so the style sheet selects the frame by this
    // property instead.
    setProperty("eleveKpi", true);
    const auto &space = ThemeTokens::current().spacing;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space.sm, space.sm, space.sm, space.sm);
    row->setSpacing(space.sm);
    m_iconTile = new QLabel(this);
    m_iconTile->setObjectName(QStringLiteral("eleve_kpi_icon"));
    m_iconTile->setAlignment(Qt::AlignCenter);
    // The icon is drawn here in the accent colour at the screen's pixel ratio; applyStyle changes
    // the tile around it but not the picture.
    m_iconTile->setPixmap(AppIcons::pixmap(icon, accent, 18, devicePixelRatioF()));
    row->addWidget(m_iconTile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_label = new QLabel(AppTranslations::tr(labelKey), this);
    m_label->setObjectName(QStringLiteral("eleve_kpi_label"));
    m_label->setMinimumWidth(0);
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_label);
    auto *valueRow = new QHBoxLayout();
    valueRow->setSpacing(6);
    m_value = new QLabel(QStringLiteral("0"), this);
    m_value->setObjectName(QStringLiteral("eleve_kpi_value"));
    valueRow->addWidget(m_value);
    m_percent = new QLabel(this);
    m_percent->setObjectName(QStringLiteral("eleve_kpi_percent"));
    valueRow->addWidget(m_percent);
    valueRow->addStretch(1);
    texts->addLayout(valueRow);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("eleve_kpi_bar"));
    // A thousand steps let the bar follow the one decimal of the percentage: one step is 0.1%.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(4);
    texts->addWidget(m_bar);
    row->addLayout(texts, 1);
    // Starts at zero with no share, so the percentage and bar are hidden until setFigure receives
    // a ratio.
    setFigure(0, std::nullopt);
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// Without a ratio the percentage and bar are hidden and keep their former contents, which are
// overwritten when a ratio next arrives. A ratio of 0 is still a share: it shows "0.0%" and an
// empty bar.
void EleveKpiCard::setFigure(int value, std::optional<double> ratio)
{
    m_value->setText(QString::number(value));
    m_percent->setVisible(ratio.has_value());
    m_bar->setVisible(ratio.has_value());
    if (ratio) {
        m_percent->setText(EleveListRules::percentText(*ratio));
        // The clamp keeps the value within the bar's range, while the text above uses the ratio as
        // given. So 0.625 sets the bar to 625, and 1.2 fills it to 1000 beside "120.0%".
        m_bar->setValue(static_cast<int>(std::clamp(*ratio, 0.0, 1.0) * 1000));
    }
}

void EleveKpiCard::setDense(bool dense)
{
    // Skips rebuilding the style sheet when nothing changes, so repeated calls with the same
    // density cost little.
    if (dense == m_dense)
        return;
    m_dense = dense;
    applyStyle();
}

void EleveKpiCard::applyStyle()
{
    QColor tint = m_accent;
    // The accent at 12% opacity backs both the icon tile and the unfilled part of the bar.
    tint.setAlphaF(0.12);
    const QString accent = StyleSheetBuilder::css(m_accent);
    const int tile = m_dense ? 30 : 38;
    // The tile's size is set on the widget, while its colour and radius come from the style sheet,
    // so both must be renewed here when the density changes.
    m_iconTile->setFixedSize(tile, tile);
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("QFrame[eleveKpi=\"true\"]"),
                  QStringLiteral("background:{card};border:none;border-radius:{radius.md};"))
            .rule(QStringLiteral("#eleve_kpi_icon"),
                  QStringLiteral("background:") + StyleSheetBuilder::css(tint) + QStringLiteral(";border-radius:{radius.sm};"))
            .rule(QStringLiteral("#eleve_kpi_label"), QStringLiteral("color:{textMuted};font-size:{type.caption};"))
            .rule(QStringLiteral("#eleve_kpi_value"),
                  QStringLiteral("color:{textPrimary};font-weight:700;font-size:") +
                      (m_dense ? QStringLiteral("{type.bodyLarge};") : QStringLiteral("{type.headline};")))
            .rule(QStringLiteral("#eleve_kpi_percent"),
                  QStringLiteral("color:") + accent + QStringLiteral(";font-size:{type.caption};font-weight:600;"))
            .rule(QStringLiteral("#eleve_kpi_bar"),
                  QStringLiteral("background:") + StyleSheetBuilder::css(tint) + QStringLiteral(";border:none;border-radius:2px;"))
            .rule(QStringLiteral("#eleve_kpi_bar::chunk"),
                  QStringLiteral("background:") + accent + QStringLiteral(";border-radius:2px;"))
            .build());
}

} // namespace app
