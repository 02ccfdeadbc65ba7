/*
 * Builds a users screen for one UsersMode: a header panel with tools and figures, a slim bar, a
 * search row, and a body that swaps between a spinner, the list and a message. The rows, filters,
 * paging and rights are read from the registered controller; clicks go to it or open a dialog, and
 * its change signals come back to refresh(), which redraws from its current state. Layout is a
 * separate path: the show and resize events and the header toggle lead to layOutForWidth(), which
 * reads widths and not the data. Without a controller the screen is an error message, so the entry
 * points test m_controller before they touch the widgets.
 */
#include "app/modules/users/views/users_view.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/core/navigation/router.h"
#include "app/modules/users/controllers/user_list_rules.h"
#include "app/modules/users/controllers/user_row_actions.h"
#include "app/modules/users/controllers/users_api_controller.h"
#include "app/modules/users/views/parent_children_dialog.h"
#include "app/modules/users/views/user_details_dialog.h"
#include "app/modules/users/views/user_form_dialog.h"
#include "app/modules/users/views/users_filter_sheet.h"
#include "app/modules/users/widgets/users_list_view.h"
#include "app/modules/users/widgets/users_palette.h"
#include "app/translations/app_translations.h"
#include "app/widgets/action_sheet.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/debounced_search_field.h"
#include "app/widgets/kpi_tile.h"
#include "app/widgets/pagination_footer.h"
#include "app/widgets/state_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// Below this width the header panel drops its subtitle, its hide button and
// the tools' labels, and lays its figures in two rows.
constexpr int kNarrowPanelWidth = 760;
// What the title keeps beside labelled tools.
constexpr int kTitleRoom = 360;
// The room counted for each of the four other tools, shown as bare icons, when layOutForWidth()
// tests whether the add tool can keep its label.
constexpr int kIconToolWidth = 44;

// A tool for the coloured header panel, hence the onPrimary icon. The text is also the tooltip, so
// the tool still explains itself once layOutForWidth() has reduced it to its icon. The object name
// is what the style sheet can select by.
QToolButton *usersTool(const QString &icon, const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(AppIcons::icon(icon, ThemeTokens::current().onPrimary, 18));
    button->setIconSize(QSize(18, 18));
    return button;
}

// The flat, icon-only button of the bar and the search row. It has no text, so the tooltip is its
// sole explanation; the icon takes the primary colour because it does not sit on the coloured
// panel.
QToolButton *usersIconButton(const QString &icon, const QString &tip, const char *name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(AppIcons::icon(icon, ThemeTokens::current().primary, 20));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    return button;
}

// The switch has no default, so a compiler can warn when a mode is added without a case. Users
// leaves the switch and takes the general title after it.
QString usersTitleKey(UsersMode mode)
{
    switch (mode) {
    case UsersMode::Enseignants:
        return QStringLiteral("enseignants_title");
    case UsersMode::Parents:
        return QStringLiteral("parents_title");
    case UsersMode::Users:
        break;
    }
    return QStringLiteral("users_title");
}

// Built like usersTitleKey(): the general list breaks out of the switch and gets the key at the
// end. A new mode needs a case in both, or it shows the general texts.
QString usersSubtitleKey(UsersMode mode)
{
    switch (mode) {
    case UsersMode::Enseignants:
        return QStringLiteral("enseignants_header_subtitle");
    case UsersMode::Parents:
        return QStringLiteral("parents_header_subtitle");
    case UsersMode::Users:
        break;
    }
    return QStringLiteral("users_header_subtitle");
}

QString usersModeIcon(UsersMode mode)
{
    return mode == UsersMode::Enseignants ? QStringLiteral("school") : QStringLiteral("users");
}

// Two icons depend on the user and not just on the action. ToggleStatus shows what the click will
// do: a cross for an active account, a check for an inactive one. Delete leaves the switch and
// becomes a refresh icon when the user is already deleted, a bin otherwise.
QString usersActionIcon(UserRowActions::Action action, const User &user)
{
    using A = UserRowActions::Action;
    switch (action) {
    case A::View:
        return QStringLiteral("eye");
    case A::Edit:
        return QStringLiteral("edit");
    case A::Timetable:
        return QStringLiteral("calendar");
    case A::Children:
        return QStringLiteral("users");
    case A::Validate:
        return QStringLiteral("shield");
    case A::ToggleStatus:
        return user.statusCompte ? QStringLiteral("close") : QStringLiteral("check");
    case A::ResetPassword:
        return QStringLiteral("key");
    case A::Delete:
        break;
    }
    return user.isDeleted ? QStringLiteral("refresh") : QStringLiteral("trash");
}

} // namespace

