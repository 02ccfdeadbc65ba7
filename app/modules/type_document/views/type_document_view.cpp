/*
 * Builds the document types page and keeps it in step with its controller. The constructor lays
 * out the header, error banner, search and list, ties user actions to controller calls and
 * controller signals to the refresh methods, then runs those methods once for the first drawing.
 * The refresh methods take no data from the signals; they read the controller's present state
 * again. Creating and editing share one dialog built over the controller's form, so showForm or
 * editItem has to succeed before openForm is called.
 */
#include "app/modules/type_document/views/type_document_view.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/core/constants/theme_tokens.h"
#include "app/modules/type_document/controllers/type_document_controller.h"
#include "app/modules/type_document/controllers/type_document_form.h"
#include "app/widgets/name_description_form_panel.h"
#include "app/utils/precise_date_time.h"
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

TypeDocumentView::TypeDocumentView(TypeDocumentController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("types_document_view"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new PermissionPages(QStringLiteral("types_document"), this);
    outer->addWidget(m_pages);
    // The page's own widgets go into the content of the permission pages, so that showFor can swap
    // them as a whole.
    auto *column = new QVBoxLayout(m_pages->content());
    column->setContentsMargins(tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.sm);
    column->setSpacing(tokens.spacing.md);

    ListScreenHeader::Texts texts;
    texts.prefix = QStringLiteral("types_document");
    texts.icon = QStringLiteral("tag");
    texts.title = t("type_document_title");
    texts.refreshTip = t("type_document_refresh");
    texts.add = t("type_document_add");
    texts.gradient = true;
    m_header = new ListScreenHeader(texts, m_pages->content());
    // The titles wrap so that a phone keeps the header's buttons.
    m_header->titleLabel()->setWordWrap(true);
    m_header->countLabel()->setWordWrap(true);
    column->addWidget(m_header);

    m_banner = new QLabel(m_pages->content());
    m_banner->setObjectName(QStringLiteral("types_document_error"));
    m_banner->setWordWrap(true);
    m_banner->setVisible(false);
    column->addWidget(m_banner);

    m_search = new DebouncedSearchField(TypeDocumentController::kSearchDelayMs, m_pages->content());
    m_search->setObjectName(QStringLiteral("types_document_search"));
    m_search->setPlaceholderText(t("type_document_search"));
    column->addWidget(m_search);

    m_list = new ResponsiveList(m_pages->content());
    m_list->setObjectName(QStringLiteral("types_document_list"));
    m_list->setModel(controller.model());
    m_list->setColumns({0, 1, 2, -1});
    // The same state widget is kept as the list's placeholder for good; refreshState changes its
    // kind and text instead of replacing it.
    m_state = new StateView(StateView::Kind::Empty, t("type_document_empty"), {});
    m_list->setPlaceholder(m_state);
    column->addWidget(m_list, 1);

    // The field has already waited for kSearchDelayMs when it signals, so the text is stored and
    // submitted at once.
    connect(m_search, &DebouncedSearchField::searchChanged, this, [this](const QString &text) {
        m_controller.setSearch(text);
        m_controller.submitSearch();
    });
    connect(m_header->refreshButton(), &QToolButton::clicked, this, [this]() { m_controller.refreshOnScreenEnter(); });
    connect(m_header->layoutButton(), &QToolButton::clicked, &m_controller, &TypeDocumentController::toggleViewMode);
    // The dialog opens only if the controller agrees to show the form; on a refusal nothing
    // happens.
    connect(m_header->addButton(), &QPushButton::clicked, this, [this]() {
        if (m_controller.showForm())
            openForm();
    });
    connect(m_list, &ResponsiveList::activated, this, &TypeDocumentView::showRowActions);
    // The add button and the visible page depend both on the rights and on whether they are
    // loaded, so either change redraws them.
    connect(&controller, &TypeDocumentController::permissionsChanged, this, &TypeDocumentView::refreshPage);
    connect(&controller, &TypeDocumentController::permissionsLoadedChanged, this,
            &TypeDocumentView::refreshPage);
    connect(&controller, &TypeDocumentController::pageChanged, this, &TypeDocumentView::refreshHeader);
    connect(&controller, &TypeDocumentController::busyChanged, this, &TypeDocumentView::refreshHeader);
    connect(&controller, &TypeDocumentController::stateChanged, this, &TypeDocumentView::refreshState);
    connect(&controller, &TypeDocumentController::viewChanged, this, &TypeDocumentView::applyLayout);
    // The signals report later changes only. These calls draw what the controller holds already,
    // which may be a loaded list if it was in use before this view.
    refreshPage();
    refreshHeader();
    refreshState();
    applyLayout();
    // applyStyle is reached only through this callback, so a change of theme must pass here to
    // recolour the banner.
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

QPushButton *TypeDocumentView::addButton() const
{
    return m_header->addButton();
}

// Loads the list the first time the view is shown. Later shows, such as a return from another
// page, leave the list alone; the refresh button still calls the same controller method.
void TypeDocumentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_entered)
        return;
    // Set before the refresh, so that a show event arriving during the call cannot start a second
    // one.
    m_entered = true;
    m_controller.refreshOnScreenEnter();
}

// The width of the window decides, not that of this view, which may be narrower because it shares
// the window with other widgets.
void TypeDocumentView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_header->layoutButton()->setVisible(ResponsiveLayout::isAtLeastTablet(window() ? window()->width() : width()));
}

