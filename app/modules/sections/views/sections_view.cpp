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
#include "app/widgets/filter_bar.h"
#include "app/widgets/pagination_footer.h"
#include "app/widgets/responsive_list.h"
#include "app/widgets/state_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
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
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);
    auto *loading = new QLabel(t("common_loading"), m_pages);
    loading->setObjectName(QStringLiteral("sections_loading"));
    loading->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(loading);
    m_pages->addWidget(new StateView(StateView::Kind::Locked, t("common_no_permission"), {}, m_pages));

    auto *content = new QWidget(m_pages);
    content->setObjectName(QStringLiteral("sections_content"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.sm);
    column->setSpacing(tokens.spacing.md);

    auto *header = new QFrame(content);
    header->setObjectName(QStringLiteral("sections_header"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(tokens.spacing.lg, tokens.spacing.md, tokens.spacing.lg, tokens.spacing.md);
    auto *icon = new QLabel(header);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("grid"), Qt::white, 26, devicePixelRatioF()));
    headerRow->addWidget(icon);
    auto *texts = new QVBoxLayout();
    auto *title = new QLabel(t("nav_sections"), header);
    title->setObjectName(QStringLiteral("sections_title"));
    m_count = new QLabel(header);
    m_count->setObjectName(QStringLiteral("sections_count"));
    texts->addWidget(title);
    texts->addWidget(m_count);
    headerRow->addLayout(texts, 1);
    m_layout = new QToolButton(header);
    m_layout->setObjectName(QStringLiteral("sections_layout"));
    m_refresh = new QToolButton(header);
    m_refresh->setObjectName(QStringLiteral("sections_refresh"));
    m_refresh->setToolTip(t("section_api_refresh"));
    m_refresh->setIcon(AppIcons::icon(QStringLiteral("refresh"), Qt::white, 20));
    m_add = new QPushButton(t("section_api_add"), header);
    m_add->setObjectName(QStringLiteral("sections_add"));
    m_add->setCursor(Qt::PointingHandCursor);
    headerRow->addWidget(m_layout);
    headerRow->addWidget(m_refresh);
    headerRow->addWidget(m_add);
    column->addWidget(header);

    m_error = new QLabel(content);
    m_error->setObjectName(QStringLiteral("sections_error"));
    m_error->setWordWrap(true);
    column->addWidget(m_error);

    m_filters = new FilterBar(content);
    m_filters->setObjectName(QStringLiteral("sections_filters"));
    m_filters->addSearch(t("section_api_search_hint"), SectionListController::kSearchDelayMs);
    QList<FilterBar::Choice> cycles{{t("section_api_filter_all"), QString()}};
    for (const QString &cycle : SectionListController::cycles())
        cycles.append({cycle, cycle});
    m_filters->addChoice(SectionListController::kCycleFilter, cycles);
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
    m_pages->addWidget(content);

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
        if (!sort.isEmpty() && sort != m_controller.currentSortOption())
            m_controller.setSortOption(sort);
    });
    connect(m_layout, &QToolButton::clicked, &controller, &SectionListController::toggleViewMode);
    connect(m_refresh, &QToolButton::clicked, this, [this]() { m_controller.refreshOnScreenEnter(); });
    connect(m_add, &QPushButton::clicked, this, [this]() {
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
    if (Router *router = Router::current())
        connect(router, &Router::didPopNext, this, [this](const QString &route) {
            if (route == QLatin1String("/sections"))
                m_controller.refreshOnScreenEnter();
        });
    refreshPage();
    applyLayout();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

QString SectionsView::pageShown() const
{
    switch (m_pages->currentIndex()) {
    case 0:
        return QStringLiteral("loading");
    case 1:
        return QStringLiteral("locked");
    default:
        return QStringLiteral("content");
    }
}

void SectionsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_entered)
        return;
    m_entered = true;
    QTimer::singleShot(0, this, [this]() { m_controller.refreshOnScreenEnter(); });
}

