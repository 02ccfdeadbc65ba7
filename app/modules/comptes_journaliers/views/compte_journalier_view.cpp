/*
 * Shows the accounts screen and passes the user's actions to the controller, which holds the data,
 * the rights and the view mode. The constructor builds the widgets, connects the controller's
 * signals to the refresh methods and then runs these once to draw the current state. Each refresh
 * method reads the controller afresh, so the view keeps no copy of the data. The first load starts
 * when the view is first shown, and the actions on an account go through a sheet whose answer
 * arrives later.
 */
#include "app/modules/comptes_journaliers/views/compte_journalier_view.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/core/constants/theme_tokens.h"
#include "app/modules/comptes_journaliers/controllers/compte_journalier_controller.h"
#include "app/modules/comptes_journaliers/widgets/compte_journalier_form_panel.h"
#include "app/modules/comptes_journaliers/utils/compte_journalier_display.h"
#include "app/translations/app_translations.h"
#include "app/widgets/action_sheet.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/debounced_search_field.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/kpi_tile.h"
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

CompteJournalierView::CompteJournalierView(CompteJournalierController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("comptes_view"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Everything below is built inside the page's content widget, so refreshPage can show or
    // withhold the whole screen at once.
    m_pages = new PermissionPages(QStringLiteral("comptes"), this);
    outer->addWidget(m_pages);
    QWidget *content = m_pages->content();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.sm);
    column->setSpacing(tokens.spacing.md);

    ListScreenHeader::Texts texts;
    texts.prefix = QStringLiteral("comptes");
    texts.icon = QStringLiteral("wallet");
    texts.title = t("compte_journalier_title");
    texts.refreshTip = t("compte_journalier_refresh");
    texts.add = t("compte_journalier_add");
    texts.gradient = true;
    m_header = new ListScreenHeader(texts, content);
    // The titles wrap so that a phone keeps the header's buttons.
    m_header->titleLabel()->setWordWrap(true);
    m_header->countLabel()->setWordWrap(true);
    column->addWidget(m_header);

    auto *figures = new QWidget(content);
    figures->setObjectName(QStringLiteral("comptes_stats"));
    auto *flow = new FlowLayout(figures);
    m_total = new KpiTile(t("compte_journalier_stat_tresorerie"), QStringLiteral("0 GNF"), QStringLiteral("wallet"), figures);
    m_total->setObjectName(QStringLiteral("comptes_stat_total"));
    m_count = new KpiTile(t("compte_journalier_stat_nb_comptes"), QStringLiteral("0"), QStringLiteral("hash"), figures);
    m_count->setObjectName(QStringLiteral("comptes_stat_count"));
    m_method = new KpiTile(t("compte_journalier_stat_top_method"), QStringLiteral("—"), QStringLiteral("star"), figures);
    m_method->setObjectName(QStringLiteral("comptes_stat_method"));
    flow->addWidget(m_total);
    flow->addWidget(m_count);
    flow->addWidget(m_method);
    column->addWidget(figures);

    m_banner = new QLabel(content);
    m_banner->setObjectName(QStringLiteral("comptes_error"));
    m_banner->setWordWrap(true);
    m_banner->setVisible(false);
    column->addWidget(m_banner);

    m_search = new DebouncedSearchField(CompteJournalierController::kSearchDelayMs, content);
    m_search->setObjectName(QStringLiteral("comptes_search"));
    m_search->setPlaceholderText(t("compte_journalier_search"));
    column->addWidget(m_search);

    m_list = new ResponsiveList(content);
    m_list->setObjectName(QStringLiteral("comptes_list"));
    m_list->setModel(controller.model());
    m_list->setColumns({0, 2, 3, -1});
    // Kept in m_state as well as given to the list, because refreshState rewrites this same
    // widget; it must live as long as the view.
    m_state = new StateView(StateView::Kind::Empty, t("compte_journalier_empty"), {});
    m_list->setPlaceholder(m_state);
    column->addWidget(m_list, 1);

    // The field waits kSearchDelayMs before it signals. The text is then set first, because
    // submitSearch takes no argument and works from what the controller holds.
    connect(m_search, &DebouncedSearchField::searchChanged, this, [this](const QString &text) {
        m_controller.setSearch(text);
        m_controller.submitSearch();
    });
    connect(m_header->refreshButton(), &QToolButton::clicked, this, [this]() { m_controller.refreshOnScreenEnter(); });
    connect(m_header->layoutButton(), &QToolButton::clicked, &m_controller, &CompteJournalierController::toggleViewMode);
    // The dialog opens only if the controller accepts, so showForm must come before openForm.
    connect(m_header->addButton(), &QPushButton::clicked, this, [this]() {
        if (m_controller.showForm())
            openForm();
    });
    connect(m_list, &ResponsiveList::activated, this, &CompteJournalierView::showRowActions);
    // Both signals lead to refreshPage, since the page depends on whether the rights are loaded
    // and on what they are.
    connect(&controller, &CompteJournalierController::permissionsChanged, this, &CompteJournalierView::refreshPage);
    connect(&controller, &CompteJournalierController::permissionsLoadedChanged, this, &CompteJournalierView::refreshPage);
    connect(&controller, &CompteJournalierController::pageChanged, this, &CompteJournalierView::refreshHeader);
    connect(&controller, &CompteJournalierController::busyChanged, this, &CompteJournalierView::refreshHeader);
    connect(&controller, &CompteJournalierController::stateChanged, this, &CompteJournalierView::refreshState);
    connect(&controller, &CompteJournalierController::statisticsChanged, this, &CompteJournalierView::refreshStatistics);
    connect(&controller, &CompteJournalierController::viewChanged, this, &CompteJournalierView::applyLayout);
    // The controller may have changed before the connections existed, so each part is drawn once
    // by hand. These calls need the widgets created above.
    refreshPage();
    refreshHeader();
    refreshState();
    refreshStatistics();
    applyLayout();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

QPushButton *CompteJournalierView::addButton() const
{
    return m_header->addButton();
}

void CompteJournalierView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it reappears, for example after a change of page. Only
    // the first one loads; later reloads come from the refresh button.
    if (m_entered)
        return;
    m_entered = true;
    m_controller.refreshOnScreenEnter();
}

