/*
 * Builds the classes list screen, a foldable header with figures and tool chips, a compact bar,
 * filters, a paged list and its footer, and keeps it in step with a controller that holds the
 * data, the rights and the display modes. User actions go to the controller, whose signals come
 * back to the refresh methods and to applyLayout, which read its state again instead of keeping a
 * copy. The view's own state is whether the header is open and two flags for things done once. The
 * first load waits for the first show, and a return to the route loads again. Forms, dialogs and
 * row actions open over the window.
 */
#include "app/modules/classes/views/classes_view.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/core/navigation/router.h"
#include "app/modules/classes/controllers/classe_form.h"
#include "app/modules/classes/controllers/classe_list_controller.h"
#include "app/modules/classes/widgets/classe_form_panel.h"
#include "app/modules/classes/widgets/classes_import_panel.h"
#include "app/translations/app_translations.h"
#include "app/widgets/action_sheet.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/filter_bar.h"
#include "app/widgets/kpi_tile.h"
#include "app/widgets/pagination_footer.h"
#include "app/widgets/permission_pages.h"
#include "app/widgets/responsive_list.h"
#include "app/widgets/state_view.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// Fills the {count} placeholder of the translated text, so 12 gives the same sentence with "12" in
// its place. A translation without the placeholder comes back unchanged, with no number.
QString classesCountText(int count)
{
    return t("classe_api_header_count").replace(QStringLiteral("{count}"), QString::number(count));
}

} // namespace