// The early return must stay ahead of build(), which dereferences the controller throughout. In
// that case no signal is connected and no panel, bar or list exists. The last refresh() fills the
// widgets from what the controller already holds; the first load waits for showEvent().
UsersView::UsersView(UsersMode mode, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_controller(UsersApiController::registered(mode))
{
    setObjectName(QStringLiteral("users_view"));
    if (!m_controller) {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new StateView(StateView::Kind::Error, {}, {}, this));
        return;
    }
    build();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
    refresh();
}

UsersView::~UsersView() = default;

// Creates the widgets first and connects afterwards: the connections use m_list, which buildBody()
// creates, and refresh() writes to widgets from all four build methods. The body has the stretch,
// so it takes the height left by the rows above it.
void UsersView::build()
{
    UsersApiController &c = *m_controller;
    auto *column = new QVBoxLayout(this);
    const auto &space = ThemeTokens::current().spacing;
    column->setContentsMargins(space.lg, space.lg, space.lg, 0);
    column->setSpacing(space.md);
    m_bar = buildBar();
    m_panel = buildPanel();
    m_searchBar = buildSearch();
    // Hidden until the first showing decides: a phone's window never grows
    // to the panel's width.
    m_panel->hide();
    column->addWidget(m_bar);
    column->addWidget(m_panel);
    column->addWidget(m_searchBar);
    column->addWidget(buildBody(), 1);

    // These signals carry no detail that is used here: each one redraws the panel and the body
    // from the controller's state. Several in a row cost repeated work but give the same result.
    connect(&c, &UsersApiController::usersChanged, this, &UsersView::refresh);
    connect(&c, &UsersApiController::loadingChanged, this, &UsersView::refresh);
    connect(&c, &UsersApiController::filtersChanged, this, &UsersView::refresh);
    connect(&c, &UsersApiController::stateChanged, this, &UsersView::refresh);
    connect(&c, &UsersApiController::pageChanged, this, &UsersView::refresh);
    connect(&c, &ControllerBase::permissionsChanged, this, &UsersView::refresh);
    // The list is switched before the redraw, so the rows and the tools, icons and footer that
    // refresh() updates agree on the mode.
    connect(&c, &UsersApiController::viewModeChanged, this, [this](bool table) {
        m_list->showTable(table);
        refresh();
    });
    // The dialog's callback may run after this view is gone, so it holds a QPointer and not a bare
    // this. The connection itself has this as its context and ends with the view.
    connect(&c, &UsersApiController::detailsRequested, this, [this](const User &user) {
        QPointer<UsersView> screen(this);
        UserDetailsDialog::open(*m_controller, user, [screen](const User &edited) {
            // Only while this screen is still shown.
            if (screen && screen->isVisible())
                screen->openEditForm(edited);
        }, window());
    });
    connect(&c, &UsersApiController::childrenRequested, this, [this](const User &user, qint64 parentId) {
        ParentChildrenDialog::open(user.fullName(), parentId, window());
    });
    // The click position is dropped because the row menu opens as a sheet on the window and needs
    // no anchor point.
    connect(m_list, &UsersListView::actionClicked, this,
            [this](int row, const QString &action, const QPoint &) { onAction(row, action); });
    if (Router *router = Router::current()) {
        // Back from a page opened above this one: the list is read again.
        const QString route = UsersApiController::routeOf(m_mode);
        // The signal names the route that is on top again, and other routes are ignored. The route
        // is captured by value since the local string ends with build().
        connect(router, &Router::didPopNext, this, [this, route](const QString &name) {
            if (name == route && m_controller)
                m_controller->refreshOnScreenEnter();
        });
    }
}

