/*
 * Shows the controller's schools as a grid of cards below a header, a search field and status
 * chips, and runs the actions that a card asks for. The controller holds the list, the filters and
 * the rights: its signals make the view rebuild cards, restyle the filter row or switch the
 * stacked body, while typing and clicks go back to it as calls. Deleting and changing a status are
 * coroutines that pass from a question to a progress dialog, the controller's write and a notice.
 * They hold the view and the controller through QPointers, since either can be destroyed while a
 * dialog or a write is awaited.
 */
#include "app/modules/schools/views/schools_view.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/navigation/router.h"
#include "app/modules/schools/controllers/schools_controller.h"
#include "app/modules/schools/utils/school_display.h"
#include "app/modules/schools/views/school_details_sheet.h"
#include "app/modules/schools/views/school_form_dialog.h"
#include "app/modules/schools/views/widgets/school_card.h"
#include "app/modules/schools/views/widgets/school_connect_confirm_dialog.h"
#include "app/modules/schools/views/widgets/school_progress_dialog.h"
#include "app/modules/schools/views/widgets/schools_hero_header.h"
#include "app/shell/kit/widget_ui_port.h"
#include "app/translations/app_translations.h"
#include "app/widgets/action_sheet.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/confirm_dialog.h"
#include "app/widgets/state_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace app {

