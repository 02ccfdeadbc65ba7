/*
 * Shows a heading above a set of pills, one for each string and in the given order. The
 * constructor does all the work: an empty list leaves a hidden widget with no layout or labels,
 * and isShown() tells the two cases apart afterwards.
 */
#include "app/modules/inscriptions/views/inscription_confirmation_chip_list.h"

#include "app/core/constants/theme_tokens.h"
#include "app/modules/inscriptions/views/inscription_panel_style.h"
#include "app/widgets/flow_layout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

InscriptionConfirmationChipList::InscriptionConfirmationChipList(const QString &title, const QStringList &items,
                                                                 const QColor &accentColor, QWidget *parent)
    : QWidget(parent)
    , m_shown(!items.isEmpty())
{
    setObjectName(QStringLiteral("confirmation_chip_list"));
    // The fixed height keeps the widget from taking up vertical space even if show() is called on
    // it later. The early return also means the title is not displayed when there are no items.
    if (!m_shown) {
        setFixedHeight(0);
        hide();
        return;
    }
    const ThemeTokens &tokens = ThemeTokens::current();
    const QColor accent = InscriptionPanelStyle::accentOr(accentColor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(6);
    auto *heading = InscriptionPanelStyle::text(title, this, QStringLiteral("confirmation_chip_list_title"));
    heading->setStyleSheet(QStringLiteral("font-size:12px;font-weight:600;color:%1;")
                               .arg(InscriptionPanelStyle::css(tokens.textSecondary)));
    column->addWidget(heading);
    // The pills get a holder of their own because the flow layout manages a whole widget, while
    // this one already has the vertical layout.
    auto *holder = new QWidget(this);
    auto *flow = new FlowLayout(holder, 6);
    for (const QString &item : items) {
        auto *pill = InscriptionPanelStyle::text(item, holder, QStringLiteral("confirmation_chip"));
        // Fill, border and text derive from one accent, at 10 %, 25 % and full strength, so a pill
        // follows whatever accent is passed.
        pill->setStyleSheet(QStringLiteral("QLabel{background:%1;border:1px solid %2;border-radius:11px;"
                                           "padding:3px 10px;font-size:12px;color:%3;}")
                                .arg(InscriptionPanelStyle::tint(accent, 0.10), InscriptionPanelStyle::tint(accent, 0.25),
                                     InscriptionPanelStyle::css(accent)));
        flow->addWidget(pill);
    }
    column->addWidget(holder);
}

} // namespace app
