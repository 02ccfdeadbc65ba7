/*
 * Builds the sections page once and afterwards only repaints it from the controller, which holds
 * the query, the rows, the rights and the layout choice. User input goes to the controller through
 * the connections made in the constructor, and its signals come back to the refresh methods. Those
 * cascade: refreshPage calls refreshHeader, which calls refreshEmpty, so a change of rights also
 * updates the counters and the empty state. Loading starts at the first show, and again when the
 * router returns to this route or the user presses refresh.
 */
#include "app/modules/sections/views/sections_view.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/core/navigation/router.h"
#include "app/modules/sections/controllers/section_list_controller.h"
#include "app/modules/sections/widgets/section_form_panel.h"
#include "app/translations/app_translations.h"
#include "app/widgets/action_sheet.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/list_screen_header.h"
#include "app/widgets/filter_bar.h"
#include "app/widgets/pagination_footer.h"
#include "app/widgets/permission_pages.h"
#include "app/widgets/responsive_list.h"
#include "app/widgets/state_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

SectionsView::SectionsView(SectionListController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("sections_view"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new PermissionPages(QStringLiteral("sections"), this);
    outer->addWidget(m_pages);

    // The header, filters, list and footer are children of this content page, so PermissionPages
    // can swap them as a whole for its other pages.
    QWidget *content = m_pages->content();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.sm);
    column->setSpacing(tokens.spacing.md);

    auto *header = new ListScreenHeader({QStringLiteral("sections"), QStringLiteral("grid"), t("nav_sections"), t("section_api_refresh"), t("section_api_add")},
                                        content);
    m_count = header->countLabel();
    m_layout = header->layoutButton();
    m_refresh = header->refreshButton();
    m_add = header->addButton();
    column->addWidget(header);

    m_error = new QLabel(content);
    m_error->setObjectName(QStringLiteral("sections_error"));
    m_error->setWordWrap(true);
    column->addWidget(m_error);

    m_filters = new FilterBar(content);
    m_filters->setObjectName(QStringLiteral("sections_filters"));
    m_filters->addSearch(t("section_api_search_hint"), SectionListController::kSearchDelayMs);
    // The first choice carries an empty value, which stands for no cycle filter; refreshEmpty
    // tests for the same empty value. The other choices use the cycle's text as both label and
    // value.
    QList<FilterBar::Choice> cycles{{t("section_api_filter_all"), QString()}};
    for (const QString &cycle : SectionListController::cycles())
        cycles.append({cycle, cycle});
    m_filters->addChoice(SectionListController::kCycleFilter, cycles);
    // The values here must be the option names the controller accepts, and the "sort" key must
    // match the one read in the filtersChanged handler below.
    m_filters->addChoice(QStringLiteral("sort"), {{t("section_api_sort_name_az"), QStringLiteral("name_az")},
                                                  {t("section_api_sort_name_za"), QStringLiteral("name_za")},
                                                  {t("section_api_sort_recent"), QStringLiteral("recent")}});
    column->addWidget(m_filters);

    m_list = new ResponsiveList(content);
    m_list->setObjectName(QStringLiteral("sections_list"));
    m_list->setModel(controller.model());
    m_list->setColumns({0, 1, 2});
    m_empty = new StateView(StateView::Kind::Empty, t("section_api_empty_title"), t("section_api_empty_hint"));
    m_list->setPlaceholder(m_empty);
    column->addWidget(m_list, 1);
    m_footer = new PaginationFooter(content);
    column->addWidget(m_footer);

    // One signal brings the values of the whole bar, so each is compared with the controller's
    // before it is applied. Picking a cycle while the search text stays the same thus calls
    // setFilterCycle alone and does not submit the search again.
    connect(m_filters, &FilterBar::filtersChanged, this, [this](const QVariantMap &values) {
        const QString search = values.value(QStringLiteral("search")).toString();
        if (search != m_controller.query().search) {
            m_controller.setSearch(search);
            m_controller.submitSearch();
        }
        const QString cycle = values.value(SectionListController::kCycleFilter).toString();
        if (cycle != m_controller.filterCycle())
            m_controller.setFilterCycle(cycle);
        const QString sort = values.value(QStringLiteral("sort")).toString();
        // An empty sort is ignored, whereas an empty cycle is passed on because it means all
        // cycles.
        if (!sort.isEmpty() && sort != m_controller.currentSortOption())
            m_controller.setSortOption(sort);
    });
    connect(m_layout, &QToolButton::clicked, &controller, &SectionListController::toggleViewMode);
    // The task is not awaited: the page learns of the progress and the outcome through the
    // controller signals connected below.
    connect(m_refresh, &QToolButton::clicked, this, [this]() { m_controller.refreshOnScreenEnter(); });
    connect(m_add, &QPushButton::clicked, this, [this]() {
        // showForm must succeed before the dialog opens, as the panel reads the form's state while
        // it is being built.
        if (m_controller.showForm())
            openForm();
    });
    connect(m_list, &ResponsiveList::activated, this, &SectionsView::showRowActions);
    connect(m_footer, &PaginationFooter::pageRequested, &controller, &SectionListController::goToPage);
    connect(&controller, &SectionListController::pageChanged, this, &SectionsView::refreshHeader);
    connect(&controller, &SectionListController::stateChanged, this, &SectionsView::refreshHeader);
    connect(&controller, &SectionListController::permissionsChanged, this, &SectionsView::refreshPage);
    connect(&controller, &SectionListController::permissionsLoadedChanged, this, &SectionsView::refreshPage);
    connect(&controller, &SectionListController::busyChanged, this, &SectionsView::refreshHeader);
    connect(&controller, &SectionListController::viewChanged, this, &SectionsView::applyLayout);
    // Without a current router the page still works, but it is not reloaded when the user comes
    // back to it from another route.
    if (Router *router = Router::current())
        connect(router, &Router::didPopNext, this, [this](const QString &route) {
            if (route == QLatin1String("/sections"))
                m_controller.refreshOnScreenEnter();
        });
    // The first paint has to come after every widget exists, since refreshPage and the methods it
    // calls use the header, footer, error and empty-state pointers without checking them. It also
    // picks up controller state that was set before the signals were connected.
    refreshPage();
    applyLayout();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

QString SectionsView::pageShown() const
{
    return m_pages->shown();
}

void SectionsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget can be shown many times, for instance after being hidden; the flag keeps the entry
    // reload to the first time. Later returns are handled by the router connection.
    if (m_entered)
        return;
    m_entered = true;
    // The zero delay lets the show event finish before the reload begins. With this view as the
    // timer's context, the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [this]() { m_controller.refreshOnScreenEnter(); });
}