void CompteJournalierView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width of the whole window decides, not that of this widget, which may be narrower
    // because of what stands beside it.
    m_header->layoutButton()->setVisible(ResponsiveLayout::isAtLeastTablet(window() ? window()->width() : width()));
}

void CompteJournalierView::refreshPage()
{
    m_pages->showFor(m_controller.permissionsLoaded(), m_controller.canView());
    // The button stays hidden until the rights are loaded, so it does not appear and then vanish
    // for a user who may not create.
    m_header->addButton()->setVisible(m_controller.permissionsLoaded() && m_controller.canCreate());
}

void CompteJournalierView::refreshHeader()
{
    // The count is the controller's total, which need not equal the number of rows in the list.
    m_header->countLabel()->setText(CompteJournalierDisplay::filled("compte_journalier_count",
                                                              {{QStringLiteral("count"), QString::number(m_controller.total())}}));
    // Disabled while the controller is busy, so that a second click cannot ask for another
    // refresh; busyChanged brings the code back here to enable it.
    m_header->refreshButton()->setEnabled(!m_controller.busy());
}

void CompteJournalierView::refreshState()
{
    const ListState state = m_controller.state();
    // The banner has its own place above the list, so the error can be read even when the list
    // still has rows and needs no placeholder.
    m_banner->setVisible(state == ListState::Error);
    m_banner->setText(m_controller.errorMessage());
    switch (state) {
    case ListState::Error:
        m_state->setKind(StateView::Kind::Error);
        m_state->setMessage(m_controller.errorMessage());
        break;
    case ListState::Locked:
        m_state->setKind(StateView::Kind::Locked);
        m_state->setTitle(t("common_no_permission"));
        break;
    // States other than an error or a missing right share the plain empty text.
    default:
        m_state->setKind(StateView::Kind::Empty);
        m_state->setTitle(t("compte_journalier_empty"));
        break;
    }
}

void CompteJournalierView::refreshStatistics()
{
    const CompteJournalierStatistics &stats = m_controller.statistics();
    m_total->setValue(stats.totalBalance.toText());
    m_count->setValue(QString::number(stats.count));
    // The dash keeps the tile from showing a blank figure when there is no top method.
    m_method->setValue(stats.topMethod.isEmpty() ? QStringLiteral("—") : stats.topMethod);
}

