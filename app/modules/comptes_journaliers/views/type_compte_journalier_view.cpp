/*
 * Lists account types under a search field and lets the user add, edit or delete them as far as
 * the permissions allow. The view keeps no copy of the list: gestures call the controller, and the
 * controller's signals run the refresh methods, which reread its state and update the widgets. The
 * first time the view is shown it asks the controller to load. Adding and editing share one
 * dialog, opened only after the controller has agreed and its form is ready.
 */
#include "app/modules/comptes_journaliers/views/type_compte_journalier_view.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/core/constants/theme_tokens.h"
#include "app/modules/comptes_journaliers/controllers/type_compte_journalier_controller.h"
#include "app/widgets/name_description_form_panel.h"
#include "app/modules/comptes_journaliers/utils/compte_journalier_display.h"
#include "app/translations/app_translations.h"
#include "app/widgets/action_sheet.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/debounced_search_field.h"
#include "app/widgets/list_screen_header.h"
#include "app/widgets/permission_pages.h"
#include "app/widgets/responsive_list.h"
#include "app/widgets/state_view.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

// Builds the widgets from top to bottom of the column, connects them, then brings them in line
// with the controller. The connections come after the widgets because they use the header's
// buttons, the search field and the list.
TypeCompteJournalierView::TypeCompteJournalierView(TypeCompteJournalierController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("types_compte_view"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The screen's widgets are parented to the content page rather than to the view, so that
    // showing another page for missing or pending permissions hides them all together.
    m_pages = new PermissionPages(QStringLiteral("types_compte"), this);
    outer->addWidget(m_pages);
    auto *column = new QVBoxLayout(m_pages->content());
    column->setContentsMargins(tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.sm);
    column->setSpacing(tokens.spacing.md);

    ListScreenHeader::Texts texts;
    texts.prefix = QStringLiteral("types_compte");
    texts.icon = QStringLiteral("tag");
    texts.title = t("type_compte_journalier_title");
    texts.refreshTip = t("type_compte_journalier_refresh");
    texts.add = t("type_compte_journalier_add");
    texts.gradient = true;
    m_header = new ListScreenHeader(texts, m_pages->content());
    // The titles wrap so that a phone keeps the header's buttons.
    m_header->titleLabel()->setWordWrap(true);
    m_header->countLabel()->setWordWrap(true);
    column->addWidget(m_header);

    m_banner = new QLabel(m_pages->content());
    m_banner->setObjectName(QStringLiteral("types_compte_error"));
    m_banner->setWordWrap(true);
    m_banner->setVisible(false);
    column->addWidget(m_banner);

    m_search = new DebouncedSearchField(TypeCompteJournalierController::kSearchDelayMs, m_pages->content());
    m_search->setObjectName(QStringLiteral("types_compte_search"));
    m_search->setPlaceholderText(t("type_compte_journalier_search"));
    column->addWidget(m_search);

    m_list = new ResponsiveList(m_pages->content());
    m_list->setObjectName(QStringLiteral("types_compte_list"));
    m_list->setModel(controller.model());
    m_list->setColumns({0, 1, 2, -1});
    m_state = new StateView(StateView::Kind::Empty, t("type_compte_journalier_empty"), {});
    m_list->setPlaceholder(m_state);
    // The stretch of 1 gives the list the height left over by the header, banner and search field.
    column->addWidget(m_list, 1);

    // The text has to be stored before the search is submitted, because submitSearch takes no
    // argument.
    connect(m_search, &DebouncedSearchField::searchChanged, this, [this](const QString &text) {
        m_controller.setSearch(text);
        m_controller.submitSearch();
    });
    connect(m_header->refreshButton(), &QToolButton::clicked, this, [this]() { m_controller.refreshOnScreenEnter(); });
    // The click only changes the controller's mode. The widgets follow in applyLayout, through
    // viewChanged, so the mode has one owner.
    connect(m_header->layoutButton(), &QToolButton::clicked, &m_controller, &TypeCompteJournalierController::toggleViewMode);
    // The form opens only if showForm agrees; on false the click has no further effect here.
    connect(m_header->addButton(), &QPushButton::clicked, this, [this]() {
        if (m_controller.showForm())
            openForm();
    });
    connect(m_list, &ResponsiveList::activated, this, &TypeCompteJournalierView::showRowActions);
    // Rights and the fact that they are loaded are signalled separately, and refreshPage depends
    // on both, so either signal runs it.
    connect(&controller, &TypeCompteJournalierController::permissionsChanged, this, &TypeCompteJournalierView::refreshPage);
    connect(&controller, &TypeCompteJournalierController::permissionsLoadedChanged, this,
            &TypeCompteJournalierView::refreshPage);
    connect(&controller, &TypeCompteJournalierController::pageChanged, this, &TypeCompteJournalierView::refreshHeader);
    connect(&controller, &TypeCompteJournalierController::busyChanged, this, &TypeCompteJournalierView::refreshHeader);
    connect(&controller, &TypeCompteJournalierController::stateChanged, this, &TypeCompteJournalierView::refreshState);
    connect(&controller, &TypeCompteJournalierController::viewChanged, this, &TypeCompteJournalierView::applyLayout);
    // The signals report later changes only. These calls show what the controller already holds,
    // which matters when it was loaded before the view was built.
    refreshPage();
    refreshHeader();
    refreshState();
    applyLayout();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

QPushButton *TypeCompteJournalierView::addButton() const
{
    return m_header->addButton();
}

// Qt sends a show event each time the view becomes visible again, for example after another page
// covered it. The flag limits the automatic load to the first one; after that, the refresh button
// asks for it.
void TypeCompteJournalierView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_entered)
        return;
    m_entered = true;
    m_controller.refreshOnScreenEnter();
}