// Creates the tools and figures that layOutForWidth() arranges and refreshPanel() fills. Both run
// later, so the values and places set here are starting ones.
QFrame *UsersView::buildPanel()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("users_header_panel"));
    const auto &space = ThemeTokens::current().spacing;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(space.lg, space.lg, space.lg, space.lg);
    column->setSpacing(space.md);

    auto *top = new QHBoxLayout();
    top->setSpacing(space.md);
    auto *icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("users_header_icon"));
    icon->setPixmap(AppIcons::pixmap(usersModeIcon(m_mode), ThemeTokens::current().onPrimary, 28, devicePixelRatioF()));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_title = new QLabel(AppTranslations::tr(usersTitleKey(m_mode)), panel);
    m_title->setObjectName(QStringLiteral("users_header_title"));
    m_title->setWordWrap(true);
    m_subtitle = new QLabel(AppTranslations::tr(usersSubtitleKey(m_mode)), panel);
    m_subtitle->setObjectName(QStringLiteral("users_header_subtitle"));
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    top->addLayout(texts, 1);

    auto *tools = new QHBoxLayout();
    tools->setSpacing(space.xs);
    m_filtersTool = usersTool(QStringLiteral("filter"), t("common_filters"), "users_tool_filters", panel);
    m_cardsTool = usersTool(QStringLiteral("grid"), t("users_tool_grid"), "users_tool_cards", panel);
    m_tableTool = usersTool(QStringLiteral("list"), t("users_tool_list"), "users_tool_table", panel);
    m_refreshTool = usersTool(QStringLiteral("refresh"), t("common_refresh"), "users_tool_refresh", panel);
    m_addTool = usersTool(QStringLiteral("user-plus"), t("users_add_cta"), "users_tool_add", panel);
    // layOutForWidth() measures and restyles exactly the tools in this list. The hide button is
    // left out: it has no label to gain or lose.
    m_tools = {m_filtersTool, m_cardsTool, m_tableTool, m_refreshTool, m_addTool};
    for (QToolButton *tool : std::as_const(m_tools))
        tools->addWidget(tool);
    top->addLayout(tools);
    m_hide = new QToolButton(panel);
    m_hide->setObjectName(QStringLiteral("users_header_hide"));
    m_hide->setToolTip(t("scolarite_view_header_hide"));
    m_hide->setIcon(AppIcons::icon(QStringLiteral("chevron-up"), ThemeTokens::current().onPrimary, 18));
    m_hide->setAutoRaise(true);
    top->addWidget(m_hide, 0, Qt::AlignTop);
    column->addLayout(top);

    m_kpiBox = new QWidget(panel);
    auto *grid = new QGridLayout(m_kpiBox);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(space.sm);
    // The order is fixed, because refreshPanel() writes by index: 0 total, 1 active, 2 inactive, 3
    // deleted.
    m_kpis << new KpiTile(t("common_total"), QStringLiteral("0"), QStringLiteral("users"), m_kpiBox);
    // The teachers' list has the total alone, so m_kpis holds either one tile or four.
    // refreshPanel() tests for four before it touches indexes 1 to 3.
    if (m_mode != UsersMode::Enseignants) {
        m_kpis << new KpiTile(t("users_kpi_active"), QStringLiteral("0"), QStringLiteral("check"), m_kpiBox)
               << new KpiTile(t("users_kpi_inactive"), QStringLiteral("0"), QStringLiteral("clock"), m_kpiBox)
               << new KpiTile(t("users_kpi_deleted"), QStringLiteral("0"), QStringLiteral("trash"), m_kpiBox);
    }
    // One row to begin with; the first layOutForWidth() places the tiles again for the real width.
    for (int i = 0; i < m_kpis.size(); ++i)
        grid->addWidget(m_kpis.at(i), 0, i);
    column->addWidget(m_kpiBox);

    connect(m_filtersTool, &QToolButton::clicked, this, &UsersView::openFilters);
    // The controller offers a toggle, while this pair of tools means "cards" and "table". Each
    // tool toggles only when the other mode is on, so a click on the mode already shown does
    // nothing.
    connect(m_cardsTool, &QToolButton::clicked, this, [this]() {
        if (m_controller && m_controller->isTableView())
            m_controller->toggleViewMode();
    });
    connect(m_tableTool, &QToolButton::clicked, this, [this]() {
        if (m_controller && !m_controller->isTableView())
            m_controller->toggleViewMode();
    });
    // A click during a running refresh is ignored. refreshPanel() also disables the button then,
    // but only once a signal has brought it the new state.
    connect(m_refreshTool, &QToolButton::clicked, this, [this]() {
        if (m_controller && !m_controller->isRefreshing())
            m_controller->refreshOnScreenEnter();
    });
    connect(m_addTool, &QToolButton::clicked, this, &UsersView::openAddForm);
    connect(m_hide, &QToolButton::clicked, this, &UsersView::toggleHeader);
    return panel;
}

// The slim bar repeats the panel's tools as icons for when the panel is folded, and on a phone it
// stays visible beside it. The count takes the stretch and pushes the buttons to the right edge.
QFrame *UsersView::buildBar()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("users_collapsed_bar"));
    auto *row = new QHBoxLayout(bar);
    const auto &space = ThemeTokens::current().spacing;
    row->setContentsMargins(space.sm, space.xs, space.sm, space.xs);
    row->setSpacing(space.xs);
    m_barArrow = usersIconButton(QStringLiteral("chevron-down"), t("scolarite_view_header_show"), "users_bar_arrow", bar);
    m_count = new QLabel(bar);
    m_count->setObjectName(QStringLiteral("users_header_count"));
    m_barFilters = usersIconButton(QStringLiteral("filter"), t("common_filters"), "users_bar_filters", bar);
    m_barView = usersIconButton(QStringLiteral("grid"), t("common_grid_mode"), "users_bar_view", bar);
    m_barRefresh = usersIconButton(QStringLiteral("refresh"), t("common_refresh"), "users_bar_refresh", bar);
    m_barAdd = usersIconButton(QStringLiteral("user-plus"), t("users_add"), "users_bar_add", bar);
    row->addWidget(m_barArrow);
    row->addWidget(m_count, 1);
    row->addWidget(m_barFilters);
    row->addWidget(m_barView);
    row->addWidget(m_barRefresh);
    row->addWidget(m_barAdd);
    connect(m_barArrow, &QToolButton::clicked, this, &UsersView::toggleHeader);
    connect(m_barFilters, &QToolButton::clicked, this, &UsersView::openFilters);
    // One button serves both modes here, so it toggles without a test, unlike the two tools of the
    // panel. refreshPanel() gives it the icon of the mode it leads to.
    connect(m_barView, &QToolButton::clicked, this, [this]() {
        if (m_controller)
            m_controller->toggleViewMode();
    });
    connect(m_barRefresh, &QToolButton::clicked, this, [this]() {
        if (m_controller && !m_controller->isRefreshing())
            m_controller->refreshOnScreenEnter();
    });
    connect(m_barAdd, &QToolButton::clicked, this, &UsersView::openAddForm);
    return bar;
}

