/*
 * Builds the subject list screen and keeps it in step with its controller. Input goes to the
 * controller as calls; its signals come back to the refresh and apply methods, which read the
 * controller's present state again instead of relying on what a signal carries. The constructor
 * makes the widgets before it connects anything, because those methods use them unchecked, and
 * then runs them once for the starting state. Reading the list waits for the first show and is
 * repeated when the route returns to the top.
 */
#include "app/modules/matieres/views/matiere_api_view.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/core/navigation/router.h"
#include "app/modules/matieres/controllers/matiere_api_controller.h"
#include "app/modules/matieres/widgets/matiere_form_panel.h"
#include "app/translations/app_translations.h"
#include "app/widgets/action_sheet.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/list_screen_header.h"
#include "app/widgets/debounced_search_field.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/pagination_footer.h"
#include "app/widgets/permission_pages.h"
#include "app/widgets/responsive_list.h"
#include "app/widgets/state_view.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace app {

// The view keeps only a reference to the controller, which must outlive it.
MatiereApiView::MatiereApiView(MatiereApiController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("matieres_view"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new PermissionPages(QStringLiteral("matieres"), this);
    outer->addWidget(m_pages);

    // The widgets below go into this content widget and not straight into the view, so that
    // m_pages can show or hide the whole list as one piece.
    QWidget *content = m_pages->content();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.sm);
    column->setSpacing(tokens.spacing.md);

    auto *header = new ListScreenHeader({QStringLiteral("matieres"), QStringLiteral("book"), t("nav_subjects"), t("matiere_api_refresh"), t("matiere_api_add")},
                                        content);
    m_count = header->countLabel();
    m_layout = header->layoutButton();
    m_refresh = header->refreshButton();
    m_add = header->addButton();
    column->addWidget(header);

    m_errorBanner = new QFrame(content);
    // applyStyle() selects the banner by this name and its close button through it, so a new name
    // here has to be repeated there.
    m_errorBanner->setObjectName(QStringLiteral("matieres_error"));
    auto *bannerRow = new QHBoxLayout(m_errorBanner);
    bannerRow->setContentsMargins(tokens.spacing.md, tokens.spacing.sm, tokens.spacing.sm, tokens.spacing.sm);
    bannerRow->addWidget(AppIcons::label(QStringLiteral("alert-circle"), QStringLiteral("error"), 20, m_errorBanner),
                         0, Qt::AlignTop);
    m_errorText = new QLabel(m_errorBanner);
    m_errorText->setObjectName(QStringLiteral("matieres_error_text"));
    m_errorText->setWordWrap(true);
    bannerRow->addWidget(m_errorText, 1);
    auto *closeBanner = new QToolButton(m_errorBanner);
    closeBanner->setObjectName(QStringLiteral("matieres_error_close"));
    AppIcons::setButtonIcon(closeBanner, QStringLiteral("close"), QStringLiteral("error"), 16);
    bannerRow->addWidget(closeBanner, 0, Qt::AlignTop);
    column->addWidget(m_errorBanner);

    // Kept as a member because applySearchRow() turns its direction when the width changes.
    m_searchRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_searchRow->setSpacing(tokens.spacing.md);
    m_search = new DebouncedSearchField(MatiereApiController::kSearchDelayMs, content);
    m_search->setObjectName(QStringLiteral("matieres_search"));
    m_search->setPlaceholderText(t("matiere_api_search_hint"));
    auto *chips = new QWidget(content);
    chips->setObjectName(QStringLiteral("matieres_sorts"));
    auto *chipFlow = new FlowLayout(chips, tokens.spacing.sm);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    // Made without text: refreshSortChips() writes the label, which varies with the sort and its
    // direction.
    m_nameSort = new QPushButton(chips);
    m_nameSort->setObjectName(QStringLiteral("matieres_sort_name"));
    m_nameSort->setCheckable(true);
    m_nameSort->setCursor(Qt::PointingHandCursor);
    m_recentSort = new QPushButton(t("matiere_api_sort_recent"), chips);
    m_recentSort->setObjectName(QStringLiteral("matieres_sort_recent"));
    m_recentSort->setCheckable(true);
    m_recentSort->setCursor(Qt::PointingHandCursor);
    chipFlow->addWidget(m_nameSort);
    chipFlow->addWidget(m_recentSort);
    // Side by side, the stretches 2 and 3 give the search about two fifths of the row and the
    // sorts about three fifths.
    m_searchRow->addWidget(m_search, 2);
    m_searchRow->addWidget(chips, 3);
    column->addLayout(m_searchRow);

    m_loading = new QLabel(t("matiere_api_loading"), content);
    m_loading->setObjectName(QStringLiteral("matieres_loading"));
    m_loading->setAlignment(Qt::AlignCenter);
    column->addWidget(m_loading);

    m_list = new ResponsiveList(content);
    m_list->setObjectName(QStringLiteral("matieres_list"));
    m_list->setModel(controller.model());
    // These are column numbers in the controller's model: 0 gives the title, 1 the subtitle and 2
    // the leading part. A change of the model's column order has to be made here too.
    ResponsiveList::Columns columns;
    columns.title = 0;
    columns.subtitle = 1;
    columns.leading = 2;
    m_list->setColumns(columns);
    // The tiles follow the window's width, as the rest of the frame does.
    m_list->setCardColumnRule([](const QWidget &list) {
        const QWidget *window = list.window();
        return ResponsiveLayout::tileColumns(double(window ? window->width() : list.width()));
    });
    m_empty = new StateView(StateView::Kind::Empty, t("matiere_api_empty_title"), t("matiere_api_empty_hint"));
    m_list->setPlaceholder(m_empty);
    column->addWidget(m_list, 1);
    m_footer = new PaginationFooter(content);
    column->addWidget(m_footer);

    connect(m_search, &DebouncedSearchField::searchChanged, this, [this](const QString &text) {
        // Drops a text the query already holds, such as a letter typed and removed again within
        // the delay, so the same search is not submitted twice.
        if (text == m_controller.query().search)
            return;
        m_controller.setSearch(text);
        m_controller.submitSearch();
    });
    connect(m_nameSort, &QPushButton::clicked, this, [this]() { m_controller.setSortByName(); });
    connect(m_recentSort, &QPushButton::clicked, this, [this]() { m_controller.setSortByRecent(); });
    connect(closeBanner, &QToolButton::clicked, this, [this]() {
        // Only the view remembers the dismissal; the controller stays in its error state.
        // refreshHeader() has to run here because no controller signal follows the click.
        m_errorDismissed = true;
        refreshHeader();
    });
    connect(m_layout, &QToolButton::clicked, &controller, &MatiereApiController::toggleViewMode);
    connect(m_refresh, &QToolButton::clicked, this, [this]() { m_controller.refreshData(); });
    connect(m_add, &QPushButton::clicked, this, [this]() {
        if (m_controller.showForm())
            openForm();
    });
    connect(m_list, &ResponsiveList::activated, this, &MatiereApiView::showRowActions);
    connect(m_footer, &PaginationFooter::pageRequested, &controller, &MatiereApiController::goToPage);
    connect(&controller, &MatiereApiController::pageChanged, this, &MatiereApiView::refreshHeader);
    connect(&controller, &MatiereApiController::stateChanged, this, [this]() {
        // Leaving the error state ends the dismissal. After Error, close, Loading, Error the
        // banner is back, while a signal that still finds Error leaves it closed.
        if (m_controller.state() != ListState::Error)
            m_errorDismissed = false;
        refreshHeader();
    });
    connect(&controller, &MatiereApiController::permissionsChanged, this, &MatiereApiView::refreshPage);
    connect(&controller, &MatiereApiController::permissionsLoadedChanged, this, &MatiereApiView::refreshPage);
    connect(&controller, &MatiereApiController::busyChanged, this, &MatiereApiView::refreshHeader);
    connect(&controller, &MatiereApiController::viewChanged, this, &MatiereApiView::applyLayout);
    connect(&controller, &MatiereApiController::sortChanged, this, &MatiereApiView::refreshSortChips);
    // Without a current router the view still works, but it does not reload when its route comes
    // back on top.
    if (Router *router = Router::current())
        connect(router, &Router::didPopNext, this, [this](const QString &route) {
            // The signal names a route, and the check keeps another screen's return from reloading
            // this list. The text has to match the path declared in matieresFeature().
            if (route == QLatin1String("/matieres"))
                m_controller.refreshOnScreenEnter();
        });
    // Signals sent before the connections above were made are not repeated, so the present state
    // is read once by hand.
    refreshPage();
    refreshSortChips();
    applyLayout();
    // The style is reached through this subscription alone; nothing else in the view calls
    // applyStyle().
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

QString MatiereApiView::pageShown() const
{
    return m_pages->shown();
}

bool MatiereApiView::searchStacked() const
{
    return m_searchRow->direction() == QBoxLayout::TopToBottom;
}

void MatiereApiView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_entered)
        return;
    // The first visit loads: nothing else asks for the list before the
    // route is on top again.
    m_entered = true;
    // Runs from the event loop once the show event has been handled, so the controller's signals
    // do not change widgets in the middle of it. With the view as context, the call is dropped if
    // the view is destroyed first.
    QTimer::singleShot(0, this, [this]() { m_controller.refreshOnScreenEnter(); });
}

