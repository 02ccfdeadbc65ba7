/*
 * Shows the enrolments as a table or as cards, with a header, a filter sheet and floating buttons
 * around them. The controller holds the data, and user actions go to it or to the form opener. Its
 * signals do not touch the widgets directly: they queue one refresh, which reads the controller
 * again and updates everything in a fixed order. Rebuilding the rows is the costly part, so it
 * needs both a queued request and a change in what the rows show. The first lasting show starts
 * the loading: rights first, then form data, then the list if it is still missing.
 */
#include "app/modules/inscriptions/views/inscriptions_api_view.h"

#include "app/core/constants/inscription_palette.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/modules/inscriptions/controllers/inscription_form_opener.h"
#include "app/modules/inscriptions/views/inscription_filters_sheet.h"
#include "app/modules/inscriptions/views/inscription_list_card.h"
#include "app/modules/inscriptions/views/inscription_list_rules.h"
#include "app/modules/inscriptions/views/inscription_list_table.h"
#include "app/modules/inscriptions/views/inscriptions_header_section.h"
#include "app/shell/kit/ui_port.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/state_view.h"
#include "app/widgets/window_overlay.h"

#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTimer>

#include <chrono>
#include <cmath>

namespace app {

namespace {

// Within this distance of the end, the next page is appended.
constexpr int kInscriptionsAppendDistance = 200;

// Wraps each row in a QVariant and keeps the order, so a position in the result is also a position
// in the source list, which itemAt() depends on.
QVariantList inscriptionListOf(const QList<QVariantMap> &rows)
{
    QVariantList out;
    out.reserve(rows.size());
    for (const QVariantMap &row : rows)
        out << row;
    return out;
}

// Icon and corner radius derive from the side: 56 gives a 26 px icon and an 18 px radius, 40 gives
// 18 and 13.
QToolButton *inscriptionFabButton(const QString &name, const QString &icon, const QColor &color, int side,
                                  QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFixedSize(side, side);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(AppIcons::icon(icon, Qt::white, side / 2 - 2));
    button->setIconSize(QSize(side / 2 - 2, side / 2 - 2));
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }")
                              .arg(color.name())
                              .arg(side / 3));
    return button;
}

} // namespace