QFrame *UsersView::buildSearch()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("users_search_bar"));
    auto *row = new QHBoxLayout(bar);
    const auto &space = ThemeTokens::current().spacing;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(space.sm);
    // The controller waits for the pause in typing; the field reports at once.
    m_search = new DebouncedSearchField(0, bar);
    m_search->setObjectName(QStringLiteral("users_search"));
    m_search->setPlaceholderText(t("users_search"));
    // Set before the connections below, so showing the controller's own query cannot be sent back
    // to it as a new search.
    m_search->setQuery(m_controller->searchQuery());
    m_searchFilters = usersIconButton(QStringLiteral("filter"), t("common_filters"), "users_search_filters", bar);
    row->addWidget(m_search, 1);
    row->addWidget(m_searchFilters);
    // Qt emits textEdited for the user's edits and not for setText(), so a query written into the
    // field by refreshPanel() does not return through this path.
    connect(m_search->edit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_controller)
            m_controller->updateSearch(text);
    });
    // Catches changes of the query that textEdited does not report. The comparison stops an echo:
    // if the controller already holds "ali" and the field reports "ali", no second search is
    // started.
    connect(m_search, &DebouncedSearchField::searchChanged, this, [this](const QString &text) {
        if (!m_controller)
            return;
        if (text != m_controller->searchQuery())
            m_controller->updateSearch(text);
    });
    connect(m_searchFilters, &QToolButton::clicked, this, &UsersView::openFilters);
    return bar;
}

// The stack has three pages: spinner, list and message. The message page is one StateView that
// refreshBody() turns into the locked, error or empty state, so each use must set all of its
// parts.
QWidget *UsersView::buildBody()
{
    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("users_body"));

    m_loading = new QWidget(m_body);
    auto *loading = new QVBoxLayout(m_loading);
    loading->addStretch(1);
    auto *spinner = new QProgressBar(m_loading);
    spinner->setObjectName(QStringLiteral("users_loading_spinner"));
    // Equal minimum and maximum make Qt draw a busy bar with no percentage, as the length of the
    // load is unknown.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(160);
    loading->addWidget(spinner, 0, Qt::AlignHCenter);
    auto *loadingText = new QLabel(t("common_loading"), m_loading);
    loadingText->setObjectName(QStringLiteral("users_loading_text"));
    loading->addWidget(loadingText, 0, Qt::AlignHCenter);
    loading->addStretch(1);
    m_body->addWidget(m_loading);

    m_listPage = new QWidget(m_body);
    auto *list = new QVBoxLayout(m_listPage);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(ThemeTokens::current().spacing.sm);
    m_offline = new QLabel(t("users_offline_rows"), m_listPage);
    m_offline->setObjectName(QStringLiteral("users_offline_note"));
    m_offline->setWordWrap(true);
    list->addWidget(m_offline);
    // The list keeps to the same controller as this view, so the row numbers it reports can be
    // looked up with userAt() in onAction().
    m_list = new UsersListView(*m_controller, m_listPage);
    list->addWidget(m_list, 1);
    m_more = new QLabel(t("common_loading_more"), m_listPage);
    m_more->setObjectName(QStringLiteral("users_loading_more"));
    m_more->setAlignment(Qt::AlignCenter);
    list->addWidget(m_more);
    m_end = new QLabel(t("users_end_of_list"), m_listPage);
    m_end->setObjectName(QStringLiteral("users_end_of_list"));
    m_end->setAlignment(Qt::AlignCenter);
    list->addWidget(m_end);
    m_footer = new PaginationFooter(m_listPage);
    m_footer->setObjectName(QStringLiteral("users_footer"));
    list->addWidget(m_footer);
    m_body->addWidget(m_listPage);
    // Only the direction of the request counts. On page 2, a request for 3 calls nextPage(), one
    // for 1 calls previousPage(), and one for 2 does nothing.
    connect(m_footer, &PaginationFooter::pageRequested, this, [this](int page) {
        if (!m_controller)
            return;
        if (page > m_controller->page())
            m_controller->nextPage();
        else if (page < m_controller->page())
            m_controller->previousPage();
    });

    m_state = new StateView(StateView::Kind::Empty, {}, {}, m_body);
    m_state->setObjectName(QStringLiteral("users_state"));
    m_body->addWidget(m_state);
    return m_body;
}

