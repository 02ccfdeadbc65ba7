/*
 * Builds the role list screen once, then keeps it in step with the controller, which holds the
 * data, the rights and the view mode. User input goes to the controller, and its signals come back
 * to the refresh methods, which read its present state instead of carrying values along. Tiles are
 * never updated in place: a change of rows, rights, view mode or column count throws them all away
 * in rebuildTiles(), which then sizes the cards and picks the body page through refreshBody().
 * That method also brings the header and the error banner up to date.
 */
#include "app/modules/roles/views/role_api_view.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/core/navigation/router.h"
#include "app/modules/roles/controllers/role_api_controller.h"
#include "app/modules/roles/widgets/role_form_panel.h"
#include "app/modules/roles/widgets/role_tile.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/list_screen_header.h"
#include "app/widgets/filter_bar.h"
#include "app/widgets/permission_pages.h"
#include "app/widgets/state_view.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// Names the school choice in the filter bar and is also the key its value is read back under, so
// both uses must share this one constant.
const QString kRolesSchoolChoice = QStringLiteral("school");

} // namespace

// Keeps only a reference to the controller, so the controller must outlive the view. All the
// widgets are made here before any signal is connected, because the refresh methods use their
// pointers without null checks.
RoleApiView::RoleApiView(RoleApiController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("roles_view"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new PermissionPages(QStringLiteral("roles"), this);
    outer->addWidget(m_pages);

    QWidget *content = m_pages->content();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.sm);
    column->setSpacing(tokens.spacing.md);

    auto *header = new ListScreenHeader({QStringLiteral("roles"), QStringLiteral("key"), t("nav_roles"), t("common_refresh"), t("roles_add"), true},
                                        content);
    // The header owns these widgets; the view only keeps pointers so that it can fill, enable and
    // connect them.
    m_count = header->countLabel();
    m_layout = header->layoutButton();
    m_refresh = header->refreshButton();
    m_add = header->addButton();
    column->addWidget(header);

    m_error = new QLabel(content);
    m_error->setObjectName(QStringLiteral("roles_error"));
    m_error->setWordWrap(true);
    column->addWidget(m_error);

    m_filters = new FilterBar(content);
    m_filters->setObjectName(QStringLiteral("roles_filters"));
    m_filters->addSearch(t("roles_search"), RoleApiController::kSearchDelayMs);
    // Only the "all schools" entry, with an invalid value, exists at first. refreshSchools() fills
    // in the others once the controller has them.
    m_school = m_filters->addChoice(kRolesSchoolChoice, {{t("roles_filter_all_schools"), QVariant()}});
    m_school->setToolTip(t("roles_filter_school"));
    column->addWidget(m_filters);

    m_body = new QStackedWidget(content);
    m_loading = new QLabel(t("roles_loading"), m_body);
    m_loading->setObjectName(QStringLiteral("roles_loading"));
    m_loading->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_loading);
    m_empty = new StateView(StateView::Kind::Empty, t("roles_empty"), t("roles_start_adding"), m_body);
    m_body->addWidget(m_empty);
    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("roles_scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_tilesHolder = new QWidget(m_scroll);
    m_tilesHolder->setObjectName(QStringLiteral("roles_tiles"));
    m_grid = new QGridLayout(m_tilesHolder);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(tokens.spacing.lg);
    m_grid->setAlignment(Qt::AlignTop);
    m_scroll->setWidget(m_tilesHolder);
    // The viewport can change width without the view being resized, for instance when a scroll bar
    // appears, so its own resize events are watched in eventFilter().
    m_scroll->viewport()->installEventFilter(this);
    m_body->addWidget(m_scroll);
    column->addWidget(m_body, 1);

    // The signal brings the values of every filter together. Each one is compared with what the
    // controller already holds, so typing in the search does not set the school again, and
    // choosing a school does not submit the search again.
    connect(m_filters, &FilterBar::filtersChanged, this, [this](const QVariantMap &values) {
        const QString search = values.value(QStringLiteral("search")).toString();
        if (search != m_controller.query().search) {
            m_controller.setSearch(search);
            m_controller.submitSearch();
        }
        const QVariant school = values.value(kRolesSchoolChoice);
        // The "all schools" entry holds an invalid value and must become nullopt. Converting it
        // directly would give 0, which would then be taken for a school's id.
        const std::optional<qint64> chosen =
            school.isValid() && !school.isNull() ? std::optional<qint64>(school.toLongLong()) : std::nullopt;
        if (chosen != m_controller.selectedInstanceId())
            m_controller.setInstanceFilter(chosen);
    });
    connect(m_layout, &QToolButton::clicked, &controller, &RoleApiController::toggleViewMode);
    connect(m_refresh, &QToolButton::clicked, this, [this]() { m_controller.refreshData(); });
    // The dialog opens only if the controller agrees to show the form; editing a tile follows the
    // same pattern with editRole().
    connect(m_add, &QPushButton::clicked, this, [this]() {
        if (m_controller.showForm())
            openForm();
    });
    connect(&controller, &RoleApiController::pageChanged, this, &RoleApiView::refreshHeader);
    connect(&controller, &RoleApiController::stateChanged, this, &RoleApiView::refreshBody);
    connect(&controller, &RoleApiController::rowsChanged, this, &RoleApiView::rebuildTiles);
    connect(&controller, &RoleApiController::busyChanged, this, &RoleApiView::refreshHeader);
    connect(&controller, &RoleApiController::busyChanged, this, &RoleApiView::refreshBody);
    // The rights are handed to each tile when it is built, so a change of rights goes through
    // refreshPage(), which rebuilds the tiles as well as choosing the page.
    connect(&controller, &RoleApiController::permissionsChanged, this, &RoleApiView::refreshPage);
    connect(&controller, &RoleApiController::permissionsLoadedChanged, this, &RoleApiView::refreshPage);
    connect(&controller, &RoleApiController::instancesChanged, this, &RoleApiView::refreshSchools);
    // Rows and cards are different shapes of tile, fixed at construction, so switching the view
    // needs a rebuild and not just a new layout.
    connect(&controller, &RoleApiController::viewChanged, this, [this]() {
        applyLayoutIcon();
        rebuildTiles();
    });
    // Without a current router the connection is skipped, and coming back to this screen then
    // triggers no refresh from here.
    if (Router *router = Router::current())
        connect(router, &Router::didPopNext, this, [this](const QString &route) {
            if (route == QLatin1String("/roles"))
                m_controller.refreshOnScreenEnter();
        });
    // Signals sent before the connections above were made are lost, so the present state is read
    // once by hand.
    applyLayoutIcon();
    refreshPage();
    refreshSchools();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

QString RoleApiView::pageShown() const
{
    return m_pages->shown();
}

QString RoleApiView::bodyShown() const
{
    if (m_body->currentWidget() == m_loading)
        return QStringLiteral("loading");
    return m_body->currentWidget() == m_empty ? QStringLiteral("empty") : QStringLiteral("roles");
}

// Asks for the data on the first show only; later returns to the route are handled by the router
// connection. The zero timer puts the request off until control is back in the event loop, so the
// show event finishes first. With the view as its context, the call is dropped if the view is
// destroyed before then.
void RoleApiView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_entered)
        return;
    m_entered = true;
    QTimer::singleShot(0, this, [this]() { m_controller.refreshOnScreenEnter(); });
}