// The controller is kept by reference and must outlive the view. The order below matters:
// buildFrame() runs before anything is added to m_body or m_outer, finishBody() before
// m_loadingMore is used, and the connections come once the widgets exist.
InscriptionsApiView::InscriptionsApiView(InscriptionApiController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("inscriptions_view"));
    // The layout follows the window's width class; the window's size never
    // waits on what the previous class needed.
    setMinimumSize(1, 1);
    m_opener = new InscriptionFormOpener(controller, this, this);
    const QString prefix = QStringLiteral("inscriptions");
    buildFrame(this, prefix, QMargins(16, 16, 16, 8), 0, QMargins(16, 16, 16, 8));
    m_body->setContentsMargins(0, 0, 0, 0);
    // The pinned header's rule, between the strip and the scroll view.
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("inscriptions_pinned_line"));
    line->setFixedHeight(1);
    line->setStyleSheet(InscriptionPalette::css(QStringLiteral("background: {border};")));
    m_outer->addWidget(line);

    addLoading(prefix, t("common_loading"));

    // The empty, locked, loading and item widgets share the body; refreshBody() decides which of
    // them shows, so no visibility is set here.
    m_empty = new StateView(StateView::Kind::Empty, QStringLiteral("Aucune inscription trouvée"), QString(), m_bodyWidget);
    m_empty->setObjectName(QStringLiteral("inscriptions_empty"));
    m_body->addWidget(m_empty, 1);
    m_emptyAdd = new QPushButton(AppIcons::icon(QStringLiteral("plus"), Qt::white, 16),
                                 QStringLiteral("Nouvelle inscription"), m_bodyWidget);
    m_emptyAdd->setObjectName(QStringLiteral("inscriptions_empty_add"));
    m_emptyAdd->setCursor(Qt::PointingHandCursor);
    m_emptyAdd->setMinimumHeight(40);
    m_body->addWidget(m_emptyAdd, 0, Qt::AlignHCenter);

    m_locked = new StateView(StateView::Kind::Locked, t("common_no_permission"), QString(), m_bodyWidget);
    m_locked->setObjectName(QStringLiteral("inscriptions_locked"));
    m_body->addWidget(m_locked, 1);

    addItems(prefix, QMargins(16, 0, 16, 16), QMargins(0, 16, 0, 96), 16);

    finishBody(prefix, t("common_loading"));
    m_loadingMore->setContentsMargins(16, 16, 16, 16);

    // Floating buttons: batch enrolment above, a new enrolment below.
    m_fab = new QWidget(this);
    m_fab->setObjectName(QStringLiteral("inscriptions_fab"));
    auto *fabColumn = new QVBoxLayout(m_fab);
    fabColumn->setContentsMargins(0, 0, 0, 0);
    fabColumn->setSpacing(12);
    m_fabMultiple = inscriptionFabButton(QStringLiteral("inscriptions_fab_multiple"), QStringLiteral("users"),
                                         InscriptionPalette::orange(), 40, m_fab);
    m_fabMultiple->setToolTip(t("inscription_multiple_title"));
    m_fabAdd = inscriptionFabButton(QStringLiteral("inscriptions_fab_add"), QStringLiteral("user-plus"),
                                    InscriptionListRules::themeColor(), 56, m_fab);
    m_fabAdd->setToolTip(t("inscription_form_new"));
    fabColumn->addWidget(m_fabMultiple, 0, Qt::AlignHCenter);
    fabColumn->addWidget(m_fabAdd, 0, Qt::AlignHCenter);
    // No layout of the view holds this column, so it has to take its size from its own content.
    m_fab->adjustSize();

    // Header.
    connect(m_header, &InscriptionsHeaderSection::toggleRequested, this, &InscriptionsApiView::toggleHeaderVisibility);
    connect(m_header, &InscriptionsHeaderSection::filtersRequested, this, &InscriptionsApiView::openFilters);
    connect(m_header, &InscriptionsHeaderSection::viewModeToggled, &m_controller, &InscriptionApiController::toggleViewMode);
    // The coroutine starts with the signal and runs on alone. Its empty continuation is tied to
    // the view, so it is not called once the view is gone. The other calls of this form work the
    // same way.
    connect(m_header, &InscriptionsHeaderSection::draftsRequested, this,
            [this]() { QCoro::connect(m_opener->showInscriptionDraftsDialog(), this, []() {}); });
    connect(m_header, &InscriptionsHeaderSection::refreshRequested, this,
            [this]() { QCoro::connect(m_controller.refreshInscriptions(), this, []() {}); });
    connect(m_header, &InscriptionsHeaderSection::searchEdited, &m_controller,
            &InscriptionApiController::searchInscriptions);
    connect(m_header, &InscriptionsHeaderSection::searchCleared, &m_controller, &InscriptionApiController::clearSearch);
    connect(m_header, &InscriptionsHeaderSection::sortChosen, &m_controller, &InscriptionApiController::setSort);
    // The controller may have no text controller. When it has one, the field is filled from it
    // first, because the signal reports later changes only.
    if (TextController *search = m_controller.searchController()) {
        m_header->setSearchText(search->text());
        connect(search, &TextController::textChanged, m_header, &InscriptionsHeaderSection::setSearchText);
    }

    // Rows.
    connect(m_table, &InscriptionListTable::rowActivated, this,
            [this](int index) { showInscriptionDetails(itemAt(index)); });
    connect(m_table, &InscriptionListTable::detailsRequested, this,
            [this](int index) { showInscriptionDetails(itemAt(index)); });
    connect(m_table, &InscriptionListTable::receiptRequested, this, [this](int index) { printReceipt(itemAt(index)); });
    connect(m_table, &InscriptionListTable::matriculeRequested, this, [this](int index) {
        QCoro::connect(m_controller.promptEditMatricule(itemAt(index)), this, []() {});
    });
    connect(m_table, &InscriptionListTable::editRequested, this, [this](int index) { openEdit(itemAt(index)); });
    connect(m_table, &InscriptionListTable::previousRequested, &m_controller, &InscriptionApiController::previousPage);
    connect(m_table, &InscriptionListTable::nextRequested, &m_controller, &InscriptionApiController::nextPage);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &InscriptionsApiView::onScrolled);

    const auto newForm = [this]() { QCoro::connect(m_opener->showInscriptionFormModal(), this, []() {}); };
    connect(m_emptyAdd, &QPushButton::clicked, this, newForm);
    connect(m_fabAdd, &QToolButton::clicked, this, newForm);
    connect(m_fabMultiple, &QToolButton::clicked, this, [this]() {
        // Any dialog left open closes first, one frame apart.
        auto step = std::make_shared<std::function<void()>>();
        // The view can be destroyed between two turns, so every turn tests this pointer before
        // doing anything.
        QPointer<InscriptionsApiView> self(this);
        *step = [self, step]() {
            if (!self)
                return;
            // A turn closes at most one dialog and looks again 16 ms later. The route opens on the
            // first turn that finds none.
            if (WindowOverlay *dialog = WindowOverlay::topDialog()) {
                dialog->closeWith();
                QTimer::singleShot(16, self, [step]() { (*step)(); });
                return;
            }
            UiPort::current().navigate(QStringLiteral("/inscriptions-multiple"));
        };
        (*step)();
    });

    // What the controller changes.
    const auto items = [this]() { scheduleRefresh(true); };
    const auto state = [this]() { scheduleRefresh(false); };
    auto *c = &m_controller;
    // The generation stands for the rows' content in the comparison made by rebuildItems().
    // Without a new number, another list in the same layout would look unchanged and the old cards
    // would stay.
    connect(c, &InscriptionApiController::filteredInscriptionsChanged, this, [this]() {
        ++m_rowsGeneration;
        scheduleRefresh(true);
    });
    // The display mode and these rights alter the table or the cards themselves, so they ask for
    // the items too. The generation stays the same, because the comparison already includes these
    // values.
    for (auto signal : {&InscriptionApiController::isTableViewChanged, &InscriptionApiController::canAfficherInscriptionChanged,
                        &InscriptionApiController::canModifierInscriptionChanged,
                        &InscriptionApiController::canImprimerRecuChanged})
        connect(c, signal, this, items);
    // These change the header, the paging, the empty message, the filter sheet or the floating
    // buttons, but not what a row shows.
    for (auto signal : {&InscriptionApiController::inscriptionsChanged, &InscriptionApiController::isLoadingChanged,
                        &InscriptionApiController::isLoadingMoreChanged, &InscriptionApiController::currentPageChanged,
                        &InscriptionApiController::lastPageChanged, &InscriptionApiController::totalChanged,
                        &InscriptionApiController::searchQueryChanged,
                        &InscriptionApiController::selectedCycleFilterChanged,
                        &InscriptionApiController::selectedClasseFilterChanged,
                        &InscriptionApiController::selectedGroupeFilterChanged,
                        &InscriptionApiController::sortFieldChanged, &InscriptionApiController::sortDirectionChanged,
                        &InscriptionApiController::inscriptionDraftsChanged,
                        &InscriptionApiController::canCreerInscriptionChanged,
                        &InscriptionApiController::errorMessageChanged, &InscriptionApiController::classesChanged,
                        &InscriptionApiController::groupesChanged})
        connect(c, signal, this, state);

    // Runs directly rather than queued, so the widgets have their state before the first paint. It
    // needs everything built above.
    refreshNow();
}