// Names the page now in the stack. The message page is told apart by its kind: Locked gives
// "locked", and the error state counts as "empty" like the plain empty one. The result is an empty
// string when there is no body.
QString UsersView::bodyShown() const
{
    if (!m_body)
        return {};
    if (m_body->currentWidget() == m_loading)
        return QStringLiteral("loading");
    if (m_body->currentWidget() == m_listPage)
        return QStringLiteral("list");
    return m_state->kind() == StateView::Kind::Locked ? QStringLiteral("locked") : QStringLiteral("empty");
}

// The width of the whole window decides between phone and tablet. The view can be narrower than
// its window, which is why layOutForWidth() also looks at the panel's own width.
int UsersView::windowWidth() const
{
    return window() ? window()->width() : width();
}

void UsersView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_controller)
        return;
    // Decided at the first showing, when the window has its width, and not in the constructor. The
    // flag keeps later showings from undoing a header or a view mode the user has chosen since.
    if (!m_headerDecided) {
        m_headerDecided = true;
        m_headerVisible = ResponsiveLayout::isAtLeastTablet(windowWidth());
        // A table from a tablet's width on; cards on a phone.
        m_controller->setTableView(windowWidth() > ResponsiveLayout::kTabletMinWidth);
    }
    // The first load happens once. Showing the view again does not reload it; a return from a page
    // above does, through the router connection in build().
    if (!m_firstShown) {
        m_firstShown = true;
        m_controller->refreshOnScreenEnter();
    }
    // Comes last because it reads the m_headerVisible set above.
    layOutForWidth();
}

// The test is needed because a view without a controller still gets resize events but has no
// panel, bar or tools to lay out.
void UsersView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_controller)
        layOutForWidth();
}

// The choice holds until the next toggle, since showEvent() decides the header just once and a
// resize does not change it.
void UsersView::toggleHeader()
{
    m_headerVisible = !m_headerVisible;
    layOutForWidth();
}

// Applies width and m_headerVisible to the header; it can run any number of times with the same
// result. Two widths matter: the window's says whether this is a phone, the panel's says what
// fits. A phone always counts as narrow, and so does a panel of 700 on a wide window, being under
// 760.
void UsersView::layOutForWidth()
{
    const bool compact = ResponsiveLayout::isMobile(windowWidth());
    // The panel's own width once shown; the screen's before.
    const int panelWidth = m_panel->isVisible() ? m_panel->width() : width();
    const bool narrow = panelWidth < kNarrowPanelWidth || compact;
    // The tools keep their labels only where they fit beside the title.
    int labelled = 0;
    int addLabelled = 0;
    // A size hint depends on the current button style, so each tool is switched to its labelled
    // form to be measured and then switched back. The style it really gets is chosen further down,
    // once the sum is known. The gap between tools is added to each width.
    for (QToolButton *tool : std::as_const(m_tools)) {
        const Qt::ToolButtonStyle style = tool->toolButtonStyle();
        tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        const int w = tool->sizeHint().width() + ThemeTokens::current().spacing.xs;
        labelled += w;
        if (tool == m_addTool)
            addLabelled = w;
        tool->setToolButtonStyle(style);
    }
    // With labelled tools of 600 in all, the panel must be at least 960 wide, 600 plus the 360 for
    // the title, before the labels show.
    const bool toolLabels = !narrow && panelWidth >= labelled + kTitleRoom;
    // Icons only, but the add tool keeps its label where it fits.
    const bool addLabel = toolLabels || panelWidth >= kTitleRoom + addLabelled + 4 * kIconToolWidth;
    // The tiles move only when the narrow state changes, not at each step of a resize. The "laid"
    // property forces the first pass: unset it reads as false, so the grid is placed even if
    // m_narrowPanel already matches.
    if (narrow != m_narrowPanel || !m_kpiBox->property("laid").toBool()) {
        m_narrowPanel = narrow;
        m_kpiBox->setProperty("laid", true);
        // The cast relies on buildPanel() giving m_kpiBox a QGridLayout; another layout there
        // would break it.
        auto *grid = static_cast<QGridLayout *>(m_kpiBox->layout());
        for (int i = 0; i < m_kpis.size(); ++i) {
            grid->removeWidget(m_kpis.at(i));
            // Narrow puts two tiles in a row: index 3 goes to row 1, column 1. Wide puts it in row
            // 0, column 3.
            grid->addWidget(m_kpis.at(i), narrow ? i / 2 : 0, narrow ? i % 2 : i);
        }
    }
    m_subtitle->setVisible(!m_narrowPanel);
    m_hide->setVisible(!m_narrowPanel);
    for (QToolButton *tool : std::as_const(m_tools))
        tool->setToolButtonStyle((tool == m_addTool ? addLabel : toolLabels) ? Qt::ToolButtonTextBesideIcon
                                                                             : Qt::ToolButtonIconOnly);
    m_panel->setVisible(m_headerVisible);
    // On a phone the bar stays even with the panel open: the panel's hide button is gone there,
    // and the bar's arrow is the way to fold it.
    m_bar->setVisible(compact || !m_headerVisible);
    m_barArrow->setIcon(AppIcons::icon(m_headerVisible ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
                                       ThemeTokens::current().primary, 20));
    m_barArrow->setToolTip(m_headerVisible ? t("scolarite_view_header_hide") : t("scolarite_view_header_show"));
}