// Rebuilds only when the new width crosses a column limit. In list view columnsFor() stays at 1,
// so resizing there never rebuilds the tiles.
void RoleApiView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (columnsFor() != m_columns)
        rebuildTiles();
}

bool RoleApiView::eventFilter(QObject *watched, QEvent *event)
{
    // The cards' height follows the width the list really has.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        sizeCards();
    // The event is only observed. It is passed on so that the scroll area still handles its own
    // resize.
    return QWidget::eventFilter(watched, event);
}

void RoleApiView::refreshPage()
{
    m_pages->showFor(m_controller.permissionsLoaded(), m_controller.canView());
    m_add->setVisible(m_controller.canCreate());
    m_school->setVisible(m_controller.isPlatformUser());
    refreshHeader();
    rebuildTiles();
}

// The count, the refresh button and the banner are set together. A failed load shows the
// controller's message, or a general translated one when that is empty; in any other state the
// text is cleared and the banner hidden.
void RoleApiView::refreshHeader()
{
    m_count->setText(QStringLiteral("%1 %2").arg(m_controller.total()).arg(t("roles_count")));
    m_refresh->setEnabled(!m_controller.busy());
    const bool failed = m_controller.state() == ListState::Error;
    m_error->setText(failed ? (m_controller.errorMessage().isEmpty() ? t("roles_load_error")
                                                                     : m_controller.errorMessage())
                            : QString());
    m_error->setVisible(failed);
}

