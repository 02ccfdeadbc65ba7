/*
 * Shows one role's permissions as a header band, an error line and a stacked body that holds a
 * loading page, an empty or error page and the scrolled cards. The controller owns the data: the
 * buttons call it, and its signals make the view read the current values again. A changed
 * catalogue rebuilds the cards, then the header and the body; the other signals refresh the
 * header, and progress also the body. The constructor fills the view once from whatever the
 * controller holds, and the first show starts the controller.
 */
#include "app/modules/roles/views/assign_role_permission_view.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/core/navigation/router.h"
#include "app/modules/roles/controllers/assign_role_permission_controller.h"
#include "app/modules/roles/widgets/permission_group_card.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/state_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

QToolButton *assignHeaderButton(const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// The controller is kept by reference and used by the buttons, the slots and the cards, so it has
// to outlive the view.
AssignRolePermissionView::AssignRolePermissionView(AssignRolePermissionController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("assign_permissions_view"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the background rule in applyStyle() would have no effect on the view.
    setAttribute(Qt::WA_StyledBackground);
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.sm);
    column->setSpacing(tokens.spacing.lg);

    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("assign_permissions_header"));
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg);
    bandRow->setSpacing(tokens.spacing.md);
    bandRow->addWidget(AppIcons::label(QStringLiteral("shield"), QStringLiteral("onPrimary"), 30, band), 0,
                       Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(tokens.spacing.xs);
    m_title = new QLabel(band);
    m_title->setObjectName(QStringLiteral("assign_permissions_title"));
    m_title->setWordWrap(true);
    auto *subtitle = new QLabel(t("permissions_subtitle"), band);
    subtitle->setObjectName(QStringLiteral("assign_permissions_subtitle"));
    subtitle->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(subtitle);
    auto *chips = new QHBoxLayout();
    chips->setSpacing(tokens.spacing.sm);
    m_summary = new QLabel(band);
    m_summary->setObjectName(QStringLiteral("assign_permissions_summary"));
    m_summary->setToolTip(t("permissions_assignment_ratio_hint"));
    m_pending = new QLabel(band);
    m_pending->setObjectName(QStringLiteral("assign_permissions_pending"));
    m_pending->setToolTip(t("permissions_sync_pending_hint"));
    chips->addWidget(m_summary);
    chips->addWidget(m_pending);
    chips->addStretch(1);
    texts->addLayout(chips);
    bandRow->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(tokens.spacing.xs);
    // No icon or tooltip is set here, unlike for the other three buttons: both depend on the
    // synchronisation state and come from refreshHeader().
    m_push = assignHeaderButton(QStringLiteral("assign_permissions_push"), band);
    m_selectAll = assignHeaderButton(QStringLiteral("assign_permissions_select_all"), band);
    m_selectAll->setToolTip(t("permissions_select_all"));
    AppIcons::setButtonIcon(m_selectAll, QStringLiteral("check"), QStringLiteral("onPrimary"), 20);
    m_deselectAll = assignHeaderButton(QStringLiteral("assign_permissions_deselect_all"), band);
    m_deselectAll->setToolTip(t("permissions_deselect_all"));
    AppIcons::setButtonIcon(m_deselectAll, QStringLiteral("minus-circle"), QStringLiteral("onPrimary"), 20);
    m_back = assignHeaderButton(QStringLiteral("assign_permissions_back"), band);
    m_back->setToolTip(t("common_back"));
    AppIcons::setButtonIcon(m_back, QStringLiteral("arrow-left"), QStringLiteral("onPrimary"), 20);
    buttons->addWidget(m_push);
    buttons->addWidget(m_selectAll);
    buttons->addWidget(m_deselectAll);
    buttons->addWidget(m_back);
    bandRow->addLayout(buttons);
    column->addWidget(band);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("assign_permissions_error"));
    m_error->setWordWrap(true);
    column->addWidget(m_error);

    // The three pages stay in the stack for the view's whole life, and refreshBody() picks the
    // current one. Failures have no page of their own: they reuse m_empty with another kind and
    // title.
    m_body = new QStackedWidget(this);
    m_loading = new QLabel(t("permissions_loading"), m_body);
    m_loading->setObjectName(QStringLiteral("assign_permissions_loading"));
    m_loading->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_loading);
    m_empty = new StateView(StateView::Kind::Empty, t("permissions_empty"), t("permissions_empty_hint"), m_body);
    m_body->addWidget(m_empty);
    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("assign_permissions_scroll"));
    // The holder follows the width of the scroll area, which lets the column stretches set in
    // placeCards() share that width among the cards.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_cardsHolder = new QWidget(m_scroll);
    m_cardsHolder->setObjectName(QStringLiteral("assign_permissions_cards"));
    m_grid = new QGridLayout(m_cardsHolder);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(14);
    // Keeps a few cards at the top; otherwise the grid would spread its rows over the full height.
    m_grid->setAlignment(Qt::AlignTop);
    m_scroll->setWidget(m_cardsHolder);
    m_body->addWidget(m_scroll);
    column->addWidget(m_body, 1);

    connect(m_push, &QToolButton::clicked, this, [this]() { m_controller.syncNow(); });
    connect(m_selectAll, &QToolButton::clicked, this, [this]() { m_controller.selectAllPermissions(); });
    connect(m_deselectAll, &QToolButton::clicked, this, [this]() { m_controller.deselectAllPermissions(); });
    // Without a current router the click does nothing.
    connect(m_back, &QToolButton::clicked, this, []() {
        if (Router *router = Router::current())
            router->back();
    });
    connect(&controller, &AssignRolePermissionController::roleChanged, this, &AssignRolePermissionView::refreshHeader);
    connect(&controller, &AssignRolePermissionController::statesChanged, this,
            &AssignRolePermissionView::refreshHeader);
    connect(&controller, &AssignRolePermissionController::pendingChanged, this,
            &AssignRolePermissionView::refreshHeader);
    // Progress touches both halves: the header for the enabled buttons and the error line, the
    // body for the change between loading, cards and empty state.
    connect(&controller, &AssignRolePermissionController::progressChanged, this,
            &AssignRolePermissionView::refreshHeader);
    connect(&controller, &AssignRolePermissionController::progressChanged, this,
            &AssignRolePermissionView::refreshBody);
    connect(&controller, &AssignRolePermissionController::catalogueChanged, this,
            &AssignRolePermissionView::rebuildCards);
    // This has to come after the widgets are made, since it goes on through refreshHeader() and
    // refreshBody(), which use nearly all of them. It also covers a controller that already holds
    // a catalogue and may not signal again.
    rebuildCards();
    // The header is refreshed along with the style because the push icon is drawn with the
    // onPrimary colour of the current tokens, which a new style sheet does not change.
    ThemeTokenSource::follow(this, [this]() {
        applyStyle();
        refreshHeader();
    });
}