InscriptionsApiView::~InscriptionsApiView()
{
    // An open filter sheet does not stay up after the view that feeds it.
    if (m_sheet)
        m_sheet->close();
}

double InscriptionsApiView::windowWidth() const
{
    const QWidget *top = window();
    // The breakpoints follow the top-level window, because the view can be narrower than it inside
    // a frame. A view without a parent is its own window and uses its own size.
    return top && top != this ? top->width() : width();
}

double InscriptionsApiView::windowHeight() const
{
    const QWidget *top = window();
    return top && top != this ? top->height() : height();
}

QString InscriptionsApiView::bodyShown() const
{
    // Visibility is asked relative to the body, so the answer also holds while the whole view is
    // hidden. The empty state is what remains when the three others are ruled out.
    if (m_locked->isVisibleTo(m_bodyWidget))
        return QStringLiteral("locked");
    if (m_loading->isVisibleTo(m_bodyWidget))
        return QStringLiteral("loading");
    if (m_items->isVisibleTo(m_bodyWidget))
        return QStringLiteral("items");
    return QStringLiteral("empty");
}

void InscriptionsApiView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_dataInitialized)
        return;
    QPointer<InscriptionsApiView> self(this);
    // Loading starts once, at the first show that lasts. A view hidden again before the event loop
    // turns leaves the flag false, so the next show tries again. The flag is tested a second time
    // because two quick shows can queue two timers.
    QTimer::singleShot(0, this, [self]() {
        if (!self || self->m_dataInitialized || !self->isVisible())
            return;
        self->m_dataInitialized = true;
        QCoro::connect(self->initializeData(), self.data(), []() {});
    });
}