// The layout switch is offered from the tablet width up. The window's width is measured, not the
// view's own, so a side panel that narrows the view does not take the button away.
void TypeCompteJournalierView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_header->layoutButton()->setVisible(ResponsiveLayout::isAtLeastTablet(window() ? window()->width() : width()));
}

// Picks the page to show and decides on the add button. Until the permissions are loaded the
// button stays hidden, whatever canCreate answers, so it does not appear and then vanish.
void TypeCompteJournalierView::refreshPage()
{
    m_pages->showFor(m_controller.permissionsLoaded(), m_controller.canView());
    m_header->addButton()->setVisible(m_controller.permissionsLoaded() && m_controller.canCreate());
}

// Runs on both pageChanged and busyChanged, as the total and the refresh button depend on
// different signals. The button is disabled while the controller is busy and comes back with the
// next busyChanged.
void TypeCompteJournalierView::refreshHeader()
{
    m_header->countLabel()->setText(CompteJournalierDisplay::filled("type_compte_journalier_count",
                                                              {{QStringLiteral("count"), QString::number(m_controller.total())}}));
    m_header->refreshButton()->setEnabled(!m_controller.busy());
}

// Maps the controller's state to the banner and to the list's placeholder. An error reaches both;
// a locked or any other state hides the banner and changes only the placeholder.
void TypeCompteJournalierView::refreshState()
{
    const ListState state = m_controller.state();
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
    default:
        m_state->setKind(StateView::Kind::Empty);
        m_state->setTitle(t("type_compte_journalier_empty"));
        break;
    }
}