// Until the rights are loaded the add button stays hidden, so it does not appear and then vanish
// for a user who may not create.
void TypeDocumentView::refreshPage()
{
    m_pages->showFor(m_controller.permissionsLoaded(), m_controller.canView());
    m_header->addButton()->setVisible(m_controller.permissionsLoaded() && m_controller.canCreate());
}

// Fills the translated pattern with the controller's total: with 12 types, "{count}" becomes "12".
// The refresh button is disabled while the controller is busy.
void TypeDocumentView::refreshHeader()
{
    m_header->countLabel()->setText(t("type_document_count").replace(QStringLiteral("{count}"), QString::number(m_controller.total())));
    m_header->refreshButton()->setEnabled(!m_controller.busy());
}

// Shows the controller's state in two places: the banner, seen above the rows that are still
// listed, and the placeholder, which stands in for the list.
void TypeDocumentView::refreshState()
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
    // The other states share the empty placeholder. Its title is set again here because the locked
    // state may have replaced it.
    default:
        m_state->setKind(StateView::Kind::Empty);
        m_state->setTitle(t("type_document_empty"));
        break;
    }
}

// The button offers the layout one would switch to, so the table view shows the grid icon and the
// grid view shows the list icon.
void TypeDocumentView::applyLayout()
{
    const bool table = m_controller.isTableView();
    m_header->layoutButton()->setToolTip(t(table ? "type_document_grid" : "type_document_list"));
    m_header->layoutButton()->setIcon(AppIcons::icon(table ? QStringLiteral("grid") : QStringLiteral("list"), Qt::white, 20));
    m_list->setPreference(table ? ResponsiveList::Preference::ByWidth : ResponsiveList::Preference::Cards);
    // In table view a default rule takes the place of the tile rule set by the grid; without it
    // the grid's column count would outlive the switch.
    m_list->setCardColumnRule(table ? ResponsiveList::CardColumnRule()
                                    : ResponsiveList::CardColumnRule([](const QWidget &list) {
                                          return ResponsiveLayout::tileColumns(list.width());
                                      }));
}

// Opens the dialog on the form as the controller left it. The title follows isEditing at the time
// the panel is built, so the form must be in its mode by then.
void TypeDocumentView::openForm()
{
    // The callbacks hold the controller's address and not the view, since they belong to the
    // dialog. The controller must therefore outlive the dialog.
    TypeDocumentController *controller = &m_controller;
    AppFormDialog::Options options;
    options.maxWidth = 500;
    showAppFormDialog(
        [controller](QWidget *) -> QWidget * {
            const NameDescriptionTexts texts{QStringLiteral("type_document_form"), "type_document_add_title", "type_document_edit_title",
                                             "type_document_nom", "type_document_description", "type_document_cancel", "type_document_save",
                                             "type_document_saving"};
            return new NameDescriptionFormPanel(controller->form(), controller->form()->isEditing(), texts,
                                                [controller]() { return controller->submitForm(); },
                                                [controller]() { controller->form()->clear(); });
        },
        options, window());
}

// Offers the actions the user has a right to. A row outside the list, or a user with neither
// right, opens no sheet.
void TypeDocumentView::showRowActions(int row)
{
    if (row < 0 || row >= m_controller.items().size())
        return;
    if (!m_controller.canEdit() && !m_controller.canDelete())
        return;
    // The row is copied because the list may be reloaded while the sheet is open; the choice then
    // still concerns the type that was tapped.
    const TypeDocument type = m_controller.items().at(row);
    ActionSheet::Options options;
    options.title = type.nom;
    options.cancelLabel = t("type_document_cancel");
    // Runs parallel to the actions and tells which of them is the edit, as positions shift with
    // the rights. With only the delete right it is {false}, so choice 0 deletes; with both it is
    // {true, false}, so choice 1 does. A new action must be added to both lists in the same order.
    QList<bool> edits;
    if (m_controller.canEdit()) {
        options.actions << ActionSheet::Action{t("type_document_edit"), QStringLiteral("edit"), false};
        edits << true;
    }
    if (m_controller.canDelete()) {
        options.actions << ActionSheet::Action{t("type_document_delete"), QStringLiteral("trash"), true};
        edits << false;
    }
    // The sheet can answer after this view is destroyed; the guarded pointer is then null and the
    // choice is dropped.
    QPointer<TypeDocumentView> self(this);
    ActionSheet::open(options, [self, type, edits](int chosen) {
        // An index outside the actions counts as no choice.
        if (!self || chosen < 0 || chosen >= edits.size())
            return;
        if (edits[chosen]) {
            // As with the add button, the dialog needs the controller's consent, and editItem must
            // come first because it prepares the form that the dialog reads.
            if (self->m_controller.editItem(type))
                self->openForm();
        } else {
            self->m_controller.deleteItem(type);
        }
    }, window());
}

// The rule goes by object name, so it reaches the error banner and leaves the other labels as they
// are.
void TypeDocumentView::applyStyle()
{
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#types_document_error"),
                            QStringLiteral("background:{errorContainer};color:{error};border:1px solid {errorBorder};"
                                           "border-radius:{radius.md};padding:{space.sm};"))
                      .build());
}

} // namespace app
