/*
 * Shows a title, a "chosen / maximum" pill and two text buttons whose clicks go to callbacks
 * supplied by the host. All state comes in through Inputs: the constructor and setInputs() store
 * it and call refresh(), which redraws texts, colours and enabled states. The widget never changes
 * the count itself, so the host has to call setInputs() again after a selection changes. Layout
 * direction is separate and follows the width on each resize.
 */
#include "app/modules/inscriptions/views/inscription_month_quick_actions.h"

#include "app/core/constants/theme_tokens.h"
#include "app/modules/inscriptions/views/inscription_panel_style.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/flow_layout.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace app {

InscriptionMonthQuickActions::InscriptionMonthQuickActions(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("inscription_month_quick_actions"));
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_title = InscriptionPanelStyle::text(t("inscription_form_payment_select_months"), this,
                                          QStringLiteral("month_actions_title"));
    m_title->setWordWrap(true);
    // Lets the layout squeeze the title below its natural width, so that a long translation wraps
    // instead of widening the bar.
    m_title->setMinimumWidth(1);
    // Caps the title at two lines plus 4 px: a line spacing of 17 gives 38.
    m_title->setMaximumHeight(m_title->fontMetrics().lineSpacing() * 2 + 4);
    m_layout->addWidget(m_title, 1);
    m_actions = new QWidget(this);
    // The pill and buttons sit in a flow layout, so they can wrap among themselves when the bar is
    // very narrow.
    auto *flow = new FlowLayout(m_actions, 4);
    m_pill = InscriptionPanelStyle::text(QString(), m_actions, QStringLiteral("month_actions_pill"));
    flow->addWidget(m_pill);
    m_selectAll = new QPushButton(t("inscription_frais_select_all"), m_actions);
    m_selectAll->setObjectName(QStringLiteral("month_actions_select_all"));
    m_selectAll->setCursor(Qt::PointingHandCursor);
    m_selectAll->setFlat(true);
    flow->addWidget(m_selectAll);
    m_clear = new QPushButton(t("inscription_frais_clear"), m_actions);
    m_clear->setObjectName(QStringLiteral("month_actions_clear"));
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setFlat(true);
    flow->addWidget(m_clear);
    m_layout->addWidget(m_actions);
    // The callback is read from m_inputs at click time, so setInputs() can replace it without a
    // new connection. An unset callback makes the click do nothing.
    connect(m_selectAll, &QPushButton::clicked, this, [this]() {
        if (m_inputs.onSelectAll)
            m_inputs.onSelectAll();
    });
    connect(m_clear, &QPushButton::clicked, this, [this]() {
        if (m_inputs.onClearAll)
            m_inputs.onClearAll();
    });
    refresh();
}

void InscriptionMonthQuickActions::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    refresh();
}

// The limit is inclusive: 420 gives one row, 419 puts the title above the actions.
bool InscriptionMonthQuickActions::oneRow(int width)
{
    return width >= 420;
}

// Needs the child widgets to exist, which is why the constructor calls it last. Theme colours are
// read anew here, but only when this runs.
void InscriptionMonthQuickActions::refresh()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    const QColor accent = InscriptionPanelStyle::accentOr(m_inputs.accentColor);
    m_title->setStyleSheet(QStringLiteral("font-size:13px;font-weight:700;color:%1;")
                               .arg(InscriptionPanelStyle::css(tokens.textPrimary)));
    // With nothing chosen the pill is hidden rather than showing "0 / 9".
    m_pill->setVisible(m_inputs.selectedCount >= 1);
    m_pill->setText(QStringLiteral("%1 / %2").arg(m_inputs.selectedCount).arg(m_inputs.maxCount));
    m_pill->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border-radius:10px;padding:2px 10px;"
                                         "font-weight:700;font-size:12px;}")
                              .arg(InscriptionPanelStyle::css(accent), InscriptionPanelStyle::tint(accent, 0.12)));
    m_selectAll->setIcon(AppIcons::icon(QStringLiteral("check"), accent, 14));
    m_selectAll->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;background:transparent;"
                                              "font-weight:600;padding:4px 6px;}")
                                   .arg(InscriptionPanelStyle::css(accent)));
    // Clearing needs at least one chosen month; select-all stays enabled whatever the count.
    m_clear->setEnabled(m_inputs.selectedCount > 0);
    m_clear->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;background:transparent;padding:4px 6px;}"
                                          "QPushButton:disabled{color:%2;}")
                               .arg(InscriptionPanelStyle::css(tokens.textSecondary),
                                    InscriptionPanelStyle::css(tokens.textDisabled)));
}

void InscriptionMonthQuickActions::arrange(int width)
{
    m_oneRow = oneRow(width);
    m_layout->setDirection(m_oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void InscriptionMonthQuickActions::resizeEvent(QResizeEvent *event)
{
    // The width comes from the event, so the direction is settled again for each new size.
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

} // namespace app