// Creates the widgets first, then connects the signals, then brings everything to the controller's
// present state. The order matters because the refresh methods and applyLayout use the widgets of
// both the bar and the header without checking for null.
ClassesView::ClassesView(ClasseListController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("classes_view"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new PermissionPages(QStringLiteral("classes"), this);
    outer->addWidget(m_pages);

    // The widgets of the screen go in the content page, not directly in this view, so that
    // refreshPage can show another page in their place according to the rights.
    QWidget *content = m_pages->content();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.sm);
    column->setSpacing(tokens.spacing.md);
    // The bar and the header are created as children of this view; adding them to the column gives
    // them the content page as parent, so they are hidden along with it.
    m_collapsed = buildCollapsedBar();
    column->addWidget(m_collapsed);
    m_header = buildHeader();
    column->addWidget(m_header);

    m_filters = new FilterBar(content);
    m_filters->setObjectName(QStringLiteral("classes_filters"));
    m_filters->addSearch(t("classe_api_search_hint"), ClasseListController::kSearchDelayMs);
    // The empty value stands for no cycle filter. This one entry is a start: refreshCycles
    // rebuilds the list with the cycles the controller knows.
    m_filters->addChoice(ClasseListController::kCycleFilter, {{t("classe_api_cycle_all"), QString()}});
    column->addWidget(m_filters);

    m_list = new ResponsiveList(content);
    m_list->setObjectName(QStringLiteral("classes_list"));
    m_list->setModel(controller.model());
    m_list->setColumns({0, 1, 2});
    m_empty = new StateView(StateView::Kind::Empty, t("classe_api_empty_title"), t("classe_api_empty_hint"));
    m_empty->setObjectName(QStringLiteral("classes_empty"));
    m_list->setPlaceholder(m_empty);
    column->addWidget(m_list, 1);

    m_footer = new PaginationFooter(content);
    m_footer->setObjectName(QStringLiteral("classes_pages"));
    column->addWidget(m_footer);

    // One signal carries the values of all the filters, so each is compared with the controller's
    // before being passed on. Choosing another cycle while the search text is unchanged thus calls
    // filterByCycle alone, and a signal that changes nothing starts no request from here. When
    // both differ, the search goes first.
    connect(m_filters, &FilterBar::filtersChanged, this, [this](const QVariantMap &values) {
        const QString search = values.value(QStringLiteral("search")).toString();
        const QString cycle = values.value(ClasseListController::kCycleFilter).toString();
        if (search != m_controller.searchText()) {
            m_controller.setSearch(search);
            m_controller.submitSearch();
        }
        if (cycle != m_controller.selectedCycle())
            m_controller.filterByCycle(cycle);
    });
    connect(m_list, &ResponsiveList::activated, this, &ClassesView::showRowActions);
    connect(m_footer, &PaginationFooter::pageRequested, &controller, &ClasseListController::goToPage);
    // The footer is set from the controller at each page change and hidden when everything fits on
    // one page: a lastPage of 1 hides it, 2 shows it. The header is refreshed too, since its count
    // and figures can change with the page.
    connect(&controller, &ClasseListController::pageChanged, this, [this]() {
        m_footer->setState(m_controller.page(), m_controller.query().pageSize, int(m_controller.total()));
        m_footer->setVisible(m_controller.lastPage() > 1);
        refreshHeader();
    });
    connect(&controller, &ClasseListController::rowsChanged, this, &ClassesView::refreshHeader);
    connect(&controller, &ClasseListController::stateChanged, this, &ClassesView::refreshEmpty);
    connect(&controller, &ClasseListController::permissionsChanged, this, &ClassesView::refreshPage);
    connect(&controller, &ClasseListController::permissionsLoadedChanged, this, &ClassesView::refreshPage);
    connect(&controller, &ClasseListController::viewChanged, this, &ClassesView::applyLayout);
    connect(&controller, &ClasseListController::refreshingChanged, this, &ClassesView::refreshToolbar);
    connect(&controller, &ClasseListController::importChanged, this, &ClassesView::refreshToolbar);
    connect(&controller, &ClasseListController::cyclesChanged, this, &ClassesView::refreshCycles);
    // Back from a page opened above (a class's detail): everything again.
    if (Router *router = Router::current())
        connect(router, &Router::didPopNext, this, [this](const QString &route) {
            // Other routes are ignored, so a return to a different page does not reload this list.
            if (route == QLatin1String("/classes"))
                m_controller.refreshOnScreenEnter();
        });

    // The signals connected above report later changes only, so the state already in the
    // controller is read here by hand. The footer stays hidden until a pageChanged reports more
    // than one page.
    m_footer->setVisible(false);
    refreshCycles();
    refreshPage();
    applyLayout();
    // A theme change runs applyStyle alone. Margins and spacings were read from the tokens during
    // construction and keep those values; a size that must follow the theme belongs in applyStyle.
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

ClassesView::~ClassesView() = default;

// Makes a header button with a white icon, meant for the coloured background. It has no text yet:
// the caller or applyLayout gives one, and applyLayout also decides whether the text is displayed.
QToolButton *ClassesView::toolChip(const QString &objectName, const QString &icon, QWidget *parent)
{
    auto *chip = new QToolButton(parent);
    chip->setObjectName(objectName);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    chip->setIcon(AppIcons::icon(icon, Qt::white, 18));
    return chip;
}

// Builds the open form of the header and fills the members that refreshHeader, refreshToolbar and
// applyLayout work on later. The figures start at 0 and the count empty until the controller
// reports rows or a page.
QWidget *ClassesView::buildHeader()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("classes_header"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(tokens.spacing.xl, tokens.spacing.lg, tokens.spacing.xl, tokens.spacing.lg);
    column->setSpacing(tokens.spacing.md);

    auto *titleRow = new QHBoxLayout();
    auto *icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("classes_header_icon"));
    // The pixmap is drawn for the screen's pixel ratio, which keeps it sharp on a high-density
    // display.
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("school"), Qt::white, 26, devicePixelRatioF()));
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    titleRow->addWidget(icon);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_title = new QLabel(t("classe_api_title"), panel);
    m_title->setObjectName(QStringLiteral("classes_header_title"));
    m_count = new QLabel(panel);
    m_count->setObjectName(QStringLiteral("classes_header_count"));
    texts->addWidget(m_title);
    texts->addWidget(m_count);
    titleRow->addLayout(texts, 1);
    m_hideHeader = new QToolButton(panel);
    m_hideHeader->setObjectName(QStringLiteral("classes_header_hide"));
    m_hideHeader->setToolTip(t("scolarite_view_header_hide"));
    m_hideHeader->setIcon(AppIcons::icon(QStringLiteral("chevron-up"), Qt::white, 20));
    m_hideHeader->setCursor(Qt::PointingHandCursor);
    connect(m_hideHeader, &QToolButton::clicked, this, &ClassesView::toggleHeader);
    titleRow->addWidget(m_hideHeader, 0, Qt::AlignTop);
    column->addLayout(titleRow);

    auto *body = new QHBoxLayout();
    body->setSpacing(tokens.spacing.md);
    auto *figures = new QGridLayout();
    figures->setSpacing(tokens.spacing.sm);
    // The order of these tiles is a contract with refreshHeader, which fills them by position:
    // total, with cycle, without cycle, cycles. Adding or moving a tile means changing the list of
    // values there in the same way.
    const QList<QPair<const char *, QString>> tiles{{"classe_api_stats_total", QStringLiteral("school")},
                                                    {"classe_api_stats_with_cycle", QStringLiteral("check")},
                                                    {"classe_api_stats_without_cycle", QStringLiteral("info")},
                                                    {"classe_api_stats_cycles", QStringLiteral("layers")}};
    for (int i = 0; i < tiles.size(); ++i) {
        auto *tile = new KpiTile(t(tiles[i].first), QStringLiteral("0"), tiles[i].second, panel);
        tile->setMinimumWidth(140);
        m_tiles << tile;
        // Two tiles a row: index 1 goes to row 0, column 1, and index 2 to row 1, column 0.
        figures->addWidget(tile, i / 2, i % 2);
    }
    body->addLayout(figures, 1);

    m_toolbar = new QWidget(panel);
    m_toolbar->setObjectName(QStringLiteral("classes_toolbar"));
    auto *chips = new QGridLayout(m_toolbar);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(tokens.spacing.sm);
    // The first two chips get no text here because theirs depends on the current mode; applyLayout
    // sets it, and sets their highlight too.
    m_filtersChip = toolChip(QStringLiteral("classes_tool_filters"), QStringLiteral("filter"), m_toolbar);
    m_layoutChip = toolChip(QStringLiteral("classes_tool_layout"), QStringLiteral("list"), m_toolbar);
    m_refreshChip = toolChip(QStringLiteral("classes_tool_refresh"), QStringLiteral("refresh"), m_toolbar);
    m_addChip = toolChip(QStringLiteral("classes_tool_add"), QStringLiteral("plus"), m_toolbar);
    m_importChip = toolChip(QStringLiteral("classes_tool_import"), QStringLiteral("upload"), m_toolbar);
    m_refreshChip->setText(t("common_refresh"));
    m_addChip->setText(t("classe_api_add_class"));
    m_importChip->setText(t("classe_api_import_excel"));
    const QList<QToolButton *> order{m_filtersChip, m_layoutChip, m_refreshChip, m_addChip, m_importChip};
    // Two chips a row, so the fifth stands alone on row 2. The places are fixed: when the add and
    // import chips are hidden for lack of rights, the other three keep their positions.
    for (int i = 0; i < order.size(); ++i)
        chips->addWidget(order[i], i / 2, i % 2);
    body->addWidget(m_toolbar, 0, Qt::AlignTop);
    column->addLayout(body);

    // These two clicks change nothing in the view directly. The controller holds both modes, and
    // applyLayout reads them back on viewChanged, which keeps the chips and the bar's buttons in
    // agreement whichever was clicked.
    connect(m_filtersChip, &QToolButton::clicked, &m_controller, &ClasseListController::toggleFilters);
    connect(m_layoutChip, &QToolButton::clicked, &m_controller, &ClasseListController::toggleViewMode);
    connect(m_refreshChip, &QToolButton::clicked, this, [this]() { m_controller.refreshOnScreenEnter(); });
    // The form opens only if addClasse returns true, so a refusal by the controller leaves the
    // screen as it is.
    connect(m_addChip, &QToolButton::clicked, this, [this]() {
        if (m_controller.addClasse())
            openClasseForm();
    });
    connect(m_importChip, &QToolButton::clicked, this, &ClassesView::openImportDialog);
    return panel;
}

