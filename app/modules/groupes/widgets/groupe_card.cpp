/*
 * Builds the card of one group from its own copy of the record, in one of two arrangements fixed
 * at construction. A line carries direct edit and delete buttons, while a tile gathers the same
 * actions behind a menu button. Both ways end in the same two signals, which carry the stored
 * group, so whoever listens does the actual work and the card changes nothing itself. The rights
 * passed in decide which buttons and menu entries exist.
 */
#include "app/modules/groupes/widgets/groupe_card.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/groupes/controllers/groupe_api_controller.h"
#include "app/translations/app_translations.h"
#include "app/widgets/action_sheet.h"
#include "app/widgets/app_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

constexpr int kGroupeInitialSize = 42;

} // namespace

// The rights are read once here: a button that is not granted is never created and its pointer
// stays null. A change of rights or shape therefore needs a new card.
GroupeCard::GroupeCard(const Groupe &groupe, Shape shape, Actions actions, QWidget *parent)
    : AppCard(parent)
    , m_groupe(groupe)
    , m_shape(shape)
    , m_actions(actions)
{
    setObjectName(shape == Shape::Line ? QStringLiteral("groupe_line") : QStringLiteral("groupe_tile"));
    const ThemeTokens &tokens = ThemeTokens::current();
    contentLayout()->setContentsMargins(tokens.spacing.lg, tokens.spacing.md, tokens.spacing.md, tokens.spacing.md);

    m_initial = new QLabel(GroupeApiController::initialOf(groupe.nom), this);
    m_initial->setObjectName(QStringLiteral("groupe_card_initial"));
    m_initial->setAlignment(Qt::AlignCenter);
    m_initial->setFixedSize(kGroupeInitialSize, kGroupeInitialSize);
    m_name = new QLabel(groupe.nom, this);
    m_name->setObjectName(QStringLiteral("groupe_card_name"));
    // A name typed with markup, such as <b>A</b>, is shown as written instead of being rendered.
    m_name->setTextFormat(Qt::PlainText);
    m_meta = new QLabel(GroupeApiController::createdOnText(groupe), this);
    m_meta->setObjectName(QStringLiteral("groupe_card_meta"));
    m_meta->setWordWrap(true);

    if (shape == Shape::Line) {
        auto *row = new QHBoxLayout();
        row->setSpacing(tokens.spacing.md);
        row->addWidget(m_initial, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(2);
        texts->addWidget(m_name);
        texts->addWidget(m_meta);
        row->addLayout(texts, 1);
        if (actions.edit) {
            m_edit = actionButton(QStringLiteral("groupe_card_edit"), QStringLiteral("edit"), QStringLiteral("primary"),
                                  t("groupe_api_edit"));
            connect(m_edit, &QToolButton::clicked, this, [this]() { Q_EMIT editRequested(m_groupe); });
            row->addWidget(m_edit, 0, Qt::AlignVCenter);
        }
        if (actions.remove) {
            m_delete = actionButton(QStringLiteral("groupe_card_delete"), QStringLiteral("trash"),
                                    QStringLiteral("error"), t("groupe_api_delete"));
            connect(m_delete, &QToolButton::clicked, this, [this]() { Q_EMIT deleteRequested(m_groupe); });
            row->addWidget(m_delete, 0, Qt::AlignVCenter);
        }
        contentLayout()->addLayout(row);
        // One line: a long name is cut with an ellipsis by its width.
        m_name->setMinimumWidth(0);
        // The Ignored policy keeps the text's own width out of the layout, so a long name cannot
        // widen the row, and the shortened text set on a resize does not alter the width it was
        // computed from.
        m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_name->installEventFilter(this);
    } else {
        auto *top = new QHBoxLayout();
        top->setSpacing(tokens.spacing.sm);
        top->addWidget(m_initial, 0, Qt::AlignTop);
        m_name->setWordWrap(true);
        top->addWidget(m_name, 1, Qt::AlignTop);
        // One right is enough for the menu button; with neither, the tile has no button at all.
        if (actions.edit || actions.remove) {
            m_menu = actionButton(QStringLiteral("groupe_card_menu"), QStringLiteral("more-vertical"),
                                  QStringLiteral("textSecondary"), t("common_actions"));
            connect(m_menu, &QToolButton::clicked, this, &GroupeCard::openMenu);
            top->addWidget(m_menu, 0, Qt::AlignTop);
        }
        contentLayout()->addLayout(top);
        // The stretch takes the spare height, which keeps the date at the bottom of a tile taller
        // than its content.
        contentLayout()->addStretch(1);
        contentLayout()->addWidget(m_meta);
    }
    // This comes last because applyStyle uses the three labels without a null check.
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

QToolButton *GroupeCard::actionButton(const QString &objectName, const QString &icon, const QString &colorToken,
                                      const QString &tip)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    AppIcons::setButtonIcon(button, icon, colorToken, 20);
    return button;
}

QStringList GroupeCard::actionNames() const
{
    // The order matters: openMenu reads the chosen index against this list. With only the delete
    // right the list is just "delete", so index 0 means delete, not edit.
    QStringList names;
    if (m_actions.edit)
        names << QStringLiteral("edit");
    if (m_actions.remove)
        names << QStringLiteral("delete");
    return names;
}

void GroupeCard::openMenu()
{
    const QStringList names = actionNames();
    if (names.isEmpty())
        return;
    ActionSheet::Options options;
    options.title = m_groupe.nom;
    options.cancelLabel = t("groupe_api_cancel");
    for (const QString &name : names) {
        if (name == QLatin1String("edit"))
            options.actions << ActionSheet::Action{t("groupe_api_edit"), QStringLiteral("edit"), false};
        else
            options.actions << ActionSheet::Action{t("groupe_api_delete"), QStringLiteral("trash"), true};
    }
    // The answer may come after the card is gone, so the callback holds a guarded pointer and its
    // own copy of the names. A destroyed card, a negative index or one past the end emits nothing.
    QPointer<GroupeCard> self(this);
    ActionSheet::open(options, [self, names](int chosen) {
        if (!self || chosen < 0 || chosen >= names.size())
            return;
        if (names.at(chosen) == QLatin1String("edit"))
            Q_EMIT self->editRequested(self->m_groupe);
        else
            Q_EMIT self->deleteRequested(self->m_groupe);
    }, window());
}

void GroupeCard::applyStyle()
{
    // Half the fixed side turns the square label into a circle: 42 / 2 gives a 21px radius.
    const QString radius = QString::number(kGroupeInitialSize / 2);
    m_initial->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("background:{primaryContainer};color:{primary};font-weight:700;font-size:{type.title};"
                       "border-radius:%1px;border:none;")
            .arg(radius)));
    m_name->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("color:{textPrimary};font-size:{type.bodyLarge};font-weight:700;border:none;background:transparent;")));
    m_meta->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("color:{textSecondary};font-size:{type.caption};border:none;background:transparent;")));
}

bool GroupeCard::eventFilter(QObject *watched, QEvent *event)
{
    // The cut starts from the stored name, not from the label's text, so a widened line gets its
    // letters back. Only lines install this filter; tiles wrap the name instead. The event still
    // goes on to the base class.
    if (watched == m_name && event->type() == QEvent::Resize)
        m_name->setText(m_name->fontMetrics().elidedText(m_groupe.nom, Qt::ElideRight, std::max(0, m_name->width())));
    return AppCard::eventFilter(watched, event);
}

} // namespace app