// Tests the controller for both parts, which then dereference it freely, so they should be reached
// through here.
void UsersView::refresh()
{
    if (!m_controller)
        return;
    refreshPanel();
    refreshBody();
}

// Writes the controller's state into the panel, the bar and the search row. Visibility that
// depends on width is left to layOutForWidth(), whereas rights and running refreshes are handled
// here.
void UsersView::refreshPanel()
{
    UsersApiController &c = *m_controller;
    const UserListRules::Stats stats = UserListRules::statsOf(c.users(), c.totalUsers());
    m_kpis.at(0)->setValue(QString::number(stats.total));
    if (m_kpis.size() == 4) {
        m_kpis.at(1)->setValue(QString::number(stats.active));
        m_kpis.at(1)->setTrend(KpiTile::Trend::None, UserListRules::percentText(stats.activeShare));
        m_kpis.at(2)->setValue(QString::number(stats.inactive));
        m_kpis.at(2)->setTrend(KpiTile::Trend::None, UserListRules::percentText(stats.inactiveShare));
        m_kpis.at(3)->setValue(QString::number(stats.deleted));
    }
    // The filter buttons light up on criteriaFiltersCount(), while refreshBody() words its empty
    // state on activeFiltersCount(). The two counts are separate calls and should not be swapped
    // without checking both uses.
    const bool filtered = c.criteriaFiltersCount() > 0;
    m_filtersTool->setProperty("on", filtered);
    m_cardsTool->setProperty("on", !c.isTableView());
    m_tableTool->setProperty("on", c.isTableView());
    // The add tool always carries the "on" look, which sets it off from its neighbours as the main
    // action.
    m_addTool->setProperty("on", true);
    // Both add buttons follow the right to create, so neither the panel nor the bar offers it to a
    // user who lacks it.
    m_addTool->setVisible(c.canCreate());
    m_barAdd->setVisible(c.canCreate());
    m_refreshTool->setEnabled(!c.isRefreshing());
    m_barRefresh->setEnabled(!c.isRefreshing());
    m_barFilters->setProperty("on", filtered);
    m_searchFilters->setProperty("on", filtered);
    // The button shows where a click leads, not the present state: the grid icon while the table
    // is shown, the list icon while the cards are.
    m_barView->setIcon(AppIcons::icon(c.isTableView() ? QStringLiteral("grid") : QStringLiteral("list"),
                                      ThemeTokens::current().primary, 20));
    m_barView->setToolTip(c.isTableView() ? t("common_grid_mode") : t("common_list_mode"));
    // This counts the rows left after filtering, so it can differ from the total in the first
    // tile.
    m_count->setText(t("users_header_count").replace(QStringLiteral("{count}"), QString::number(c.filteredUsers().size())));
    // A query changed elsewhere is copied into the field, but not while it has the focus: a redraw
    // in the middle of typing would otherwise replace the user's text.
    if (m_search->query() != c.searchQuery() && !m_search->edit()->hasFocus())
        m_search->setQuery(c.searchQuery());
    // Qt does not reapply a style sheet when a dynamic property changes, so the [on="true"] rules
    // take effect only after this unpolish and polish. A widget that gains an "on" property must
    // be added here.
    for (QWidget *w : {static_cast<QWidget *>(m_filtersTool), static_cast<QWidget *>(m_cardsTool),
                       static_cast<QWidget *>(m_tableTool), static_cast<QWidget *>(m_addTool),
                       static_cast<QWidget *>(m_barFilters), static_cast<QWidget *>(m_searchFilters)}) {
        w->style()->unpolish(w);
        w->style()->polish(w);
    }
}

