/*
 * Turns a list of quick-action items into styled buttons and reports a click as triggered() with
 * the item's action; carrying the action out is left to the listener. The buttons are made once,
 * in the constructor. After that only their arrangement changes: each resize passes the new width
 * to applyLayout(), which swaps between row and column.
 */
#include "app/modules/eleves/views/eleve_detail_quick_actions.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QResizeEvent>

namespace app {

namespace {

QString quickActionIcon(EleveDetailRules::QuickAction action)
{
    switch (action) {
    case EleveDetailRules::QuickAction::Reinscrire:
        return QStringLiteral("user-plus");
    case EleveDetailRules::QuickAction::Modifier:
        return QStringLiteral("edit");
    case EleveDetailRules::QuickAction::GenerateCard:
        return QStringLiteral("tag");
    }
    return QStringLiteral("edit");
}

// Names a button by its action, apart from the visible label, which comes from the item's
// labelKey. A value without a case gives an empty name.
QString quickActionName(EleveDetailRules::QuickAction action)
{
    switch (action) {
    case EleveDetailRules::QuickAction::Reinscrire:
        return QStringLiteral("eleve_detail_action_reinscrire");
    case EleveDetailRules::QuickAction::Modifier:
        return QStringLiteral("eleve_detail_action_modifier");
    case EleveDetailRules::QuickAction::GenerateCard:
        return QStringLiteral("eleve_detail_action_carte");
    }
    return QString();
}

} // namespace

EleveDetailQuickActions::EleveDetailQuickActions(const QList<EleveDetailRules::QuickActionItem> &items,
                                                 const QColor &accent, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("eleve_detail_quick_actions"));
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    const QString colour = StyleSheetBuilder::css(accent);
    for (const EleveDetailRules::QuickActionItem &item : items) {
        auto *button = new QPushButton(AppTranslations::tr(QString::fromLatin1(item.labelKey)), this);
        button->setObjectName(quickActionName(item.action));
        button->setProperty("primary", item.primary);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(40);
        // The bar's own width decides row or column: no label holds it wider.
        button->setMinimumWidth(1);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setIcon(AppIcons::icon(quickActionIcon(item.action), item.primary ? QColor(Qt::white) : accent, 18));
        button->setStyleSheet(
            item.primary
                ? QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:10px;font-weight:600;padding:0 12px;}")
                      .arg(colour)
                : QStringLiteral("QPushButton{background:transparent;color:%1;border:1.5px solid %1;border-radius:10px;"
                                 "font-weight:600;padding:0 12px;}")
                      .arg(colour));
        // Copied by value for the lambda: item is a reference of this loop and is gone by the time
        // a click arrives.
        const EleveDetailRules::QuickAction action = item.action;
        connect(button, &QPushButton::clicked, this, [this, action]() { Q_EMIT triggered(action); });
        m_layout->addWidget(button, 1);
        m_buttons << button;
    }
}

void EleveDetailQuickActions::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout(event->size().width());
}

// Only the width counts: a new direction changes the height the bar asks for, and a resize in
// height alone gives the same answer again, so the choice settles. m_column starts false to match
// the LeftToRight layout of the constructor, and the early return leaves the layout alone until
// the answer changes.
void EleveDetailQuickActions::applyLayout(int width)
{
    const bool column = EleveDetailRules::quickActionsInColumn(width);
    if (column == m_column)
        return;
    m_column = column;
    m_layout->setDirection(column ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_layout->setSpacing(column ? 8 : 10);
}

} // namespace app