// Builds the compact bar, which repeats the header's tools as icons for when the header is folded
// or the screen is a phone. Each tool exists twice, so a change of state, right or wording must
// reach both copies, in refreshToolbar or applyLayout.
QWidget *ClassesView::buildCollapsedBar()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("classes_bar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(tokens.spacing.sm, tokens.spacing.xs, tokens.spacing.sm, tokens.spacing.xs);
    row->setSpacing(tokens.spacing.xs);
    // With no text on these buttons, the tooltip is what names them. Their icons take the theme's
    // primary colour by its token name, unlike the white ones of the header.
    auto iconButton = [bar](const QString &name, const QString &icon, const QString &tip) {
        auto *button = new QToolButton(bar);
        button->setObjectName(name);
        button->setToolTip(tip);
        button->setCursor(Qt::PointingHandCursor);
        AppIcons::setButtonIcon(button, icon, QStringLiteral("primary"), 20);
        return button;
    };
    m_showHeader = iconButton(QStringLiteral("classes_bar_header"), QStringLiteral("chevron-down"),
                              t("scolarite_view_header_show"));
    row->addWidget(m_showHeader);
    m_collapsedCount = new QLabel(bar);
    m_collapsedCount->setObjectName(QStringLiteral("classes_bar_count"));
    row->addWidget(m_collapsedCount, 1);
    // The icons and tooltips of the filters and layout buttons are starting values: applyLayout
    // replaces those that depend on the mode.
    m_barFilters = iconButton(QStringLiteral("classes_bar_filters"), QStringLiteral("filter"), t("common_show_filters"));
    m_barLayout = iconButton(QStringLiteral("classes_bar_layout"), QStringLiteral("list"), t("common_list_mode"));
    m_barRefresh = iconButton(QStringLiteral("classes_bar_refresh"), QStringLiteral("refresh"), t("classe_api_refresh"));
    m_barAdd = iconButton(QStringLiteral("classes_bar_add"), QStringLiteral("plus"), t("classe_api_add_class"));
    m_barImport = iconButton(QStringLiteral("classes_bar_import"), QStringLiteral("upload"), t("classe_api_import_excel"));
    for (QToolButton *button : {m_barFilters, m_barLayout, m_barRefresh, m_barAdd, m_barImport})
        row->addWidget(button);
    connect(m_showHeader, &QToolButton::clicked, this, &ClassesView::toggleHeader);
    connect(m_barFilters, &QToolButton::clicked, &m_controller, &ClasseListController::toggleFilters);
    connect(m_barLayout, &QToolButton::clicked, &m_controller, &ClasseListController::toggleViewMode);
    connect(m_barRefresh, &QToolButton::clicked, this, [this]() { m_controller.refreshOnScreenEnter(); });
    connect(m_barAdd, &QToolButton::clicked, this, [this]() {
        if (m_controller.addClasse())
            openClasseForm();
    });
    connect(m_barImport, &QToolButton::clicked, this, &ClassesView::openImportDialog);
    return bar;
}