void SectionsView::refreshPage()
{
    // The page depends on two facts: whether the rights are known yet, and whether they include
    // viewing. Passing both keeps "not known yet" distinct from "refused".
    m_pages->showFor(m_controller.permissionsLoaded(), m_controller.canView());
    m_add->setVisible(m_controller.canCreate());
    refreshHeader();
}

void SectionsView::refreshHeader()
{
    m_count->setText(AppTranslations::trParams(QStringLiteral("section_api_count_page"),
                                               {{QStringLiteral("count"), QString::number(m_controller.total())},
                                                {QStringLiteral("current"), QString::number(m_controller.page())},
                                                {QStringLiteral("total"), QString::number(m_controller.lastPage())}}));
    m_footer->setState(m_controller.page(), m_controller.query().pageSize, int(m_controller.total()));
    // With a single page there is nothing to turn, so the footer is hidden; its state is set all
    // the same and is right when it reappears.
    m_footer->setVisible(m_controller.lastPage() > 1);
    m_refresh->setEnabled(!m_controller.busy());
    const bool failed = m_controller.state() == ListState::Error;
    // The controller's own message wins, and the general one fills in when it is empty. Outside
    // the error state the text is cleared as well as hidden, so an old message does not linger in
    // the label.
    m_error->setText(failed ? (m_controller.errorMessage().isEmpty() ? t("section_api_load_error")
                                                                     : m_controller.errorMessage())
                            : QString());
    m_error->setVisible(failed);
    refreshEmpty();
}