namespace {

// Keys are read as Latin-1, so they must be plain translation keys and not displayable text.
QString viewTr(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// A tile of the wide grid is at most this wide, with its gap.
constexpr int kSchoolTileStep = 616;

// One status chip: its translation key, the status it filters on and the theme colour it takes
// when selected. A value of nullopt stands for no status filter, which is different from an
// engaged but empty string.
struct SchoolChipDecl
{
    const char *key;
    std::optional<QString> value;
    const char *token;
};

// The order here is the order of the chips on screen, and showFilters pairs chip i with entry i,
// so both must come from this one list.
QList<SchoolChipDecl> schoolChipDecls()
{
    return {{"common_all", std::nullopt, "primary"},
            {"schools_filter_active", QStringLiteral("active"), "success"},
            {"schools_status_pending", QStringLiteral("en_attente"), "warning"},
            {"schools_status_refused", QStringLiteral("refusee"), "error"}};
}

} // namespace

// Builds the fixed parts first, then connects the signals, then fills everything once by hand. The
// order matters: showFilters needs the search field and chips, and rebuildCards needs the scroll
// area and the grid layout.
SchoolsView::SchoolsView(SchoolsController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(&controller)
{
    setObjectName(QStringLiteral("schools_view"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // the rule below take effect.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("QWidget#schools_view"), QStringLiteral("background:{background};"))
                      .build());
    // The handler captures nothing from this view, so it does not depend on the view's lifetime.
    WidgetUiPort::registerDialog(SchoolsController::kConnectDialog,
                                 [](QVariant arguments) { return SchoolConnectConfirmDialog::ask(arguments); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 0);
    layout->setSpacing(12);
    // The header and the filters have their own layout so that buildHero can swap the header at
    // its top without touching the body below.
    m_top = new QVBoxLayout();
    m_top->setSpacing(12);
    layout->addLayout(m_top);
    buildHero();
    m_filters = buildFilters();
    m_top->addWidget(m_filters);

    // Holds the four exclusive states of the page: loading, empty, no results and list. showBody
    // picks the one in view.
    m_body = new QStackedWidget(this);
    m_loading = new QWidget(m_body);
    m_loading->setObjectName(QStringLiteral("schools_loading"));
    auto *loading = new QVBoxLayout(m_loading);
    auto *wait = new QLabel(viewTr("common_loading"), m_loading);
    wait->setAlignment(Qt::AlignCenter);
    wait->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};")));
    loading->addWidget(wait);

    m_empty = new StateView(StateView::Kind::Empty, viewTr("schools_empty_title"), viewTr("schools_empty_message"),
                            m_body);
    m_empty->setObjectName(QStringLiteral("schools_empty"));
    // Offered whatever the rights: without the create right the form opens
    // after the refusal notice, and its save is refused.
    m_empty->setAction(viewTr("schools_add_school"), [this]() { openAddForm(); });
    // Differs from the empty state: schools exist but the filters leave none, so the action
    // offered is a reset and not a creation.
    m_noResults = new StateView(StateView::Kind::Empty, viewTr("schools_search_empty_title"),
                                viewTr("schools_search_empty_message"), m_body);
    m_noResults->setObjectName(QStringLiteral("schools_no_results"));
    m_noResults->setAction(viewTr("common_reset"), [this]() {
        if (m_controller)
            m_controller->resetFilters();
    });

    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("schools_list"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid = new QWidget(m_scroll);
    m_grid->setObjectName(QStringLiteral("schools_grid"));
    auto *gridColumn = new QVBoxLayout(m_grid);
    // The wide bottom margin belongs to the scrolled content, so the last row can be scrolled up
    // clear of the lower edge.
    gridColumn->setContentsMargins(0, 8, 0, 96);
    m_gridLayout = new QGridLayout();
    m_gridLayout->setSpacing(16);
    gridColumn->addLayout(m_gridLayout);
    // Takes up the spare height, so a few cards stay at the top instead of spreading down the
    // page.
    gridColumn->addStretch(1);
    m_scroll->setWidget(m_grid);

    m_body->addWidget(m_loading);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_noResults);
    m_body->addWidget(m_scroll);
    layout->addWidget(m_body, 1);

    // Cards first, then the page choice, so that the list is already up to date when it comes into
    // view.
    connect(&controller, &SchoolsController::schoolsChanged, this, [this]() {
        rebuildCards();
        showBody();
    });
    connect(&controller, &SchoolsController::loadingChanged, this, &SchoolsView::showBody);
    // Only the filter row follows this signal; the cards themselves are rebuilt on schoolsChanged.
    connect(&controller, &SchoolsController::filtersChanged, this, &SchoolsView::showFilters);
    // The create right decides whether the header gets an add action, and that is fixed when the
    // header is built, so a change of rights needs a new one.
    connect(&controller, &ControllerBase::permissionsChanged, this, [this]() {
        buildHero();
        rebuildCards();
    });
    // There may be no current router; the view then works without the refresh on return.
    if (Router *router = Router::current()) {
        // Back from a page opened above this one: rights and list again.
        connect(router, &Router::didPopNext, this, [this](const QString &name) {
            // The signal names the page that is back on top, so returns to other pages are
            // ignored.
            if (name == SchoolsController::kRoute && m_controller)
                m_controller->whenDone(m_controller->refreshOnScreenEnter(), []() {});
        });
    }
    // The controller may already hold data and filters before this view exists, and the signals
    // only report later changes, so the first display is drawn here.
    rebuildCards();
    showFilters();
    showBody();
}

SchoolsView::~SchoolsView() = default;

// Breakpoints are judged on the whole window and not on this view, which can be narrower than the
// window it sits in.
int SchoolsView::windowWidth() const
{
    const QWidget *top = window();
    return top ? top->width() : width();
}

// Takes two widths: the window's selects the kind of layout, and the list's is used only on a
// desktop to count the tiles that fit.
int SchoolsView::columnsFor(int windowWidth, int listWidth)
{
    // Rounding up keeps a tile from exceeding the step: a 1300 pixel list gives 1300 / 616 = 2.11,
    // so 3 columns, while 1200 gives 1.95, so 2. The lower bound of 1 covers a list with no width
    // yet and keeps rebuildCards from dividing by zero.
    if (ResponsiveLayout::isDesktop(windowWidth))
        return std::max(1, int(std::ceil(double(listWidth) / kSchoolTileStep)));
    return ResponsiveLayout::isTablet(windowWidth) ? 2 : 1;
}

// Creates a fresh header each time, since its compact form and its add action are passed at
// construction. The first call inserts it at the top; later calls put the new one in the old one's
// place.
void SchoolsView::buildHero()
{
    if (!m_controller)
        return;
    const bool compact = !ResponsiveLayout::isDesktop(windowWidth());
    // Stays an empty function without the create right, which is how the header learns that there
    // is nothing to offer.
    std::function<void()> add;
    if (m_controller->canCreate())
        add = [this]() { openAddForm(); };
    auto *hero = new SchoolsHeroHeader(*m_controller, compact, add, this);
    if (m_hero) {
        m_top->replaceWidget(m_hero, hero);
        // Deleted later and not at once, because the rebuild may be running while an event of the
        // old header is still being handled.
        m_hero->deleteLater();
    } else {
        m_top->insertWidget(0, hero);
    }
    m_hero = hero;
}

// Builds the row and its connections only. The text, the clear button's visibility and the chip
// colours are set by showFilters, which has to run afterwards.
QWidget *SchoolsView::buildFilters()
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("schools_filters"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *searchRow = new QHBoxLayout();
    m_search = new QLineEdit(box);
    m_search->setObjectName(QStringLiteral("schools_search"));
    m_search->setPlaceholderText(viewTr("schools_search_hint"));
    m_search->addAction(AppIcons::icon(QStringLiteral("search"), ThemeTokens::current().primary, 18),
                        QLineEdit::LeadingPosition);
    m_search->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QLineEdit{background:{surface};border:1px solid {border};border-radius:12px;padding:9px;}"
                       "QLineEdit:focus{border:1.6px solid {primary};}")));
    // textEdited fires for the user's typing but not for setText, so the text that showFilters
    // writes back is not sent to the controller again.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_controller)
            m_controller->setSearchText(text);
    });
    searchRow->addWidget(m_search, 1);
    m_clear = new QToolButton(box);
    m_clear->setObjectName(QStringLiteral("schools_search_clear"));
    m_clear->setToolTip(viewTr("common_reset"));
    m_clear->setAutoRaise(true);
    AppIcons::setButtonIcon(m_clear, QStringLiteral("close"), QStringLiteral("textMuted"), 18);
    // Resets all the filters through the controller and not just the text, so a selected status
    // goes too.
    connect(m_clear, &QToolButton::clicked, this, [this]() {
        if (m_controller)
            m_controller->resetFilters();
    });
    searchRow->addWidget(m_clear);
    column->addLayout(searchRow);

    auto *chips = new QHBoxLayout();
    chips->setSpacing(8);
    for (const SchoolChipDecl &decl : schoolChipDecls()) {
        auto *chip = new QPushButton(viewTr(decl.key), box);
        chip->setObjectName(QStringLiteral("schools_chip"));
        // Kept on the chip so that showFilters can find its colour again when it is selected.
        chip->setProperty("token", QString::fromLatin1(decl.token));
        chip->setCursor(Qt::PointingHandCursor);
        // Copied for the lambda, which outlives the temporary list this loop runs over.
        const std::optional<QString> value = decl.value;
        connect(chip, &QPushButton::clicked, this, [this, value]() {
            if (m_controller)
                m_controller->filterByStatut(value);
        });
        chips->addWidget(chip);
        m_chips << chip;
    }
    chips->addStretch(1);
    column->addLayout(chips);
    return box;
}