void MatiereApiView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applySearchRow();
}

// Runs on each resize and goes by the view's own width, whereas the tile count goes by the
// window's. The direction is set only when the tablet limit is crossed, so other resizes leave the
// layout alone.
void MatiereApiView::applySearchRow()
{
    const auto direction =
        ResponsiveLayout::isAtLeastTablet(double(width())) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_searchRow->direction() != direction)
        m_searchRow->setDirection(direction);
}

void MatiereApiView::refreshPage()
{
    // Both flags are needed, because a missing view right means nothing until the rights are
    // loaded: false and false is still waiting, true and false is a refusal.
    m_pages->showFor(m_controller.permissionsLoaded(), m_controller.canView());
    m_add->setVisible(m_controller.canCreate());
    refreshHeader();
}

// Sets in one pass what follows from page, total, busy and load state, so it can run after any of
// their signals and in any order. It changes nothing in the controller.
void MatiereApiView::refreshHeader()
{
    m_count->setText(AppTranslations::trParams(QStringLiteral("matiere_api_count_page"),
                                               {{QStringLiteral("count"), QString::number(m_controller.total())},
                                                {QStringLiteral("current"), QString::number(m_controller.page())},
                                                {QStringLiteral("total"), QString::number(m_controller.lastPage())}}));
    m_footer->setState(m_controller.page(), m_controller.query().pageSize, int(m_controller.total()));
    // With lastPage() at 1 there is nowhere to go and the footer is hidden; from 2 on it is shown.
    m_footer->setVisible(m_controller.lastPage() > 1);
    const bool loading = m_controller.busy();
    m_refresh->setEnabled(!loading);
    m_refresh->setIcon(
        AppIcons::icon(loading ? QStringLiteral("clock") : QStringLiteral("refresh"), Qt::white, 20));
    // Closing the banner does not end the controller's error state, so both are asked. Error and
    // dismissed stays hidden through later refreshes, for instance when busy changes.
    const bool failed = m_controller.state() == ListState::Error && !m_errorDismissed;
    // A failure without a message of its own gets the general text, so the banner is not shown
    // blank.
    m_errorText->setText(failed ? (m_controller.errorMessage().isEmpty() ? t("matiere_api_load_error")
                                                                         : m_controller.errorMessage())
                                : QString());
    m_errorBanner->setVisible(failed);
    // Appears only when there are no rows to look at: with 20 rows in the model a reload leaves
    // them on screen without this line, with 0 rows it is shown.
    m_loading->setVisible(m_controller.state() == ListState::Loading && m_controller.model()->rowCount() == 0);
    refreshEmpty();
}

