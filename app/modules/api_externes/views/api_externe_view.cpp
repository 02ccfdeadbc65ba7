/*
 * Shows the external accounts and turns clicks into controller calls. The constructor builds the
 * widgets, connects the controller's signals, then runs each refresh method once, because signals
 * only report later changes. Those methods read the controller anew each time, so the view keeps
 * no copy of the list state. Loading waits for the first show. From the add button and the row
 * actions, the form opens only once showForm() or editItem() has returned true.
 */
#include "app/modules/api_externes/views/api_externe_view.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/core/constants/theme_tokens.h"
#include "app/core/navigation/router.h"
#include "app/modules/api_externes/controllers/api_externe_controller.h"
#include "app/modules/api_externes/widgets/api_externe_form_panel.h"
#include "app/translations/app_translations.h"
#include "app/widgets/action_sheet.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/debounced_search_field.h"
#include "app/widgets/list_screen_header.h"
#include "app/widgets/permission_pages.h"
#include "app/widgets/responsive_list.h"
#include "app/widgets/state_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// Used both for the hasRoute() test and for the navigation, so the button leads to the very route
// that was tested.
const QString kApiExterneProviderRoute = QStringLiteral("/djomy-integration");

} // namespace

ApiExterneView::ApiExterneView(ApiExterneController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("api_externe_view"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new PermissionPages(QStringLiteral("api_externe"), this);
    outer->addWidget(m_pages);
    auto *column = new QVBoxLayout(m_pages->content());
    column->setContentsMargins(tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.sm);
    column->setSpacing(tokens.spacing.md);

    ListScreenHeader::Texts texts;
    texts.prefix = QStringLiteral("api_externe");
    texts.icon = QStringLiteral("globe");
    texts.title = t("api_externe_title");
    texts.refreshTip = t("api_externe_refresh");
    texts.add = t("api_externe_add");
    texts.gradient = true;
    m_header = new ListScreenHeader(texts, m_pages->content());
    m_header->titleLabel()->setWordWrap(true);
    m_header->countLabel()->setWordWrap(true);
    column->addWidget(m_header);

    // The payment provider's own screen, when this build has it.
    m_provider = new QPushButton(t("api_externe_djomy_integration"), m_pages->content());
    m_provider->setObjectName(QStringLiteral("api_externe_provider"));
    AppIcons::setButtonIcon(m_provider, QStringLiteral("wallet"), QStringLiteral("primary"), 18);
    Router *router = Router::current();
    // Tested once, while the view is built: without a router, or without this route, the button is
    // hidden, and a route registered later does not bring it back by itself.
    m_provider->setVisible(router && router->hasRoute(kApiExterneProviderRoute));
    auto *providerRow = new QHBoxLayout();
    providerRow->addStretch(1);
    providerRow->addWidget(m_provider);
    column->addLayout(providerRow);

    m_banner = new QLabel(m_pages->content());
    m_banner->setObjectName(QStringLiteral("api_externe_error"));
    m_banner->setWordWrap(true);
    m_banner->setVisible(false);
    column->addWidget(m_banner);

    m_search = new DebouncedSearchField(ApiExterneController::kSearchDelayMs, m_pages->content());
    m_search->setObjectName(QStringLiteral("api_externe_search"));
    m_search->setPlaceholderText(t("api_externe_search"));
    column->addWidget(m_search);

    m_list = new ResponsiveList(m_pages->content());
    m_list->setObjectName(QStringLiteral("api_externe_list"));
    m_list->setModel(controller.model());
    m_list->setColumns({0, 1, 2, -1});
    // One placeholder serves the empty, failed and locked cases; refreshState() rewrites it in
    // place.
    m_state = new StateView(StateView::Kind::Empty, t("api_externe_empty"), {});
    m_list->setPlaceholder(m_state);
    column->addWidget(m_list, 1);

    // The text must be handed over first: submitSearch() takes no argument and relies on what
    // setSearch() was given.
    connect(m_search, &DebouncedSearchField::searchChanged, this, [this](const QString &text) {
        m_controller.setSearch(text);
        m_controller.submitSearch();
    });
    connect(m_header->refreshButton(), &QToolButton::clicked, this, [this]() { m_controller.refreshOnScreenEnter(); });
    connect(m_header->layoutButton(), &QToolButton::clicked, &m_controller, &ApiExterneController::toggleViewMode);
    connect(m_header->addButton(), &QPushButton::clicked, this, [this]() {
        if (m_controller.showForm())
            openForm();
    });
    connect(m_provider, &QPushButton::clicked, this, [this]() { m_controller.ui().navigate(kApiExterneProviderRoute); });
    connect(m_list, &ResponsiveList::activated, this, &ApiExterneView::showRowActions);
    // Both signals lead to refreshPage() because it combines the loaded flag with the rights, and
    // either can change on its own.
    connect(&controller, &ApiExterneController::permissionsChanged, this, &ApiExterneView::refreshPage);
    connect(&controller, &ApiExterneController::permissionsLoadedChanged, this, &ApiExterneView::refreshPage);
    connect(&controller, &ApiExterneController::pageChanged, this, &ApiExterneView::refreshHeader);
    connect(&controller, &ApiExterneController::busyChanged, this, &ApiExterneView::refreshHeader);
    connect(&controller, &ApiExterneController::stateChanged, this, &ApiExterneView::refreshState);
    connect(&controller, &ApiExterneController::viewChanged, this, &ApiExterneView::applyLayout);
    refreshPage();
    refreshHeader();
    refreshState();
    applyLayout();
    // applyStyle() has no other caller, so the view's style sheet depends on this registration.
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// The phone limit is judged by the top-level window, so a view narrowed by its neighbours still
// follows the window's layout.
double ApiExterneView::windowWidth() const
{
    return window() ? window()->width() : width();
}

void ApiExterneView::showEvent(QShowEvent *event)
{
    // The layout is worked out again at each show, since the view may have been built before it
    // was placed in its final window.
    QWidget::showEvent(event);
    applyLayout();
    if (m_entered)
        return;
    // Qt sends a show event each time a hidden page returns, so the flag keeps the automatic load
    // to the first one. It is set before the call, so that a show event arriving during the
    // refresh cannot start a second load.
    m_entered = true;
    m_controller.refreshOnScreenEnter();
}

void ApiExterneView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void ApiExterneView::refreshPage()
{
    m_pages->showFor(m_controller.permissionsLoaded(), m_controller.canView());
    // The button waits for the rights to be loaded as well as granted, so it does not appear on a
    // provisional answer.
    m_header->addButton()->setVisible(m_controller.permissionsLoaded() && m_controller.canWrite());
}

void ApiExterneView::refreshHeader()
{
    // With a total of 12, the {count} mark in the translated text becomes "12".
    m_header->countLabel()->setText(
        t("api_externe_count").replace(QStringLiteral("{count}"), QString::number(m_controller.total())));
    m_header->refreshButton()->setEnabled(!m_controller.busy());
}

void ApiExterneView::refreshState()
{
    const ListState state = m_controller.state();
    // The banner is independent of the placeholder: it can report a failure while earlier rows are
    // still listed, when the placeholder does not show.
    m_banner->setVisible(state == ListState::Error);
    m_banner->setText(m_controller.errorMessage());
    switch (state) {
    case ListState::Error:
        m_state->setKind(StateView::Kind::Error);
        m_state->setMessage(m_controller.errorMessage());
        m_state->setAction(t("common_retry"), [this]() { m_controller.refreshOnScreenEnter(); });
        break;
    case ListState::Locked:
        m_state->setKind(StateView::Kind::Locked);
        m_state->setTitle(t("common_no_permission"));
        // The empty action replaces the retry that an earlier error may have left on the shared
        // placeholder.
        m_state->setAction({}, {});
        break;
    // Each state other than Error and Locked ends here, so the placeholder is reset even if the
    // list has rows.
    default:
        m_state->setKind(StateView::Kind::Empty);
        m_state->setTitle(t("api_externe_empty"));
        m_state->setAction({}, {});
        break;
    }
}

void ApiExterneView::applyLayout()
{
    // Only cards on a phone; above it, the switch chooses.
    const bool abovePhone = ResponsiveLayout::isAbovePhone(windowWidth());
    m_header->layoutButton()->setVisible(abovePhone);
    // The narrow width overrides the choice without changing it. With the table chosen, a
    // phone-wide window gives table = false and cards; widening it gives true again and the table
    // returns.
    const bool table = m_controller.isTableView() && abovePhone;
    // Icon and tip name the layout a click leads to, not the present one: in table view they offer
    // the grid.
    m_header->layoutButton()->setToolTip(t(m_controller.isTableView() ? "api_externe_grid" : "api_externe_list"));
    m_header->layoutButton()->setIcon(AppIcons::icon(m_controller.isTableView() ? QStringLiteral("grid")
                                                                                : QStringLiteral("list"),
                                                     Qt::white, 20));
    m_list->setPreference(table ? ResponsiveList::Preference::Table : ResponsiveList::Preference::Cards);
    // The rule captures nothing and measures the window of the list it is given, so it does not
    // depend on this view; the list's own width is only a fallback.
    m_list->setCardColumnRule([](const QWidget &list) {
        const QWidget *top = list.window();
        return ResponsiveLayout::largeTileColumns(top ? top->width() : list.width());
    });
}

// The panel reads the controller's form as it stands, so the form must be set to create or edit
// before this call. The builder holds a plain pointer to the controller, which must outlive the
// dialog.
void ApiExterneView::openForm()
{
    ApiExterneController *controller = &m_controller;
    AppFormDialog::Options options;
    options.maxWidth = 600;
    showAppFormDialog([controller](QWidget *) -> QWidget * { return new ApiExterneFormPanel(*controller); }, options,
                      window());
}

void ApiExterneView::showRowActions(int row)
{
    // The row comes from outside, so it is checked against the current items; without the right to
    // write, no sheet opens.
    if (row < 0 || row >= m_controller.items().size() || !m_controller.canWrite())
        return;
    // A copy, because the answer comes later: by then the list may have reloaded and the same row
    // may hold another account.
    const ApiExterne account = m_controller.items().at(row);
    ActionSheet::Options options;
    options.title = account.nom;
    options.cancelLabel = t("api_externe_cancel");
    // The order matters: the switch below goes by position, 0 for test, 1 for edit, 2 for delete.
    // An action inserted in between shifts the numbers after it.
    options.actions << ActionSheet::Action{t("api_externe_test"), QStringLiteral("send"), false}
                    << ActionSheet::Action{t("api_externe_edit"), QStringLiteral("edit"), false}
                    << ActionSheet::Action{t("api_externe_delete"), QStringLiteral("trash"), true};
    // The view may be gone before the sheet answers; the guarded pointer is then null and the
    // choice is dropped.
    QPointer<ApiExterneView> self(this);
    ActionSheet::open(options, [self, account](int chosen) {
        if (!self)
            return;
        switch (chosen) {
        case 0:
            self->m_controller.testConnection(account);
            break;
        case 1:
            if (self->m_controller.editItem(account))
                self->openForm();
            break;
        case 2:
            self->m_controller.deleteItem(account);
            break;
        default:
            break;
        }
    }, window());
}

void ApiExterneView::applyStyle()
{
    // The rules select by the object names set in the constructor, so renaming a widget there
    // loses its style unless the name changes here too.
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#api_externe_error"),
                            QStringLiteral("background:{errorContainer};color:{error};border:1px solid {errorBorder};"
                                           "border-radius:{radius.md};padding:{space.sm};"))
                      .rule(QStringLiteral("#api_externe_provider"),
                            QStringLiteral("background:{primaryContainer};color:{primary};border:none;"
                                           "border-radius:{radius.md};padding:{space.sm} {space.md};"))
                      .build());
}

} // namespace app