void InscriptionsApiView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Outside the signed-in frame (which takes them), the floating buttons
    // stand in the bottom-right corner.
    if (m_fab->parentWidget() == this) {
        m_fab->adjustSize();
        // Keeps 16 px from both edges: with a column of 56 by 108 px, a view of 800 by 600 puts it
        // at 728, 476. raise() then keeps it above the list.
        m_fab->move(width() - m_fab->width() - 16, height() - m_fab->height() - 16);
        m_fab->raise();
    }
    // A new size can cross a breakpoint, so the items are asked for. If it crosses none,
    // rebuildItems() finds nothing changed and keeps the present cards.
    scheduleRefresh(true);
}

QCoro::Task<void> InscriptionsApiView::initializeData()
{
    // The view can be destroyed during any wait, so this pointer is tested after each co_await
    // before a member is touched.
    QPointer<InscriptionsApiView> self(this);
    try {
        // The rights first: nothing is asked without the view right.
        co_await m_controller.refreshInscriptionPermissions();
        if (!self)
            co_return;
        // Until this is set, refreshBody() does not show the locked state. A user who has the
        // right would otherwise see it flash while the rights are being read.
        m_permissionsRead = true;
        refreshNow();
        if (!m_controller.canAfficherInscription())
            co_return;
        if (m_controller.classes().isEmpty() || m_controller.groupes().isEmpty()) {
            co_await m_controller.loadFormData();
            if (!self)
                co_return;
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        // A view closed or left during the short pause asks for nothing more.
        if (!self || !isVisible())
            co_return;
        // The controller's own first load may still be on its way (a slow
        // machine or back end): a second one would only ask the same page
        // again and put the list back on page 1 under the user.
        if (m_controller.inscriptions().isEmpty() && !m_controller.isLoading()) {
            // Both conditions are tested again after 100 ms, since a load may have started or
            // brought rows in the meantime.
            QTimer::singleShot(100, this, [self]() {
                if (self && self->isVisible() && self->m_controller.inscriptions().isEmpty()
                    && !self->m_controller.isLoading())
                    QCoro::connect(self->m_controller.loadInscriptions(), self.data(), []() {});
            });
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Erreur lors de l'initialisation: ") + QString::fromUtf8(error.what());
    }
}

void InscriptionsApiView::scheduleRefresh(bool items)
{
    // Raised before the early return below. A request for the rows is then not lost when a plain
    // refresh is already waiting.
    if (items)
        m_itemsQueued = true;
    if (m_refreshQueued)
        return;
    // Changes that arrive together share one pass: five signals from a single controller call lead
    // to one refresh at the next turn of the event loop.
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this]() { refreshNow(); });
}

void InscriptionsApiView::refreshNow()
{
    // Cleared first, so a change signalled during the refresh queues another pass instead of being
    // dropped.
    m_refreshQueued = false;
    // Goes before refreshHeader(), because its first run decides whether the header is open, and
    // the header's state includes that.
    placeHeader();
    refreshHeader();
    refreshBody();
    refreshSheet();
    refreshFloating();
}

void InscriptionsApiView::placeHeader()
{
    const double w = windowWidth();
    // Decided once, with a real width: open unless the window is narrow. Later resizes leave the
    // user's own choice alone.
    if (!m_headerVisibilityInitialized && w > 0) {
        m_headerVisibilityInitialized = true;
        m_headerVisible = !InscriptionListRules::isNarrow(w);
    }
    const bool pinned = InscriptionListRules::isDesktop(w);
    const int inset = InscriptionListRules::isVeryNarrow(w) ? 8 : 16;
    m_pinnedColumn->setContentsMargins(inset, inset, inset, 8);
    m_headerSlotColumn->setContentsMargins(inset, inset, inset, 8);
    // The header moves only when its place changes or when it has none yet. Reparenting it at each
    // refresh could take the focus from the search field while the user types.
    if (pinned != m_pinnedNow || m_header->parentWidget() == nullptr) {
        dockHeader(pinned);
    }
    m_pinned->setVisible(pinned);
    if (QWidget *line = findChild<QWidget *>(QStringLiteral("inscriptions_pinned_line")))
        line->setVisible(pinned);
    m_headerSlot->setVisible(!pinned);
}