void MatiereApiView::refreshEmpty()
{
    // The controller's query decides and not the field's text, which can be ahead of it during the
    // typing delay. The message therefore names the search the query holds.
    const QString search = m_controller.query().search;
    m_empty->setMessage(search.isEmpty()
                            ? t("matiere_api_empty_hint")
                            : AppTranslations::trParams(QStringLiteral("matiere_api_empty_search"),
                                                        {{QStringLiteral("query"), search}}));
    // The controller tells a user without the right why no form opens.
    m_empty->setAction(t("matiere_api_new_cta"), [this]() {
        if (m_controller.showForm())
            openForm();
    });
}

void MatiereApiView::refreshSortChips()
{
    const bool byName = m_controller.sortsByName();
    QString nameLabel = t("matiere_api_sort_name");
    QString nameIcon = QStringLiteral("list");
    // The direction is shown only while the name is the active sort. Descending gives the "za"
    // label with chevron-up, ascending the "az" label with chevron-down, and any other sort the
    // neutral label with the list icon.
    if (byName) {
        nameLabel = t(m_controller.sortDescending() ? "matiere_api_sort_name_za" : "matiere_api_sort_name_az");
        nameIcon = m_controller.sortDescending() ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down");
    }
    m_nameSort->setText(nameLabel);
    m_nameSort->setChecked(byName);
    // A style sheet's text colour does not reach an icon, so the icon's colour token is chosen
    // here to match the chip's checked look in applyStyle().
    AppIcons::setButtonIcon(m_nameSort, nameIcon, byName ? QStringLiteral("onPrimary") : QStringLiteral("primary"), 14);
    m_recentSort->setChecked(m_controller.sortsByRecent());
    AppIcons::setButtonIcon(m_recentSort, QStringLiteral("clock"),
                            m_controller.sortsByRecent() ? QStringLiteral("onPrimary") : QStringLiteral("primary"), 14);
}