// Applies the controller's mode to the button and the list. The button's tooltip and icon show the
// layout a click leads to, not the current one: in table mode it offers the grid.
void TypeCompteJournalierView::applyLayout()
{
    const bool table = m_controller.isTableView();
    m_header->layoutButton()->setToolTip(t(table ? "type_compte_journalier_grid" : "type_compte_journalier_list"));
    m_header->layoutButton()->setIcon(AppIcons::icon(table ? QStringLiteral("grid") : QStringLiteral("list"), Qt::white, 20));
    // Table mode lets the list choose by its width, while the other mode asks for cards at any
    // width.
    m_list->setPreference(table ? ResponsiveList::Preference::ByWidth : ResponsiveList::Preference::Cards);
    // In card mode the number of columns is worked out from the list's own width. An empty rule in
    // table mode removes the one set earlier.
    m_list->setCardColumnRule(table ? ResponsiveList::CardColumnRule()
                                    : ResponsiveList::CardColumnRule([](const QWidget &list) {
                                          return ResponsiveLayout::tileColumns(list.width());
                                      }));
}

// Opens the dialog on the controller's form, for a new type as well as an existing one. Call it
// only after showForm or editItem has returned true, since the panel reads isEditing from the form
// when it is built.
void TypeCompteJournalierView::openForm()
{
    // The callbacks hold the controller and not the view, so they do not depend on the view still
    // existing. The controller itself must outlive the dialog.
    TypeCompteJournalierController *controller = &m_controller;
    AppFormDialog::Options options;
    options.maxWidth = 500;
    showAppFormDialog(
        [controller](QWidget *) -> QWidget * {
            const NameDescriptionTexts texts{QStringLiteral("type_compte_form"),
                                             "type_compte_journalier_add_title",
                                             "type_compte_journalier_edit_title",
                                             "type_compte_journalier_nom",
                                             "type_compte_journalier_description",
                                             "type_compte_journalier_cancel",
                                             "type_compte_journalier_save",
                                             "type_compte_journalier_saving"};
            return new NameDescriptionFormPanel(controller->form(), controller->form()->isEditing(), texts,
                                                [controller]() { return controller->submitForm(); },
                                                [controller]() { controller->form()->clear(); });
        },
        options, window());
}

// Offers the actions the user has the right to on the tapped row. With neither right no sheet
// opens, so there is never one with only a cancel button.
void TypeCompteJournalierView::showRowActions(int row)
{
    if (row < 0 || row >= m_controller.items().size())
        return;
    if (!m_controller.canEdit() && !m_controller.canDelete())
        return;
    // The type is copied because the sheet answers later: if the list is reloaded meanwhile, the
    // row number could point to another type, while the copy still names the one tapped.
    const TypeCompteJournalier type = m_controller.items().at(row);
    ActionSheet::Options options;
    options.title = type.nom;
    options.cancelLabel = t("type_compte_journalier_cancel");
    // Runs parallel to the actions, true for edit and false for delete, because the position of an
    // action depends on the rights. With both rights the list is {true, false} and choice 1
    // deletes; with the delete right alone it is {false} and choice 0 deletes. An action added to
    // the sheet needs its entry here too.
    QList<bool> edits;
    if (m_controller.canEdit()) {
        options.actions << ActionSheet::Action{t("type_compte_journalier_edit"), QStringLiteral("edit"), false};
        edits << true;
    }
    if (m_controller.canDelete()) {
        options.actions << ActionSheet::Action{t("type_compte_journalier_delete"), QStringLiteral("trash"), true};
        edits << false;
    }
    // The view may be destroyed while the sheet is open, so the answer checks this pointer before
    // using the controller through it. An index outside the list does nothing.
    QPointer<TypeCompteJournalierView> self(this);
    ActionSheet::open(options, [self, type, edits](int chosen) {
        if (!self || chosen < 0 || chosen >= edits.size())
            return;
        if (edits[chosen]) {
            if (self->m_controller.editItem(type))
                self->openForm();
        } else {
            self->m_controller.deleteItem(type);
        }
    }, window());
}

// The rule finds the banner by its object name, so the name set in the constructor and this
// selector must change together.
void TypeCompteJournalierView::applyStyle()
{
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#types_compte_error"),
                            QStringLiteral("background:{errorContainer};color:{error};border:1px solid {errorBorder};"
                                           "border-radius:{radius.md};padding:{space.sm};"))
                      .build());
}

} // namespace app