// Derived from the stack's current page, so no separate state has to be kept in step. An error
// shown in place of the cards answers "empty" too, because it uses the same widget.
QString AssignRolePermissionView::bodyShown() const
{
    if (m_body->currentWidget() == m_loading)
        return QStringLiteral("loading");
    return m_body->currentWidget() == m_empty ? QStringLiteral("empty") : QStringLiteral("groups");
}

void AssignRolePermissionView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_entered)
        return;
    // A widget can be shown many times, for example after being hidden; the flag keeps later shows
    // from starting the controller again.
    m_entered = true;
    // The start waits for the event loop, so the signals it causes do not arrive in the middle of
    // the show event. With the view as context, the call is dropped if the view is destroyed
    // first.
    QTimer::singleShot(0, this, [this]() { m_controller.start(); });
}

void AssignRolePermissionView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The cards are laid out again when the number of columns changes, not for each pixel of a
    // drag; within one column count the grid's stretches do the resizing.
    if (ResponsiveLayout::largeTileColumns(m_body->width()) != m_columns)
        placeCards();
}

// Reads each value afresh from the controller and keeps nothing between calls, so the signals that
// lead here may come in any order or more than once.
void AssignRolePermissionView::refreshHeader()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    m_title->setText(m_controller.title());
    const int total = m_controller.totalCount();
    const qint64 pending = m_controller.pendingCount();
    m_summary->setText(QStringLiteral("%1 / %2").arg(m_controller.assignedCount()).arg(total));
    // With an empty catalogue the ratio would read "0 / 0", so it is hidden, as are the two bulk
    // buttons further down.
    m_summary->setVisible(total > 0);
    m_pending->setText(AppTranslations::trParams(QStringLiteral("permissions_sync_pending_count"),
                                                 {{QStringLiteral("count"), QString::number(pending)}}));
    m_pending->setVisible(pending > 0);
    const bool saving = m_controller.isSaving();
    m_push->setEnabled(!m_controller.isSyncing());
    // A running synchronisation takes precedence over the count: with 3 changes waiting the icon
    // is the upload arrow, but it turns into the clock once syncing starts, while the tooltip
    // still gives the 3.
    m_push->setIcon(AppIcons::icon(m_controller.isSyncing() ? QStringLiteral("clock")
                                   : (pending > 0 ? QStringLiteral("upload") : QStringLiteral("refresh")),
                                   tokens.onPrimary, 20));
    m_push->setToolTip(pending < 1 ? t("permissions_sync_now")
                                   : AppTranslations::trParams(QStringLiteral("permissions_sync_now_pending"),
                                                               {{QStringLiteral("count"), QString::number(pending)}}));
    m_selectAll->setVisible(total > 0);
    m_deselectAll->setVisible(total > 0);
    // Both bulk actions are held back during a save. Otherwise each is offered when it would
    // change something: with 0 of 12 assigned there is nothing to deselect, with 12 of 12 nothing
    // to select, and with 5 of 12 both make sense. Deselecting asks about "all" and "some"
    // separately, so a full assignment counts whether or not "some" includes it.
    m_selectAll->setEnabled(!saving && !m_controller.areAllPermissionsAssigned());
    m_deselectAll->setEnabled(!saving && (m_controller.areAllPermissionsAssigned()
                                          || m_controller.areSomePermissionsAssigned()));
    const QString error = m_controller.errorMessage();
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
}