void MatiereApiView::applyLayout()
{
    const bool grid = m_controller.isGridView();
    // Icon and tooltip name the layout a click leads to, not the present one: in the grid the
    // button offers the list.
    m_layout->setToolTip(t(grid ? "matiere_api_tooltip_list" : "matiere_api_tooltip_grid"));
    m_layout->setIcon(AppIcons::icon(grid ? QStringLiteral("list") : QStringLiteral("grid"), Qt::white, 20));
    m_list->setPreference(grid ? ResponsiveList::Preference::Cards : ResponsiveList::Preference::NoTable);
}

// Call it after showForm() or editMatiere() has returned true, because MatiereFormPanel reads the
// edit mode once, while it is being built.
void MatiereApiView::openForm()
{
    // The builder captures the controller and not the view, since the dialog is given the window
    // and the panel needs only the controller. The controller has to outlive the panel.
    MatiereApiController *controller = &m_controller;
    AppFormDialog::Options options;
    options.maxWidth = 480;
    showAppFormDialog([controller](QWidget *) -> QWidget * { return new MatiereFormPanel(*controller); }, options,
                      window());
}

void MatiereApiView::showRowActions(int row)
{
    // Guards the at() below, which needs a valid index: with 5 items, -1 and 5 both end here.
    if (row < 0 || row >= m_controller.items().size())
        return;
    // A copy, because the list can be read again while the sheet is open and the same row may then
    // hold another subject.
    const Matiere matiere = m_controller.items().at(row);
    // The sheet is given the window, not the view, so a choice may be taken after the view is
    // gone. Each callback checks this pointer before it touches the controller.
    QPointer<MatiereApiView> self(this);
    QList<ActionSheet::Choice> choices;
    // The rights held when the sheet is built decide which choices it offers. editMatiere()
    // answers again when the choice is taken, and the form opens only if it returns true.
    if (m_controller.canEdit())
        choices << ActionSheet::Choice{{t("matiere_api_edit"), QStringLiteral("edit"), false}, [self, matiere]() {
                       if (self && self->m_controller.editMatiere(matiere))
                           self->openForm();
                   }};
    if (m_controller.canDelete())
        choices << ActionSheet::Choice{{t("matiere_api_delete"), QStringLiteral("trash"), true}, [self, matiere]() {
                       if (self)
                           self->m_controller.deleteMatiere(matiere);
                   }};
    ActionSheet::openChoices(matiere.nom, t("matiere_api_cancel"), std::move(choices), window());
}

// The words in braces are theme tokens for the builder to fill in. Selectors such as
// #matieres_sorts match object names set in the constructor, so the two have to change together.
void MatiereApiView::applyStyle()
{
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#matieres_content"), QStringLiteral("background:{background};"))
            .rule(QStringLiteral("#matieres_error"),
                  QStringLiteral("background:{errorContainer};border:1px solid {errorBorder};"
                                 "border-radius:{radius.md};"))
            .rule(QStringLiteral("#matieres_error_text"), QStringLiteral("color:{error};"))
            .rule(QStringLiteral("#matieres_error QToolButton"), QStringLiteral("border:none;background:transparent;"))
            .rule(QStringLiteral("#matieres_sorts QPushButton"),
                  QStringLiteral("background:{surface};color:{primary};border:1px solid {border};"
                                 "border-radius:{radius.lg};padding:{space.xs} {space.md};"))
            .rule(QStringLiteral("#matieres_sorts QPushButton:checked"),
                  QStringLiteral("background:{primary};color:{onPrimary};border:1px solid {primary};"))
            .rule(QStringLiteral("#matieres_loading"), QStringLiteral("color:{primary};font-size:{type.bodyLarge};"))
            .build());
    // The chips' icons are coloured apart from the style sheet, so they are set again along with
    // it.
    refreshSortChips();
}

} // namespace app