void SectionsView::refreshPage()
{
    if (!m_controller.permissionsLoaded())
        m_pages->setCurrentIndex(0);
    else if (!m_controller.canView())
        m_pages->setCurrentIndex(1);
    else
        m_pages->setCurrentIndex(2);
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
    m_footer->setVisible(m_controller.lastPage() > 1);
    m_refresh->setEnabled(!m_controller.busy());
    const bool failed = m_controller.state() == ListState::Error;
    m_error->setText(failed ? (m_controller.errorMessage().isEmpty() ? t("section_api_load_error")
                                                                     : m_controller.errorMessage())
                            : QString());
    m_error->setVisible(failed);
    refreshEmpty();
}

void SectionsView::refreshEmpty()
{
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
    const bool grid = m_controller.isGridView();
    m_layout->setToolTip(t(grid ? "section_api_tooltip_list" : "section_api_tooltip_grid"));
    m_layout->setIcon(AppIcons::icon(grid ? QStringLiteral("list") : QStringLiteral("grid"), Qt::white, 20));
    m_list->setPreference(grid ? ResponsiveList::Preference::Cards : ResponsiveList::Preference::NoTable);
}

void SectionsView::openForm()
{
    SectionListController *controller = &m_controller;
    showAppFormDialog([controller](QWidget *) -> QWidget * { return new SectionFormPanel(*controller); }, {},
                      window());
}

void SectionsView::showRowActions(int row)
{
    if (row < 0 || row >= m_controller.items().size())
        return;
    if (!m_controller.canEdit() && !m_controller.canDelete())
        return;
    const Section section = m_controller.items().at(row);
    ActionSheet::Options options;
    options.title = section.nom;
    options.cancelLabel = t("section_api_cancel");
    QList<bool> edits;
    if (m_controller.canEdit()) {
        options.actions << ActionSheet::Action{t("section_api_edit"), QStringLiteral("edit"), false};
        edits << true;
    }
    if (m_controller.canDelete()) {
        options.actions << ActionSheet::Action{t("section_api_delete"), QStringLiteral("trash"), true};
        edits << false;
    }
    QPointer<SectionsView> self(this);
    ActionSheet::open(options, [self, section, edits](int chosen) {
        if (!self || chosen < 0 || chosen >= edits.size())
            return;
        if (edits[chosen]) {
            if (self->m_controller.editSection(section))
                self->openForm();
        } else {
            self->m_controller.deleteSection(section);
        }
    }, window());
}

void SectionsView::applyStyle()
{
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#sections_content"), QStringLiteral("background:{background};"))
            .rule(QStringLiteral("#sections_header"), QStringLiteral("background:{primary};border-radius:{radius.xl};"))
            .rule(QStringLiteral("#sections_title"),
                  QStringLiteral("color:{onPrimary};font-size:{type.headline};font-weight:700;"))
            .rule(QStringLiteral("#sections_count"), QStringLiteral("color:{onPrimary};font-size:{type.small};"))
            .rule(QStringLiteral("#sections_header QToolButton"), QStringLiteral("border:none;background:transparent;"))
            .rule(QStringLiteral("#sections_add"),
                  QStringLiteral("background:{surface};color:{primary};border:none;border-radius:{radius.md};"
                                 "padding:{space.sm} {space.md};font-weight:700;"))
            .rule(QStringLiteral("#sections_error"),
                  QStringLiteral("background:{errorContainer};color:{error};border:1px solid {errorBorder};"
                                 "border-radius:{radius.md};padding:{space.sm} {space.md};"))
            .rule(QStringLiteral("#sections_loading"), QStringLiteral("color:{primary};font-size:{type.bodyLarge};"))
            .build());
    m_add->setIcon(AppIcons::icon(QStringLiteral("plus"), ThemeTokens::current().primary, 16));
}

} // namespace app