void AssignRolePermissionView::refreshBody()
{
    // Loading comes before the cards, so a reload hides the ones already there. It needs a role,
    // though: with a role id of 0 or less the loading page is skipped and the tests below decide.
    if (m_controller.isLoading() && m_controller.roleId() > 0) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    // Cards come before an error: a failure that leaves groups on screen does not replace them,
    // and its text appears in the header's error line alone.
    if (!m_cards.isEmpty()) {
        m_body->setCurrentWidget(m_scroll);
        return;
    }
    const QString error = m_controller.errorMessage();
    // The widget is shared by both cases and keeps what it was last given, so kind, title and
    // message are set in each branch. Leaving one out would let an old error text survive into the
    // plain empty state, or the empty hint into an error.
    if (!error.isEmpty()) {
        m_empty->setKind(StateView::Kind::Error);
        m_empty->setTitle(error);
        m_empty->setMessage(QString());
    } else {
        m_empty->setKind(StateView::Kind::Empty);
        m_empty->setTitle(t("permissions_empty"));
        m_empty->setMessage(t("permissions_empty_hint"));
    }
    // Without a pull on a desktop, the state offers the same push and reload.
    if (m_controller.roleId() > 0)
        m_empty->setAction(t("common_refresh"), [this]() { m_controller.syncNow(); });
    else
        m_empty->setAction({}, {});
    m_body->setCurrentWidget(m_empty);
}