void SectionsView::refreshEmpty()
{
    // The search is tested before the cycle: with both active, the message quotes the search text.
    // The same widget serves the three cases, so the filtered ones must also clear the action, or
    // a create button set earlier would remain under "no result".
    if (!m_controller.query().search.isEmpty()) {
        m_empty->setMessage(AppTranslations::trParams(QStringLiteral("section_api_empty_search"),
                                                      {{QStringLiteral("query"), m_controller.query().search}}));
        m_empty->setAction({}, {});
    } else if (!m_controller.filterCycle().isEmpty()) {
        m_empty->setMessage(AppTranslations::trParams(QStringLiteral("section_api_empty_cycle"),
                                                      {{QStringLiteral("cycle"), m_controller.filterCycle()}}));
        m_empty->setAction({}, {});
    } else {
        m_empty->setMessage(t("section_api_empty_hint"));
        // The button is offered to those who may create, and showForm still decides at the click,
        // since the rights can change in between.
        if (m_controller.canCreate())
            m_empty->setAction(t("section_api_new_cta"), [this]() {
                if (m_controller.showForm())
                    openForm();
            });
        else
            m_empty->setAction({}, {});
    }
}

void SectionsView::applyLayout()
{
    // The button describes the layout a click leads to, not the present one: in grid view it shows
    // the list icon and the list tooltip.
    const bool grid = m_controller.isGridView();
    m_layout->setToolTip(t(grid ? "section_api_tooltip_list" : "section_api_tooltip_grid"));
    m_layout->setIcon(AppIcons::icon(grid ? QStringLiteral("list") : QStringLiteral("grid"), Qt::white, 20));
    m_list->setPreference(grid ? ResponsiveList::Preference::Cards : ResponsiveList::Preference::NoTable);
}

void SectionsView::openForm()
{
    // The builder captures the controller rather than this view, so it does not depend on the view
    // when it runs. The form must already have been prepared by showForm or editSection.
    SectionListController *controller = &m_controller;
    showAppFormDialog([controller](QWidget *) -> QWidget * { return new SectionFormPanel(*controller); }, {},
                      window());
}

void SectionsView::showRowActions(int row)
{
    // The row comes from a widget signal or an outside caller and is checked against the current
    // page's items before it is used as an index.
    if (row < 0 || row >= m_controller.items().size())
        return;
    // A copy, because a reload can replace the controller's items while the sheet is open; the row
    // number might then point at another section.
    const Section section = m_controller.items().at(row);
    // The choices run later, when the view may be gone, so they go through a guarded pointer and
    // do nothing once it is null.
    QPointer<SectionsView> self(this);
    QList<ActionSheet::Choice> choices;
    if (m_controller.canEdit())
        choices << ActionSheet::Choice{{t("section_api_edit"), QStringLiteral("edit"), false}, [self, section]() {
                       if (self && self->m_controller.editSection(section))
                           self->openForm();
                   }};
    if (m_controller.canDelete())
        choices << ActionSheet::Choice{{t("section_api_delete"), QStringLiteral("trash"), true}, [self, section]() {
                       if (self)
                           self->m_controller.deleteSection(section);
                   }};
    ActionSheet::openChoices(section.nom, t("section_api_cancel"), std::move(choices), window());
}

void SectionsView::applyStyle()
{
    // The selectors match widget object names, so renaming a widget without its rule here silently
    // drops its style.
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#sections_content"), QStringLiteral("background:{background};"))
            .rule(QStringLiteral("#sections_error"),
                  QStringLiteral("background:{errorContainer};color:{error};border:1px solid {errorBorder};"
                                 "border-radius:{radius.md};padding:{space.sm} {space.md};"))
            .rule(QStringLiteral("#sections_loading"), QStringLiteral("color:{primary};font-size:{type.bodyLarge};"))
            .build());
}

} // namespace app