// Brings the search field, the clear button and the chips in line with the controller's filters.
// It can be called at any time, as it changes nothing in the controller.
void SchoolsView::showFilters()
{
    if (!m_controller)
        return;
    // Written only when it differs: setting the same text again would move the cursor to the end
    // while the user types in the middle.
    if (m_search->text() != m_controller->searchText())
        m_search->setText(m_controller->searchText());
    m_clear->setVisible(m_controller->hasActiveFilters());
    const QList<SchoolChipDecl> decls = schoolChipDecls();
    const std::optional<QString> &filter = m_controller->statutFilter();
    for (int i = 0; i < m_chips.size(); ++i) {
        // The first chip has no value and is selected when the filter is unset or an empty string.
        // The others need an exact match: with the filter "active", only the second chip is
        // selected.
        const bool selected = decls.at(i).value ? filter == decls.at(i).value : (!filter || filter->isEmpty());
        const QString token = m_chips.at(i)->property("token").toString();
        m_chips.at(i)->setProperty("selected", selected);
        // The arg call fills in the token at each %1 before the theme is applied, so "warning"
        // gives {warningContainer} for the background and {warning} for the text and border, which
        // the theme then turns into colours.
        m_chips.at(i)->setStyleSheet(StyleSheetBuilder::themed(
            selected ? QStringLiteral("QPushButton{background:{%1Container};color:{%1};border:1px solid {%1};"
                                      "border-radius:14px;padding:5px 12px;font-weight:700;font-size:13px;}")
                           .arg(token == QLatin1String("primary") ? QStringLiteral("primary") : token)
                     : QStringLiteral("QPushButton{background:{surface};color:{textSecondary};border:1px solid {border};"
                                      "border-radius:14px;padding:5px 12px;font-size:13px;}")));
    }
}