// Makes a new card for each group instead of updating the old ones, so the groups may change in
// number, name or order.
void AssignRolePermissionView::rebuildCards()
{
    // Taking a card out of the grid leaves it a visible child of the holder, hence the hide.
    // Deletion waits for the event loop, so a rebuild set off from inside a card's own handler
    // does not destroy that card while it is still running.
    for (PermissionGroupCard *card : std::as_const(m_cards)) {
        m_grid->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    // The old pointers must go before new cards are added; once the deferred deletion has run,
    // placeCards() would otherwise touch destroyed widgets.
    m_cards.clear();
    for (const AssignRolePermissionController::Group &group : m_controller.groupedPermissions())
        m_cards << new PermissionGroupCard(m_controller, group.name, group.keys, m_cardsHolder);
    // The body comes after the list is filled because refreshBody() chooses between cards and
    // empty state by whether m_cards is empty.
    placeCards();
    refreshHeader();
    refreshBody();
}

// Gives the existing cards their cells without creating or deleting any, so it serves both a
// rebuild and a change of width.
void AssignRolePermissionView::placeCards()
{
    // Remembered for the comparison in resizeEvent(). The count has to be at least 1, since the
    // cell positions below are found by dividing by it.
    m_columns = ResponsiveLayout::largeTileColumns(m_body->width());
    for (PermissionGroupCard *card : std::as_const(m_cards))
        m_grid->removeWidget(card);
    // Cards fill the grid row by row: with 3 columns, the card at index 4 goes to row 1 (4 / 3),
    // column 1 (4 % 3).
    for (int i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards.at(i), i / m_columns, i % m_columns, Qt::AlignTop);
    // The columns no longer used are reset as well, because a grid keeps its old stretches. Going
    // from 3 columns to 2 sets column 2 back to 0; left at 1 it would still hold an empty third of
    // the width. The bound of 4 limits this to column counts up to 4.
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnStretch(c, c < m_columns ? 1 : 0);
}

// The selectors match the object names given in the constructor, so renaming a widget there
// without its rule here loses the style with no error. The words in braces are placeholders for
// the builder to fill, so the sheet has to be built again when the theme changes.
void AssignRolePermissionView::applyStyle()
{
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#assign_permissions_view, #assign_permissions_cards"),
                  QStringLiteral("background:{background};"))
            .rule(QStringLiteral("#assign_permissions_scroll"), QStringLiteral("background:transparent;border:none;"))
            .rule(QStringLiteral("#assign_permissions_header"),
                  QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 {primary},"
                                 "stop:1 {primaryMuted});border-radius:{radius.xl};"))
            .rule(QStringLiteral("#assign_permissions_title"),
                  QStringLiteral("color:{onPrimary};font-size:{type.headline};font-weight:700;"))
            .rule(QStringLiteral("#assign_permissions_subtitle"),
                  QStringLiteral("color:{onPrimary};font-size:{type.small};"))
            .rule(QStringLiteral("#assign_permissions_summary"),
                  QStringLiteral("background:{surface};color:{primary};border-radius:{radius.pill};"
                                 "padding:2px {space.sm};font-weight:700;font-size:{type.caption};"))
            .rule(QStringLiteral("#assign_permissions_pending"),
                  QStringLiteral("background:{warning};color:{onPrimary};border-radius:{radius.pill};"
                                 "padding:2px {space.sm};font-weight:700;font-size:{type.caption};"))
            .rule(QStringLiteral("#assign_permissions_header QToolButton"),
                  QStringLiteral("border:none;background:transparent;"))
            .rule(QStringLiteral("#assign_permissions_header QToolButton:disabled"),
                  QStringLiteral("background:transparent;"))
            .rule(QStringLiteral("#assign_permissions_error"),
                  QStringLiteral("background:{errorContainer};color:{error};border:1px solid {errorBorder};"
                                 "border-radius:{radius.md};padding:{space.sm} {space.md};"))
            .rule(QStringLiteral("#assign_permissions_loading"),
                  QStringLiteral("color:{primary};font-size:{type.bodyLarge};"))
            .build());
}

} // namespace app