// Lists the buttons tied to the right to create, in the header and in the bar. refreshToolbar
// shows or hides exactly these, so a new button that creates something must be added here to
// follow that right. Both build methods must have run before the call.
QList<QAbstractButton *> ClassesView::createButtons() const
{
    return {m_addChip, m_importChip, m_barAdd, m_barImport};
}

QString ClassesView::pageShown() const
{
    return m_pages->shown();
}

// Flips the header by hand. Once resizeEvent has made its first choice, this one holds through
// later resizes, as the width no longer decides.
void ClassesView::toggleHeader()
{
    m_headerVisible = !m_headerVisible;
    applyLayout();
}

void ClassesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Being hidden and shown again does not load a second time; coming back from another page is
    // handled by the router connection in the constructor.
    if (m_entered)
        return;
    m_entered = true;
    // After the first frame: the rights are read, then the list.
    QTimer::singleShot(0, this, [this]() { m_controller.refreshOnScreenEnter(); });
}

void ClassesView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A width of 0 tells nothing about the device, so the choice waits for the first real one. It
    // is made once: without the flag, each resize would undo what the user chose with
    // toggleHeader.
    if (!m_headerDecided && event->size().width() > 0) {
        // Shown at first on a tablet or wider, folded on a phone.
        m_headerDecided = true;
        m_headerVisible = ResponsiveLayout::isAtLeastTablet(event->size().width());
    }
    // Runs at each resize, because crossing the phone or desktop width changes which parts show
    // and whether the chips carry text.
    applyLayout();
}