QString SchoolsView::bodyShown() const
{
    QWidget *current = m_body->currentWidget();
    if (current == m_loading)
        return QStringLiteral("loading");
    if (current == m_empty)
        return QStringLiteral("empty");
    if (current == m_noResults)
        return QStringLiteral("no_results");
    return QStringLiteral("list");
}

// Chooses the visible page from the controller's state. It also runs on each resize, because the
// filter row's visibility depends on the window width.
void SchoolsView::showBody()
{
    if (!m_controller)
        return;
    const SchoolsController &c = *m_controller;
    // A phone or tablet shows neither search nor chips while loading or empty.
    const bool compact = !ResponsiveLayout::isDesktop(windowWidth());
    const bool bare = c.isLoading() || c.schools().isEmpty();
    // Hidden only when both hold: a desktop window keeps the filters even while loading, and a
    // compact one shows them again once there are schools, including when a search finds none.
    m_filters->setVisible(!(compact && bare));
    // The order of the tests sets the priority: loading wins even if an earlier list is still
    // held, and an empty full list is told apart from an empty filtered one.
    if (c.isLoading())
        m_body->setCurrentWidget(m_loading);
    else if (c.schools().isEmpty())
        m_body->setCurrentWidget(m_empty);
    else if (!c.filteredSchools().isEmpty())
        m_body->setCurrentWidget(m_scroll);
    else
        m_body->setCurrentWidget(m_noResults);
}

// Throws away every card and lays out the filtered schools again for the current width. It also
// records the column count and card layout in use, which resizeEvent compares to decide on the
// next rebuild.
void SchoolsView::rebuildCards()
{
    if (!m_controller)
        return;
    qDeleteAll(m_cards);
    m_cards.clear();
    // Drops the layout items that are left; takeAt hands over their ownership, so they are deleted
    // here.
    while (QLayoutItem *item = m_gridLayout->takeAt(0))
        delete item;
    // A QGridLayout does not shrink its column count. Going from 3 columns to 1 without this
    // reset, the two empty columns would keep their stretch and take up two thirds of the width.
    for (int c = 0; c < m_gridLayout->columnCount(); ++c)
        m_gridLayout->setColumnStretch(c, 0);
    const int window = windowWidth();
    const SchoolCard::Layout layout = SchoolCard::layoutFor(window);
    m_cardLayout = int(layout);
    // Set before the loop, which divides by it to place the cards.
    m_columns = columnsFor(window, m_scroll->viewport()->width());
    const QList<School> &schools = m_controller->filteredSchools();
    for (int i = 0; i < schools.size(); ++i) {
        auto *card = new SchoolCard(*m_controller, schools.at(i), i, layout, m_grid);
        if (layout != SchoolCard::Layout::Compact)
            card->setMinimumHeight(280);
        // Columns share the width equally, whatever a card's content asks.
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
        connect(card, &SchoolCard::detailsRequested, this, &SchoolsView::openDetails);
        connect(card, &SchoolCard::editRequested, this, &SchoolsView::openEditForm);
        connect(card, &SchoolCard::yearsRequested, this, &SchoolsView::openYears);
        // These two actions are coroutines started from a signal. They take the school by value,
        // so they keep their own copy even if the card is deleted by a rebuild while they wait.
        connect(card, &SchoolCard::deleteRequested, this,
                [this](const School &school) { QCoro::connect(confirmDelete(school), this, []() {}); });
        connect(card, &SchoolCard::statusRequested, this,
                [this](const School &school) { QCoro::connect(changeStatut(school), this, []() {}); });
        // Fills row by row: with 3 columns, the card at index 4 goes to row 4 / 3 = 1 and column 4
        // % 3 = 1.
        m_gridLayout->addWidget(card, i / m_columns, i % m_columns, Qt::AlignTop);
        m_cards << card;
    }
    // Equal stretch on the columns in use gives the equal widths; a last row that is not full
    // keeps the same tile width as the others.
    for (int c = 0; c < m_columns; ++c)
        m_gridLayout->setColumnStretch(c, 1);
}

void SchoolsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int window = windowWidth();
    const int columns = columnsFor(window, m_scroll->viewport()->width());
    const bool compact = !ResponsiveLayout::isDesktop(window);
    // Cards are rebuilt only when the column count or the card layout changes, so dragging the
    // window edge within one range leaves them in place.
    if (columns != m_columns || int(SchoolCard::layoutFor(window)) != m_cardLayout) {
        rebuildCards();
        buildHero();
    }
    Q_UNUSED(compact);
    showBody();
}

// ---- Actions ----

void SchoolsView::openAddForm()
{
    if (!m_controller)
        return;
    // The dialog shows and edits the controller's form, so the form has to be prepared before it
    // opens.
    m_controller->prepareForAdd();
    QCoro::connect(SchoolFormDialog::open(*m_controller, false, this), this, []() {});
}

void SchoolsView::openEditForm(const School &school)
{
    if (!m_controller)
        return;
    // The preparation runs whatever the rights; without the edit right only the dialog is held
    // back.
    m_controller->prepareForEdit(school);
    if (!m_controller->canEdit())
        return;
    QCoro::connect(SchoolFormDialog::open(*m_controller, true, this), this, []() {});
}

void SchoolsView::openDetails(const School &school)
{
    if (!m_controller || !m_controller->canView())
        return;
    QCoro::connect(SchoolDetailsSheet::open(*m_controller, school, this), this, []() {});
}

void SchoolsView::openYears(const School &school)
{
    if (!m_controller)
        return;
    QVariantMap target{{QStringLiteral("nom"), school.nom}};
    // The id is optional. Without one, the target page receives the name alone and no id key.
    if (school.id)
        target.insert(QStringLiteral("id"), *school.id);
    m_controller->ui().navigate(QStringLiteral("/annees"), QVariantMap{{QStringLiteral("school"), target}});
}

// Asks first and deletes only on a yes. Awaiting performDelete keeps the question and the deletion
// in one task.
QCoro::Task<void> SchoolsView::confirmDelete(School school)
{
    QPointer<SchoolsView> self(this);
    ConfirmDialog::Options options;
    options.title = viewTr("schools_delete_title");
    options.message = SchoolDisplay::fill(viewTr("schools_delete_message"), QStringLiteral("name"), school.nom);
    options.confirmLabel = ResponsiveLayout::isAbovePhone(windowWidth()) ? viewTr("schools_button_delete")
                                                                        : viewTr("schools_delete_permanently");
    options.cancelLabel = viewTr("common_cancel");
    options.destructive = true;
    const bool yes = co_await ConfirmDialog::ask(options, window());
    // The view can be closed while the question is open, so it is checked before one of its
    // methods is called.
    if (!self || !yes)
        co_return;
    co_await performDelete(school);
}