void InscriptionsApiView::refreshHeader()
{
    const double w = windowWidth();
    // The header receives a complete snapshot each time, so it need not know which value changed.
    // The statistics get the filtered rows together with the controller's total, as the rows at
    // hand may be only part of it.
    InscriptionsHeaderSection::State s;
    s.panel.stats = InscriptionListRules::stats(inscriptionListOf(m_controller.filteredInscriptions()),
                                                int(m_controller.total()));
    s.panel.activeFilters =
        InscriptionListRules::activeFiltersCount(m_controller.searchQuery(), m_controller.selectedCycleFilter(),
                                                 m_controller.selectedClasseFilter(), m_controller.selectedGroupeFilter());
    s.panel.tableView = m_controller.isTableView();
    s.panel.canCreer = m_controller.canCreerInscription();
    s.panel.drafts = int(m_controller.inscriptionDrafts().size());
    s.panel.loading = m_controller.isLoading();
    s.total = int(m_controller.total());
    s.errorMessage = m_controller.errorMessage();
    s.searchQuery = m_controller.searchQuery();
    s.sortField = m_controller.sortField();
    s.sortDirection = m_controller.sortDirection();
    s.headerVisible = m_headerVisible;
    s.narrow = InscriptionListRules::isNarrow(w);
    s.veryNarrow = InscriptionListRules::isVeryNarrow(w);
    m_header->setState(s);
    m_header->layout()->setSpacing(InscriptionListRules::isVeryNarrow(w) || InscriptionListRules::isShort(windowHeight())
                                       ? 8
                                       : 12);
}

void InscriptionsApiView::refreshBody()
{
    const QList<QVariantMap> &rows = m_controller.filteredInscriptions();
    // Exactly one of locked, loading, empty and shown comes out true. Locked wins over the rest;
    // then rows at hand win over loading, so a reload keeps the present list on screen instead of
    // replacing it with the loading state.
    const bool locked = m_permissionsRead && !m_controller.canAfficherInscription();
    const bool loading = m_controller.isLoading();
    m_locked->setVisible(locked);
    m_loading->setVisible(!locked && loading && rows.isEmpty());
    const bool empty = !locked && !loading && rows.isEmpty();
    m_empty->setVisible(empty);
    m_emptyAdd->setVisible(empty && m_controller.canCreerInscription());
    if (empty) {
        // The search text is passed apart from the three filters. The last argument tells a filter
        // that matches nothing from a list that holds no enrolment.
        const bool anyFilter = m_controller.selectedCycleFilter() || m_controller.selectedClasseFilter()
                               || m_controller.selectedGroupeFilter();
        m_empty->setMessage(InscriptionListRules::emptySubtitle(m_controller.searchQuery(), anyFilter,
                                                                !m_controller.inscriptions().isEmpty()));
    }
    const bool shown = !locked && !rows.isEmpty();
    m_items->setVisible(shown);
    m_loadingMore->setVisible(shown && m_controller.hasMoreData() && m_controller.isLoadingMore());
    if (shown) {
        if (m_itemsQueued)
            rebuildItems();
        // Set at each refresh, rows rebuilt or not, because the page and the total have signals of
        // their own.
        m_table->setPaging(int(m_controller.currentPage()), int(m_controller.lastPage()), int(m_controller.total()));
    }
    // The request is spent even when no rows are shown; their return has to raise it again through
    // its own signal.
    m_itemsQueued = false;
    QColor tint = InscriptionListRules::themeColor();
    tint.setAlphaF(0.05);
    m_bodyWidget->setAutoFillBackground(false);
    // An empty sheet clears the tint in table mode. For cards the colour is mixed by hand, 5%
    // theme over 95% of a near-white base, which gives an opaque result: a theme red of 0.2 gives
    // 0.97 * 0.95 + 0.2 * 0.05 = 0.9315. Both gradient stops are the same, so the surface is even.
    m_bodyWidget->setStyleSheet(m_controller.isTableView()
                                    ? QString()
                                    : QStringLiteral("#inscriptions_body { background: qlineargradient(x1:0,y1:0,x2:0,"
                                                     "y2:1, stop:0 %1, stop:1 %1); }")
                                          .arg(QColor::fromRgbF(0.97 * (1 - 0.05) + tint.redF() * 0.05,
                                                                0.98 * (1 - 0.05) + tint.greenF() * 0.05,
                                                                0.99 * (1 - 0.05) + tint.blueF() * 0.05)
                                                   .name()));
}