void RoleApiView::refreshBody()
{
    refreshHeader();
    const ListState state = m_controller.state();
    const bool empty = m_controller.items().isEmpty();
    // The loading page is for an empty list only, so rows already on screen stay there during a
    // refresh. Idle while busy counts as loading too, which keeps the "no roles" text from showing
    // before the first answer.
    if (empty && (state == ListState::Loading || (state == ListState::Idle && m_controller.busy()))) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (!empty) {
        m_body->setCurrentWidget(m_scroll);
        return;
    }
    // One state widget serves both cases below, so each branch sets the kind, the title and the
    // message; leaving one out would keep the text of the previous case.
    const QString search = m_controller.query().search;
    if (state == ListState::Locked) {
        m_empty->setKind(StateView::Kind::Locked);
        m_empty->setTitle(t("common_no_permission"));
        m_empty->setMessage(QString());
    } else {
        m_empty->setKind(StateView::Kind::Empty);
        m_empty->setTitle(t("roles_empty"));
        m_empty->setMessage(search.isEmpty() ? t("roles_start_adding")
                                             : t("roles_no_results_search").replace(QStringLiteral("{query}"), search));
    }
    m_body->setCurrentWidget(m_empty);
}

// Refills the school list from the controller and selects its present choice again.
void RoleApiView::refreshSchools()
{
    m_school->setVisible(m_controller.isPlatformUser());
    // Clearing and filling a combo box changes its current index. Blocking its signals keeps that
    // from being taken for a choice made by the user.
    const QSignalBlocker blocker(m_school);
    m_school->clear();
    m_school->addItem(t("roles_filter_all_schools"), QVariant());
    for (const RoleApiController::SchoolOption &option : m_controller.filterInstances())
        m_school->addItem(option.nom, option.id);
    const std::optional<qint64> chosen = m_controller.selectedInstanceId();
    // findData() gives -1 when the chosen id is not in the list, and max() turns that into 0, the
    // "all schools" entry, so the combo box never ends up with nothing selected.
    m_school->setCurrentIndex(chosen ? std::max(0, m_school->findData(*chosen)) : 0);
    m_school->setEnabled(!m_controller.isLoadingInstances());
}

// The column count follows the width of the whole window, not that of this view. It must be at
// least 1, because rebuildTiles() and sizeCards() divide by it.
int RoleApiView::columnsFor() const
{
    if (!m_controller.isGridView())
        return 1;
    const QWidget *host = window();
    return ResponsiveLayout::largeTileColumns(host ? host->width() : width());
}