// Deletes without asking, so confirmDelete is the step that must come before it. The progress
// dialog covers the controller's write, and one notice then tells the outcome.
QCoro::Task<void> SchoolsView::performDelete(School school)
{
    QPointer<SchoolsView> self(this);
    QPointer<SchoolsController> controller = m_controller;
    if (!controller)
        co_return;
    UiPort &ui = controller->ui();
    // Held through a QPointer, as the dialog may be destroyed with its window while the deletion
    // is still awaited.
    QPointer<SchoolProgressDialog> progress = SchoolProgressDialog::open(viewTr("schools_delete_in_progress"), window());
    // A school without an id cannot be named to the controller, so this ends with an error notice
    // and no write.
    if (!school.id) {
        SchoolProgressDialog::close(progress);
        ui.notify(viewTr("schools_delete_error_missing_id"), viewTr("common_error"), WriteOutcome::Tone::Error);
        co_return;
    }
    try {
        const bool deleted = co_await controller->deleteSchool(QString::number(*school.id));
        // Closed on every outcome, before the notice.
        SchoolProgressDialog::close(progress);
        if (!controller)
            co_return;
        // Three outcomes: a refusal, a deletion kept only on this device, announced as a warning,
        // and a full success. The local case also returns true, so it has to be tested before
        // success is announced.
        if (!deleted)
            ui.notify(viewTr("schools_delete_error"), viewTr("common_error"), WriteOutcome::Tone::Error);
        else if (controller->lastWriteKeptLocally())
            ui.notify(viewTr("schools_delete_saved_locally"), viewTr("common_info"), WriteOutcome::Tone::Warning);
        else
            ui.notify(SchoolDisplay::fill(viewTr("schools_delete_success"), QStringLiteral("name"), school.nom),
                      viewTr("common_success"), WriteOutcome::Tone::Success);
    } catch (const std::exception &e) {
        SchoolProgressDialog::close(progress);
        ui.notify(viewTr("schools_delete_error_detail") + QStringLiteral(": ") + QString::fromUtf8(e.what()),
                  viewTr("common_error"), WriteOutcome::Tone::Error);
    }
}

// Offers the three statuses, asks for a reason if the choice is a refusal, then has the controller
// write the change. Cancelling the sheet or the reason ends it before any write.
QCoro::Task<void> SchoolsView::changeStatut(School school)
{
    QPointer<SchoolsView> self(this);
    QPointer<SchoolsController> controller = m_controller;
    if (!controller)
        co_return;
    UiPort &ui = controller->ui();
    // The right is checked before the sheet opens, so the user does not choose a status only to be
    // turned away.
    if (!controller->canEdit()) {
        ui.notify(viewTr("schools_status_change_error"), viewTr("common_error"), WriteOutcome::Tone::Error);
        co_return;
    }
    const QString current = SchoolDisplay::sheetValue(school);
    const bool validated = school.isValidatedSchool();
    // The values, texts and icons are parallel lists, and the sheet answers with an index into
    // them. A new status must be added at the same position in all three.
    const QStringList values{QStringLiteral("active"), QStringLiteral("en_attente"), QStringLiteral("refusee")};
    const QList<QPair<const char *, const char *>> texts{{"schools_status_active", "schools_status_active_hint"},
                                                         {"schools_status_pending", "schools_status_pending_hint"},
                                                         {"schools_status_refused", "schools_status_refused_hint"}};
    const QStringList icons{QStringLiteral("check"), QStringLiteral("clock"), QStringLiteral("close")};
    ActionSheet::Options options;
    options.title = viewTr("schools_change_status") + QStringLiteral(" · ") + school.nom;
    options.cancelLabel = viewTr("common_cancel");
    for (int i = 0; i < values.size(); ++i) {
        // The status in force is marked; a validated establishment marks "active".
        const bool marked = school.statut.value_or(QString()) == values.at(i)
                            || (i == 0 && validated && current == values.at(0));
        ActionSheet::Action action;
        action.label = viewTr(texts.at(i).first) + QStringLiteral(" — ") + viewTr(texts.at(i).second);
        action.iconName = marked ? QStringLiteral("check") : icons.at(i);
        options.actions << action;
    }
    const int chosen = co_await ActionSheet::choose(options, window());
    // A negative index means that nothing was chosen; the upper bound keeps the lookup in values
    // within range.
    if (!self || !controller || chosen < 0 || chosen >= values.size())
        co_return;
    const QString choice = values.at(chosen);
    // Compared as stored: an unknown status is sent "active" when chosen.
    if (!school.statutChangeSends(choice))
        co_return;
    // Stays empty unless the choice is "refusee", the one status for which a reason is asked.
    QString motif;
    if (choice == QLatin1String("refusee")) {
        const std::optional<QString> reason = co_await askMotifRefus(window());
        // Only nullopt, a cancelled question, stops here. An engaged but empty reason goes on, so
        // a refusal can be sent without any text.
        if (!self || !controller || !reason)
            co_return;
        motif = *reason;
    }
    QPointer<SchoolProgressDialog> progress = SchoolProgressDialog::open(viewTr("schools_update_in_progress"), window());
    const bool changed = co_await controller->changeSchoolStatut(school, choice, motif);
    SchoolProgressDialog::close(progress);
    if (!controller)
        co_return;
    if (changed)
        ui.notify(viewTr("schools_status_updated"), viewTr("common_success"), WriteOutcome::Tone::Success);
}