// Chooses the page from two facts, whether the rights are loaded and whether they allow viewing,
// then updates what else depends on them: the create buttons and the action offered by the empty
// list.
void ClassesView::refreshPage()
{
    m_pages->showFor(m_controller.permissionsLoaded(), m_controller.canView());
    refreshToolbar();
    refreshEmpty();
}

// Writes the count in both the header and the bar. It is the number of rows the model holds, not
// the controller's total: with 45 classes and 20 rows in the model, the text is built from 20,
// while the footer receives 45.
void ClassesView::refreshHeader()
{
    const int shown = m_controller.model()->rowCount();
    m_count->setText(classesCountText(shown));
    m_collapsedCount->setText(classesCountText(shown));
    const ClasseListController::Stats stats = m_controller.stats();
    const QList<qint64> values{stats.total, stats.withCycle, stats.withoutCycle, stats.cycles};
    // The values match the tiles by position. Checking both lengths keeps the loop in range if one
    // list grows without the other.
    for (int i = 0; i < m_tiles.size() && i < values.size(); ++i)
        m_tiles[i]->setValue(QString::number(values[i]));
}

// Applies rights and running work to both copies of each tool. A missing right hides a button,
// whereas work in progress only disables it, which prevents a second refresh or import from being
// started by these buttons meanwhile.
void ClassesView::refreshToolbar()
{
    const bool create = m_controller.canCreate();
    for (QAbstractButton *button : createButtons())
        button->setVisible(create);
    const bool refreshing = m_controller.isRefreshing();
    m_refreshChip->setEnabled(!refreshing);
    m_barRefresh->setEnabled(!refreshing);
    const bool importing = m_controller.isImporting();
    m_importChip->setEnabled(!importing);
    m_barImport->setEnabled(!importing);
    // The test covers both cases before the choice: importing or downloading the template shows
    // the clock, otherwise the upload icon. A download alone changes the icon but leaves the
    // button enabled.
    m_importChip->setIcon(AppIcons::icon(importing || m_controller.isDownloadingTemplate() ? QStringLiteral("clock")
                                                                                           : QStringLiteral("upload"),
                                         Qt::white, 18));
    refreshEmpty();
}

// Tells apart a list emptied by filters, where the way out is to reset them, from one that has no
// classes, where it is to add one. The texts and the action are set again on each call because the
// same widget serves both cases.
void ClassesView::refreshEmpty()
{
    if (m_controller.activeFiltersCount() > 0) {
        m_empty->setTitle(t("classe_api_empty_search"));
        m_empty->setMessage(t("classe_api_empty_search"));
        m_empty->setAction(t("common_reset_filters"), [this]() { m_filters->reset(); });
        return;
    }
    m_empty->setTitle(t("classe_api_empty_title"));
    m_empty->setMessage(t("classe_api_empty_hint"));
    // Without the right to create, an empty label and handler replace whatever an earlier call
    // set, such as the filter reset.
    if (m_controller.canCreate())
        m_empty->setAction(t("classe_api_add_class"), [this]() {
            if (m_controller.addClasse())
                openClasseForm();
        });
    else
        m_empty->setAction({}, {});
}

void ClassesView::refreshCycles()
{
    // The combo box is found by its object name, "filter_" followed by the filter's key. If the
    // filter bar names it otherwise, nothing is found and the list of cycles stays as it was.
    auto *combo = m_filters->findChild<QComboBox *>(QStringLiteral("filter_") + ClasseListController::kCycleFilter);
    if (!combo)
        return;
    const QString current = m_controller.selectedCycle();
    // Clearing and refilling a combo box moves its current index, to -1 and then to 0 with the
    // first entry. Unblocked, those steps would be signalled as if the user had chosen another
    // cycle.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItem(t("classe_api_cycle_all"), QString());
    for (const QString &cycle : m_controller.cycles())
        combo->addItem(cycle, cycle);
    // findData gives -1 for a cycle that is no longer listed, and max turns that into 0, the entry
    // for all cycles. With cycles A and B and B selected, the index is 2, since the first entry
    // takes 0.
    combo->setCurrentIndex(std::max(0, combo->findData(current)));
}