// The order of the tests is the rule: locked, then a first load, then rows, then an error, and the
// empty message last. Each branch returns, so a later one can rely on the earlier ones having
// failed.
void UsersView::refreshBody()
{
    UsersApiController &c = *m_controller;
    const bool loading = c.isLoading() || c.isRefreshing();
    // Comes first so that a missing right hides even rows already held. The action is cleared
    // because the StateView is shared and may still carry the button of an earlier state.
    if (c.state() == ListState::Locked) {
        m_state->setKind(StateView::Kind::Locked);
        m_state->setTitle(t("error_unauthorized"));
        m_state->setMessage(t("common_no_permission"));
        m_state->setAction({}, {});
        m_body->setCurrentWidget(m_state);
        return;
    }
    // The spinner replaces the page only when there is nothing to show. A refresh with users
    // already held keeps them on screen.
    if (loading && c.users().isEmpty()) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    // Loading alone is enough here, since users are held by now. If 20 are held and the filter
    // leaves none, the list page stays during the request and the "no results" message does not
    // flash up.
    if (!c.filteredUsers().isEmpty() || loading) {
        m_body->setCurrentWidget(m_listPage);
        m_offline->setVisible(c.offline());
        m_more->setVisible(c.isLoadingMore());
        // The end note needs at least one user, so it does not appear under a list that has
        // nothing in it.
        m_end->setVisible(!c.hasMoreUsers() && !c.users().isEmpty());
        m_footer->setVisible(c.isTableView());
        m_footer->setState(c.page(), c.perPage(), int(c.totalUsers()));
        return;
    }
    // From here on no load is running and no row passes the filters; what remains is to say why
    // and to offer a way out.
    const bool filtered = c.activeFiltersCount() > 0;
    if (c.state() == ListState::Error && c.users().isEmpty() && !filtered) {
        m_state->setKind(StateView::Kind::Error);
        m_state->setTitle(t("users_load_error"));
        m_state->setMessage(c.errorMessage());
        m_state->setAction(t("common_refresh"), [this]() {
            if (m_controller)
                m_controller->refreshOnScreenEnter();
        });
        m_body->setCurrentWidget(m_state);
        return;
    }
    m_state->setKind(StateView::Kind::Empty);
    m_state->setTitle(filtered ? t("users_no_results_filtered") : t("users_no_results"));
    m_state->setMessage(filtered ? t("users_empty_filter_hint") : t("users_empty_create_hint"));
    // The button matches the cause: reset when filters hide the rows, add when the list is bare
    // and the user may create. The last branch clears the action, or a reset button from an
    // earlier state would remain.
    if (filtered) {
        m_state->setAction(t("common_reset_filters"), [this]() {
            if (m_controller)
                m_controller->resetFilters();
        });
    } else if (c.canCreate()) {
        m_state->setAction(t("users_add"), [this]() { openAddForm(); });
    } else {
        m_state->setAction({}, {});
    }
    m_body->setCurrentWidget(m_state);
}

// Shared by the filter buttons of the panel, the bar and the search row. The roles are requested
// before the sheet opens, because its role choice draws on them.
void UsersView::openFilters()
{
    if (!m_controller)
        return;
    m_controller->ensureRolesLoaded();
    UsersFilterSheet::open(*m_controller, window());
}

void UsersView::openAddForm()
{
    if (!m_controller)
        return;
    m_controller->ensureRolesLoaded();
    // addUser() decides whether the form may open; on false nothing is shown from here. The false
    // passed to the dialog means a new user, where openEditForm() passes true.
    if (m_controller->addUser())
        UserFormDialog::open(*m_controller, false, window());
}

// Reached from the row's edit button, the row menu and the details dialog, so the editUser() check
// here covers all three.
void UsersView::openEditForm(const User &user)
{
    if (m_controller && m_controller->editUser(user))
        UserFormDialog::open(*m_controller, true, window());
}

// Turns the list's action words into calls; a word not handled below is ignored. The row is looked
// up again because the list may have changed since the click, and a row with no user ends the
// call.
void UsersView::onAction(int row, const QString &action)
{
    if (!m_controller)
        return;
    const std::optional<User> user = m_controller->userAt(row);
    if (!user)
        return;
    if (action == QLatin1String("tap")) {
        // A card without the view right is inert; a row asks the controller.
        if (m_controller->isTableView() || m_controller->canView())
            m_controller->viewUserDetails(*user);
        return;
    }
    if (action == QLatin1String("view")) {
        m_controller->viewUserDetails(*user);
        return;
    }
    if (action == QLatin1String("edit")) {
        openEditForm(*user);
        return;
    }
    if (action == QLatin1String("more"))
        openMenu(row);
}