// Returns nullopt when the dialog ends without a confirmation, and the trimmed text otherwise.
// That text can be empty: confirming a field that holds only spaces gives an engaged empty string.
QCoro::Task<std::optional<QString>> SchoolsView::askMotifRefus(QWidget *window)
{
    AppFormDialog::Options options;
    options.maxWidth = 440;
    options.barrierDismissible = true;
    std::function<QWidget *(QWidget *)> builder = [](QWidget *) {
        auto *box = new QWidget();
        box->setObjectName(QStringLiteral("schools_refuse_motif"));
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        auto *title = new QLabel(viewTr("schools_refuse_motif_title"), box);
        title->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("font-weight:700;font-size:16px;")));
        column->addWidget(title);
        auto *text = new QPlainTextEdit(box);
        text->setObjectName(QStringLiteral("schools_refuse_motif_text"));
        text->setPlaceholderText(viewTr("schools_refuse_motif_hint"));
        // Height for three lines plus 16 pixels for the frame and margins: a line spacing of 17
        // gives 17 * 3 + 16 = 67.
        text->setFixedHeight(text->fontMetrics().lineSpacing() * 3 + 16);
        column->addWidget(text);
        auto *buttons = new QHBoxLayout();
        buttons->addStretch(1);
        auto *cancel = new QPushButton(viewTr("common_cancel"), box);
        cancel->setFlat(true);
        // Closes without a reason map, unlike the confirm button; the type test on the answer
        // relies on that difference.
        QObject::connect(cancel, &QPushButton::clicked, box, [box]() { closeAppDialog(box); });
        auto *refuse = new QPushButton(viewTr("schools_status_refused"), box);
        refuse->setObjectName(QStringLiteral("schools_refuse_motif_confirm"));
        QObject::connect(refuse, &QPushButton::clicked, box, [box, text]() {
            // The answer travels as a map and not as a bare string, so that an empty reason can
            // still be told from a cancellation.
            closeAppDialog(box, QVariantMap{{QStringLiteral("motif"), text->toPlainText().trimmed()}});
        });
        buttons->addWidget(cancel);
        buttons->addWidget(refuse);
        column->addLayout(buttons);
        return box;
    };
    const QVariant answer = co_await showAppFormDialog(std::move(builder), options, window);
    // Any answer that is not a map counts as cancelled, which includes the invalid QVariant of a
    // dialog closed without a result.
    if (answer.typeId() != QMetaType::QVariantMap)
        co_return std::nullopt;
    co_return answer.toMap().value(QStringLiteral("motif")).toString();
}

} // namespace app