// Sets everything that depends on the width, the header's state and the two display modes. On a
// phone the bar stays visible and the header, when open, appears under it without its tools. On a
// wider screen one replaces the other: an open header hides the bar, a folded one leaves the bar
// alone. It can be called at any time after construction, since it starts from the current state
// on each run.
void ClassesView::applyLayout()
{
    const bool phone = ResponsiveLayout::isMobile(double(width()));
    m_collapsed->setVisible(phone || !m_headerVisible);
    m_header->setVisible(m_headerVisible);
    m_hideHeader->setVisible(!phone);
    m_toolbar->setVisible(!phone);
    // The bar's chevron points up on a phone with the header open, the one case where both are
    // visible and this button folds the header.
    m_showHeader->setIcon(AppIcons::icon(m_headerVisible ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
                                         ThemeTokens::current().primary, 20));
    m_showHeader->setToolTip(t(m_headerVisible ? "scolarite_view_header_hide" : "scolarite_view_header_show"));
    const bool filters = m_controller.showFilters();
    m_filters->setVisible(filters);
    m_filtersChip->setText(t(filters ? "users_tool_hide_filters" : "common_filters"));
    // A style sheet selector reads this property, and Qt does not look at it again when the value
    // changes. The applyStyle call at the end sets the sheet anew, which makes the highlight
    // appear.
    m_filtersChip->setProperty("highlighted", filters);
    m_barFilters->setToolTip(t(filters ? "common_hide_filters" : "common_show_filters"));
    const bool table = m_controller.isTableView();
    m_layoutChip->setText(t(table ? "users_tool_grid" : "users_tool_list"));
    m_layoutChip->setIcon(AppIcons::icon(table ? QStringLiteral("grid") : QStringLiteral("list"), Qt::white, 18));
    m_layoutChip->setProperty("highlighted", table);
    m_barLayout->setToolTip(t(table ? "common_grid_mode" : "common_list_mode"));
    AppIcons::setButtonIcon(m_barLayout, table ? QStringLiteral("grid") : QStringLiteral("list"),
                            QStringLiteral("primary"), 20);
    m_list->setPreference(table ? ResponsiveList::Preference::Table : ResponsiveList::Preference::Cards);
    // The chips show their icon alone where the header is narrow.
    const bool iconsOnly = !ResponsiveLayout::isDesktop(double(width()));
    // This comes after the texts are set above, because the tooltip copies them: a chip reduced to
    // its icon still says what it does, in the wording of the current mode.
    for (QToolButton *chip : {m_filtersChip, m_layoutChip, m_refreshChip, m_addChip, m_importChip}) {
        chip->setToolButtonStyle(iconsOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        chip->setToolTip(chip->text());
    }
    // Must stay after the "highlighted" properties are set, or the chips would keep the look of
    // the previous mode.
    applyStyle();
}

// Builds the sheet for the whole screen from the current theme. The selectors rely on the object
// names given in the build methods, so renaming a widget there means renaming it here as well.
void ClassesView::applyStyle()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    // The gradient runs from the top left corner, in a primary colour made 25% brighter, to the
    // plain primary at the bottom right. These two colours are computed, so they go in through %1
    // and %2 and not as {token} names.
    const QString top = StyleSheetBuilder::css(tokens.primary.lighter(125));
    const QString bottom = StyleSheetBuilder::css(tokens.primary);
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#classes_content"), QStringLiteral("background:{background};"))
            .rule(QStringLiteral("#classes_header"),
                  QStringLiteral("border-radius:{radius.xl};background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 %1,"
                                 "stop:1 %2);")
                      .arg(top, bottom))
            .rule(QStringLiteral("#classes_header_title"),
                  QStringLiteral("color:{onPrimary};font-size:{type.headline};font-weight:700;"))
            .rule(QStringLiteral("#classes_header_count"), QStringLiteral("color:{onPrimary};font-size:{type.small};"))
            .rule(QStringLiteral("#classes_header_icon"),
                  QStringLiteral("background:rgba(255,255,255,0.18);border-radius:{radius.lg};"))
            .rule(QStringLiteral("#classes_header QToolButton"),
                  QStringLiteral("color:{onPrimary};background:rgba(255,255,255,0.12);border:1px solid "
                                 "rgba(255,255,255,0.3);border-radius:{radius.md};padding:{space.sm} {space.md};"
                                 "font-weight:600;"))
            .rule(QStringLiteral("#classes_header QToolButton[highlighted=\"true\"]"),
                  QStringLiteral("background:rgba(255,255,255,0.95);color:{primary};"))
            .rule(QStringLiteral("#classes_tool_add"), QStringLiteral("background:{surface};color:{primary};"))
            .rule(QStringLiteral("#classes_header QToolButton:disabled"), QStringLiteral("color:rgba(255,255,255,0.5);"))
            .rule(QStringLiteral("#classes_header_hide"), QStringLiteral("background:transparent;border:none;"))
            .rule(QStringLiteral("#classes_bar"),
                  QStringLiteral("background:{surface};border:1px solid {border};border-radius:{radius.lg};"))
            .rule(QStringLiteral("#classes_bar_count"), QStringLiteral("color:{primary};font-weight:700;"))
            .rule(QStringLiteral("#classes_bar QToolButton"),
                  QStringLiteral("background:transparent;border:none;padding:{space.xs};"))
            .rule(QStringLiteral("#classes_loading"), QStringLiteral("color:{primary};font-size:{type.bodyLarge};"))
            .build());
    // An icon takes its colour when it is made and the style sheet cannot change it, so this one
    // is made again with each theme.
    m_addChip->setIcon(AppIcons::icon(QStringLiteral("plus"), tokens.primary, 18));
}