void UsersView::openMenu(int row)
{
    const std::optional<User> user = m_controller ? m_controller->userAt(row) : std::nullopt;
    if (!user)
        return;
    const UserRowActions::Context context = m_controller->actionContext(*user);
    // Cards and table rows have different menus for the same user and rights, so the mode is read
    // at the moment of opening.
    const QList<UserRowActions::Action> actions = m_controller->isTableView()
                                                      ? UserRowActions::rowMenu(*user, context)
                                                      : UserRowActions::cardMenu(*user, context);
    // With no action allowed, no sheet is opened, rather than one with a title alone.
    if (actions.isEmpty())
        return;
    ActionSheet::Options options;
    options.title = user->fullName();
    // The sheet's entries are added in the order of actions, so the index it reports can be used
    // in that list. The last value is true only for a real deletion: for a user already deleted,
    // the same action is not marked.
    for (UserRowActions::Action action : actions)
        options.actions << ActionSheet::Action{AppTranslations::tr(UserRowActions::labelKey(action, *user)),
                                               usersActionIcon(action, *user),
                                               action == UserRowActions::Action::Delete && !user->isDeleted};
    // The sheet stays open while the list may reload, so the callback keeps a copy of the user and
    // not the row number, which could by then point to someone else. The QPointer covers a view
    // destroyed in the meantime.
    QPointer<UsersView> screen(this);
    const User chosenUser = *user;
    ActionSheet::open(options, [screen, actions, chosenUser](int index) {
        if (!screen || !screen->m_controller || index < 0 || index >= actions.size())
            return;
        // Edit is taken apart from the rest because it needs this view to open the form; the other
        // actions go to the controller.
        const UserRowActions::Action action = actions.at(index);
        if (action == UserRowActions::Action::Edit)
            screen->openEditForm(chosenUser);
        else
            screen->m_controller->runAction(action, chosenUser);
    }, window());
}

// Runs again when the theme tokens change, since the translucent colours are worked out from the
// tokens here and would otherwise keep the old theme.
void UsersView::applyStyle()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    const QString from = UsersPalette::css(tokens.primary, 0.85);
    // The sheet is set on the view and reaches its children through their object names, so
    // renaming a widget in a build method means changing its selector too. In each rule, arg()
    // fills the %1 and %2 marks with computed colours, while the names in braces are left in the
    // text for the builder.
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#users_header_panel"),
                  QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 %1,stop:1 {primary});"
                                 "border-radius:{radius.xl};")
                      .arg(from))
            .rule(QStringLiteral("#users_header_title"),
                  QStringLiteral("color:{onPrimary};font-size:{type.headline};font-weight:800;background:transparent;"))
            .rule(QStringLiteral("#users_header_subtitle"),
                  QStringLiteral("color:%1;font-size:{type.small};background:transparent;")
                      .arg(UsersPalette::css(tokens.onPrimary, 0.8)))
            .rule(QStringLiteral("#users_header_icon"), QStringLiteral("background:transparent;"))
            .rule(QStringLiteral("#users_header_panel QToolButton"),
                  QStringLiteral("color:{onPrimary};background:%1;border:1px solid %2;border-radius:{radius.md};"
                                 "padding:6px 10px;font-weight:600;")
                      .arg(UsersPalette::css(tokens.onPrimary, 0.12), UsersPalette::css(tokens.onPrimary, 0.25)))
            .rule(QStringLiteral("#users_header_panel QToolButton[on=\"true\"]"),
                  QStringLiteral("background:%1;").arg(UsersPalette::css(tokens.onPrimary, 0.30)))
            .rule(QStringLiteral("#users_header_hide"), QStringLiteral("border:none;background:transparent;"))
            .rule(QStringLiteral("#users_collapsed_bar"),
                  QStringLiteral("background:{card};border:1px solid {border};border-radius:{radius.lg};"))
            .rule(QStringLiteral("#users_header_count"),
                  QStringLiteral("color:{primary};font-weight:700;font-size:{type.body};"))
            .rule(QStringLiteral("QToolButton[on=\"true\"]#users_bar_filters, QToolButton[on=\"true\"]#users_search_filters"),
                  QStringLiteral("background:{errorContainer};border-radius:{radius.md};"))
            .rule(QStringLiteral("#users_offline_note"),
                  QStringLiteral("color:{warning};background:{warningContainer};border-radius:{radius.md};"
                                 "padding:{space.sm};font-size:{type.small};"))
            .rule(QStringLiteral("#users_loading_more, #users_loading_text"),
                  QStringLiteral("color:{textMuted};font-size:{type.small};"))
            .rule(QStringLiteral("#users_end_of_list"),
                  QStringLiteral("color:{textMuted};font-style:italic;font-size:{type.small};padding:{space.sm};"))
            .build());
}

} // namespace app