void CompteJournalierView::applyLayout()
{
    // The button shows what a click leads to, not the current mode: in table mode it carries the
    // grid icon and tip, in grid mode the list ones.
    const bool table = m_controller.isTableView();
    m_header->layoutButton()->setToolTip(t(table ? "compte_journalier_grid" : "compte_journalier_list"));
    m_header->layoutButton()->setIcon(AppIcons::icon(table ? QStringLiteral("grid") : QStringLiteral("list"), Qt::white, 20));
    // Table mode lets the list choose its form by width, while grid mode holds it to cards.
    m_list->setPreference(table ? ResponsiveList::Preference::ByWidth : ResponsiveList::Preference::Cards);
    // An empty rule takes away the one set by grid mode. In grid mode the number of columns
    // follows the list's own width, read each time the rule is called.
    m_list->setCardColumnRule(table ? ResponsiveList::CardColumnRule()
                                    : ResponsiveList::CardColumnRule([](const QWidget &list) {
                                          return ResponsiveLayout::tileColumns(list.width());
                                      }));
}

void CompteJournalierView::openForm()
{
    // The factory captures the controller alone and not the view, so it does not depend on the
    // view's life. The panel works on this same controller, which must therefore outlive the
    // dialog.
    CompteJournalierController *controller = &m_controller;
    AppFormDialog::Options options;
    options.maxWidth = 500;
    showAppFormDialog([controller](QWidget *) -> QWidget * { return new CompteJournalierFormPanel(*controller); },
                      options, window());
}

void CompteJournalierView::showRowActions(int row)
{
    // Also covers a row number that no longer exists because the items have changed since.
    if (row < 0 || row >= m_controller.items().size())
        return;
    // A copy, not a reference: the sheet answers later, and a reload in between could replace the
    // items.
    const CompteJournalier compte = m_controller.items().at(row);
    enum class Choice { Historique, Edit, Delete };
    ActionSheet::Options options;
    options.title = compte.nomCompte;
    options.cancelLabel = t("compte_journalier_cancel");
    // Runs parallel to options.actions, so each action added needs its choice added in the same
    // place. With the rights to view and delete but not to edit, the sheet has two entries, and
    // index 1 means Delete, not Edit.
    QList<Choice> choices;
    if (m_controller.canView()) {
        options.actions << ActionSheet::Action{t("compte_journalier_historique"), QStringLiteral("clock"), false};
        choices << Choice::Historique;
    }
    if (m_controller.canEdit()) {
        options.actions << ActionSheet::Action{t("compte_journalier_edit"), QStringLiteral("edit"), false};
        choices << Choice::Edit;
    }
    if (m_controller.canDelete()) {
        options.actions << ActionSheet::Action{t("compte_journalier_delete"), QStringLiteral("trash"), true};
        choices << Choice::Delete;
    }
    // With none of the three rights there is nothing to offer, so no sheet opens.
    if (choices.isEmpty())
        return;
    // The view may be destroyed while the sheet is open; the pointer then becomes null and the
    // answer is dropped.
    QPointer<CompteJournalierView> self(this);
    ActionSheet::open(options, [self, compte, choices](int chosen) {
        // An index outside the choices, a negative one included, does nothing.
        if (!self || chosen < 0 || chosen >= choices.size())
            return;
        switch (choices.at(chosen)) {
        case Choice::Historique:
            self->m_controller.openHistorique(compte);
            break;
        case Choice::Edit:
            // editItem has to prepare the controller and accept before the form opens on it.
            if (self->m_controller.editItem(compte))
                self->openForm();
            break;
        case Choice::Delete:
            self->m_controller.deleteItem(compte);
            break;
        }
    }, window());
}

void CompteJournalierView::applyStyle()
{
    // The rule finds the banner by the object name set in the constructor, so the two must change
    // together. The names in braces are theme tokens filled in by the builder.
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#comptes_error"),
                            QStringLiteral("background:{errorContainer};color:{error};border:1px solid {errorBorder};"
                                           "border-radius:{radius.md};padding:{space.sm};"))
                      .build());
}

} // namespace app