void InscriptionsApiView::rebuildItems()
{
    const double w = windowWidth();
    // A window that forces cards overrides the controller's choice without changing it, so the
    // table comes back when the window widens.
    const bool table = !InscriptionListRules::forcesCards(w) && m_controller.isTableView();
    const int columns = InscriptionListRules::cardColumnsForWindow(w);
    m_showsTable = table;
    m_cardColumns = columns;
    const QVariantList rows = inscriptionListOf(m_controller.filteredInscriptions());
    const InscriptionListTable::Rights tableRights{m_controller.canAfficherInscription(), m_controller.canImprimerRecu(),
                                                   m_controller.canModifierInscription()};
    // Rebuilt only when what they show changes.
    const QString shape = QStringLiteral("%1|%2|%3|%4|%5|%6")
                              .arg(table)
                              .arg(table ? int(InscriptionListRules::isWideTable(w)) : columns)
                              .arg(tableRights.afficher)
                              .arg(tableRights.imprimer)
                              .arg(tableRights.modifier)
                              .arg(m_rowsGeneration);
    // The second part is the wide flag for a table and the column count for cards, so a resize
    // counts only when one of them changes. Three columns at generation 7 and again at 8 give two
    // different strings, and the cards are rebuilt.
    if (shape == m_itemsShape)
        return;
    m_itemsShape = shape;
    m_table->setVisible(table);
    m_grid->setVisible(!table);
    // The old cards go in both modes, so switching to the table leaves none in the grid. Deleting
    // a widget also takes it out of its layout.
    qDeleteAll(m_cards);
    m_cards.clear();
    if (table) {
        m_itemsColumn->setContentsMargins(16, 0, 16, 16);
        m_table->setItems(rows, InscriptionListRules::isWideTable(w), tableRights);
        return;
    }
    const int inset = InscriptionListRules::cardSideInset(w);
    m_itemsColumn->setContentsMargins(inset, 0, inset, 0);
    // Columns in use share the width equally and the others go back to 0. Without that reset,
    // going from 4 columns to 2 would leave the two unused ones taking room. Counts up to 8 are
    // covered.
    for (int c = 0; c < 8; ++c)
        m_gridLayout->setColumnStretch(c, c < columns ? 1 : 0);
    const InscriptionListCard::Rights cardRights{tableRights.afficher, tableRights.imprimer, tableRights.modifier};
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap item = rows.at(i).toMap();
        auto *card = new InscriptionListCard(item, cardRights, m_grid);
        // The row is captured by value, so a card opens the enrolment it was built from even if
        // the controller's list has changed since.
        const auto details = [this, item]() {
            if (m_controller.ensureAfficherInscription())
                showInscriptionDetails(item);
        };
        connect(card, &InscriptionListCard::activated, this, details);
        connect(card, &InscriptionListCard::detailsRequested, this, details);
        connect(card, &InscriptionListCard::editRequested, this, [this, item]() { openEdit(item); });
        connect(card, &InscriptionListCard::receiptRequested, this, [this, item]() { printReceipt(item); });
        // Fills row by row: with 3 columns, item 7 goes to row 2, column 1. The column count must
        // be at least 1, as it divides here.
        m_gridLayout->addWidget(card, i / columns, i % columns);
        m_cards << card;
    }
}

void InscriptionsApiView::refreshFloating()
{
    // Both buttons depend on the same right, so the column is shown or hidden as a whole.
    m_fab->setVisible(m_controller.canCreerInscription());
}

QVariantMap InscriptionsApiView::itemAt(int index) const
{
    // A position past the end, for instance after the list has shrunk, gives an empty map rather
    // than a failure. The details action then stops at its missing uuid.
    return m_controller.filteredInscriptions().value(index);
}

void InscriptionsApiView::showInscriptionDetails(const QVariantMap &item)
{
    // The right is asked for again at the moment of the action, whatever the row on screen offered
    // when it was built.
    if (!m_controller.ensureAfficherInscription())
        return;
    const QVariant uuid = item.value(QStringLiteral("uuid"));
    // A missing key, a null and an empty string all end as empty text, so the detail route is not
    // opened without an identifier.
    const QString text = uuid.isValid() && !uuid.isNull() ? uuid.toString() : QString();
    if (text.isEmpty()) {
        UiPort::current().notifyFor(QStringLiteral("UUID de l'inscription non disponible"), QStringLiteral("Erreur"),
                                    WriteOutcome::Tone::Error, std::chrono::seconds(3));
        return;
    }
    UiPort::current().navigate(InscriptionApiController::kDetailRoute, text);
}