// Shows the form for adding as well as for editing. The panel receives the controller and nothing
// else, so addClasse or editClasse must have succeeded first to prepare what it edits. The lambda
// holds the controller, not the view, and the panel keeps working on it while open.
void ClassesView::openClasseForm()
{
    ClasseListController *controller = &m_controller;
    AppFormDialog::Options options;
    options.maxWidth = 500;
    showAppFormDialog([controller](QWidget *) -> QWidget * { return new ClasseFormPanel(*controller); }, options,
                      window());
}

// Unlike the class form, this needs no prior call to the controller. While an import runs,
// refreshToolbar disables the two buttons that lead here.
void ClassesView::openImportDialog()
{
    ClasseListController *controller = &m_controller;
    AppFormDialog::Options options;
    options.maxWidth = 420;
    showAppFormDialog([controller](QWidget *) -> QWidget * { return new ClassesImportPanel(*controller); }, options,
                      window());
}

// The class itself travels as the route's argument, packed in a QVariant. Without a current
// router, the call does nothing.
void ClassesView::openDetail(const Classe &classe)
{
    if (Router *router = Router::current())
        router->toNamed(QStringLiteral("/classe-detail"), QVariant::fromValue(classe));
}

void ClassesView::showRowActions(int row)
{
    // The row comes from the list widget, and the controller's items may have changed since, so an
    // index outside them is dropped.
    if (row < 0 || row >= m_controller.items().size())
        return;
    // A copy, not a reference: the items can be replaced by a refresh while the sheet is open, and
    // the choices must still act on the class that was clicked.
    const Classe classe = m_controller.items().at(row);
    // With neither right, the sheet would hold a single choice, so the detail opens at once.
    if (!m_controller.canEdit() && !m_controller.canDelete()) {
        openDetail(classe);
        return;
    }
    // The sheet is opened on the window and may still be there once this view is gone. Each choice
    // checks the pointer before using the view.
    QPointer<ClassesView> self(this);
    QList<ActionSheet::Choice> choices;
    choices << ActionSheet::Choice{{t("classe_detail_open"), QStringLiteral("arrow-right"), false}, [self, classe]() {
                   if (self)
                       self->openDetail(classe);
               }};
    // Rights are read when the sheet is built. The edit choice also needs editClasse to return
    // true before the form opens, as that call tells the controller which class is concerned.
    if (m_controller.canEdit())
        choices << ActionSheet::Choice{{t("classe_api_edit"), QStringLiteral("edit"), false}, [self, classe]() {
                       if (self && self->m_controller.editClasse(classe))
                           self->openClasseForm();
                   }};
    if (m_controller.canDelete())
        choices << ActionSheet::Choice{{t("classe_api_delete"), QStringLiteral("trash"), true}, [self, classe]() {
                       if (self)
                           self->m_controller.deleteClasse(classe);
                   }};
    ActionSheet::openChoices(classe.nom, t("classe_api_cancel"), std::move(choices), window());
}

} // namespace app