void RoleApiView::rebuildTiles()
{
    // A rebuild can be started from inside a tile's own signal, such as a delete request, so the
    // old tiles are deleted later and not at once. They are hidden straight away so that they do
    // not show among the new ones until then.
    for (RoleTile *tile : std::as_const(m_tiles)) {
        m_grid->removeWidget(tile);
        tile->hide();
        tile->deleteLater();
    }
    m_tiles.clear();
    m_columns = columnsFor();
    const bool grid = m_controller.isGridView();
    RoleTile::Rights rights;
    rights.assign = m_controller.canAssignPermissions();
    rights.edit = m_controller.canEdit();
    rights.remove = m_controller.canDelete();
    const QList<Role> &roles = m_controller.items();
    for (int i = 0; i < roles.size(); ++i) {
        const Role &role = roles.at(i);
        auto *tile = new RoleTile(role, grid ? RoleTile::Shape::Card : RoleTile::Shape::Row, rights,
                                  m_controller.schoolLineOf(role), RoleApiController::createdLineOf(role),
                                  m_tilesHolder);
        // Tiles fill the grid row by row: with 3 columns, the tile at index 5 goes to row 1,
        // column 2.
        m_grid->addWidget(tile, i / m_columns, i % m_columns);
        connect(tile, &RoleTile::assignRequested, this, [this](const Role &r) { m_controller.openPermissions(r); });
        connect(tile, &RoleTile::editRequested, this, [this](const Role &r) {
            if (m_controller.editRole(r))
                openForm();
        });
        connect(tile, &RoleTile::deleteRequested, this, [this](const Role &r) { m_controller.deleteRole(r); });
        m_tiles << tile;
    }
    // The grid keeps the stretch of columns it no longer uses. Going from 4 columns to 2 must set
    // the last two back to 0, or they would still take a share of the width.
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnStretch(c, c < m_columns ? 1 : 0);
    // The rows keep their height; the space left stays below them.
    for (int r = 0; r < m_grid->rowCount(); ++r)
        m_grid->setRowStretch(r, 0);
    // Rounding up gives the first row after the tiles: 7 roles in 3 columns fill rows 0 to 2, and
    // (7 + 2) / 3 = 3 takes the stretch. The loop above comes first because the grid's row count
    // does not shrink, and an earlier, longer list would leave its stretch behind.
    m_grid->setRowStretch(int((roles.size() + m_columns - 1) / m_columns), 1);
    sizeCards();
    refreshBody();
}

// Rows are left at their natural height. No card height has to be undone when switching to the
// list, since the switch builds new tiles.
void RoleApiView::sizeCards()
{
    if (!m_controller.isGridView() || m_tiles.isEmpty())
        return;
    // A card is 1.2 times as wide as it is tall, and never shorter than
    // its content.
    const int spacing = m_grid->horizontalSpacing();
    const int available = m_scroll->viewport()->width();
    // The gaps between columns are taken off first. With 1000 pixels, 3 columns and a spacing of
    // 16, a card is (1000 - 32) / 3 = 322 wide and so 268 tall, unless its content needs more.
    const int cardWidth = (available - (m_columns - 1) * spacing) / m_columns;
    for (RoleTile *tile : std::as_const(m_tiles))
        tile->setFixedHeight(std::max(tile->minimumSizeHint().height(), int(cardWidth / 1.2)));
}

// The button shows the view a click would lead to, not the present one: in grid view it has the
// list icon and tip.
void RoleApiView::applyLayoutIcon()
{
    const bool grid = m_controller.isGridView();
    m_layout->setToolTip(t(grid ? "roles_list_view" : "roles_grid_view"));
    m_layout->setIcon(AppIcons::icon(grid ? QStringLiteral("list") : QStringLiteral("grid"),
                                     ThemeTokens::current().onPrimary, 20));
}

// The same panel serves adding and editing, and it is given nothing but the controller. The
// handlers in this view therefore call showForm() or editRole() first and open the dialog only
// when that returns true.
void RoleApiView::openForm()
{
    RoleApiController *controller = &m_controller;
    AppFormDialog::Options options;
    options.maxWidth = 500;
    showAppFormDialog([controller](QWidget *) -> QWidget * { return new RoleFormPanel(*controller); }, options,
                      window());
}

// The selectors match the object names given to the widgets in this view, so renaming a widget
// without its rule here silently loses its style.
void RoleApiView::applyStyle()
{
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#roles_content, #roles_tiles"), QStringLiteral("background:{background};"))
            .rule(QStringLiteral("#roles_scroll"), QStringLiteral("background:transparent;border:none;"))
            .rule(QStringLiteral("#roles_error"),
                  QStringLiteral("background:{errorContainer};color:{error};border:1px solid {errorBorder};"
                                 "border-radius:{radius.md};padding:{space.sm} {space.md};"))
            .rule(QStringLiteral("#roles_loading"), QStringLiteral("color:{primary};font-size:{type.bodyLarge};"))
            .build());
}

} // namespace app