void InscriptionsApiView::openEdit(const QVariantMap &item)
{
    QCoro::connect(m_opener->showInscriptionEditFormModal(item), this, []() {});
}

void InscriptionsApiView::printReceipt(const QVariantMap &item)
{
    if (m_controller.ensureImprimerRecu())
        QCoro::connect(m_controller.printInscriptionReceipt(item), this, []() {});
}

void InscriptionsApiView::onScrolled()
{
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    // With a maximum of 1000 the next page is asked for from 800 on. When the whole range is 200
    // or less, any position passes.
    if (bar->value() < bar->maximum() - kInscriptionsAppendDistance)
        return;
    // The scroll bar reports many values during one movement; this test prevents another request
    // while a page is on its way.
    if (m_controller.hasMoreData() && !m_controller.isLoadingMore())
        QCoro::connect(m_controller.loadMoreInscriptions(), this, []() {});
}

void InscriptionsApiView::toggleHeaderVisibility()
{
    m_headerVisible = !m_headerVisible;
    // Only the header depends on this flag, so it is refreshed directly and the rows are left
    // alone.
    refreshHeader();
}

void InscriptionsApiView::openFilters()
{
    // The pointer also serves as the open flag: a second request while a sheet is up does nothing.
    if (m_sheet)
        return;
    m_sheet = InscriptionFiltersSheet::open(this);
    if (!m_sheet)
        return;
    // Offered when it opens without the choices.
    m_sheet->setReloadShown(m_controller.classes().isEmpty() || m_controller.groupes().isEmpty());
    connect(m_sheet, &InscriptionFiltersSheet::cycleChosen, &m_controller, &InscriptionApiController::filterByCycle);
    connect(m_sheet, &InscriptionFiltersSheet::classeChosen, &m_controller, &InscriptionApiController::filterByClasse);
    connect(m_sheet, &InscriptionFiltersSheet::groupeChosen, &m_controller, &InscriptionApiController::filterByGroupe);
    connect(m_sheet, &InscriptionFiltersSheet::reloadRequested, this,
            [this]() { QCoro::connect(m_controller.loadFormData(), this, []() {}); });
    connect(m_sheet, &InscriptionFiltersSheet::resetRequested, this, &InscriptionsApiView::resetFilters);
    connect(m_sheet, &InscriptionFiltersSheet::staleClasse, this, [this](qint64 id) {
        // Acts only if the reported id is still the selected filter. A report about 12 when 15 is
        // selected, or when nothing is, changes nothing.
        if (m_controller.selectedClasseFilter() == id)
            m_controller.filterByClasse(std::nullopt);
    });
    connect(m_sheet, &InscriptionFiltersSheet::staleGroupe, this, [this](qint64 id) {
        if (m_controller.selectedGroupeFilter() == id)
            m_controller.filterByGroupe(std::nullopt);
    });
    // Gives the new sheet its values at once; after that each refresh passes them on.
    refreshSheet();
}

void InscriptionsApiView::resetFilters()
{
    // The selections are emptied before filterByCycle() runs, so it finds the class and group
    // filters already cleared and does not work with the old ones.
    m_controller.setSelectedCycleFilter(std::nullopt);
    m_controller.setSelectedClasseFilter(std::nullopt);
    m_controller.setSelectedGroupeFilter(std::nullopt);
    m_controller.filterByCycle(std::nullopt);
}

void InscriptionsApiView::refreshSheet()
{
    if (!m_sheet)
        return;
    // All values are passed each time, so when a reload brings new classes or groups, their
    // signals lead here and an open sheet gets the new choices.
    InscriptionFiltersSheet::Values values;
    values.cycle = m_controller.selectedCycleFilter();
    values.classe = m_controller.selectedClasseFilter();
    values.groupe = m_controller.selectedGroupeFilter();
    for (const QVariantMap &row : m_controller.classes())
        values.classes << row;
    for (const QVariantMap &row : m_controller.groupes())
        values.groupes << row;
    m_sheet->setValues(values);
}

} // namespace app
