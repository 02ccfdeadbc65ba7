/*
 * Draws the students list and turns what the user does into calls on the port. Data comes in one
 * way: any change ends in `refreshState`, which reads the port again and pushes the values into
 * the header, body, footer, selection bars and open filter sheet. Rows are costly to build, so
 * `rebuildItems` runs only when `m_itemsShape`, a text key of what they depend on, differs from
 * the last one. Layout choices follow the window's width. Loading starts with the first show and
 * not with construction, since the width is not settled before then.
 */
#include "app/modules/eleves/views/eleve_api_view.h"

#include "app/core/constants/eleve_list_metrics.h"
#include "app/core/constants/eleve_palette.h"
#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/eleves/views/eleve_batch_bar.h"
#include "app/modules/eleves/views/eleve_card.h"
#include "app/modules/eleves/views/eleve_filter_bar.h"
#include "app/modules/eleves/views/eleve_filter_sheet.h"
#include "app/modules/eleves/views/eleve_pagination_footer.h"
#include "app/modules/eleves/views/eleve_table_view.h"
#include "app/modules/eleves/views/eleves_header_section.h"
#include "app/modules/eleves/views/eleves_screen_port.h"
#include "app/translations/app_translations.h"
#include "app/widgets/state_view.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// The first load: the form data first when missing, then the list.
constexpr int kEleveFirstLoadPause = 50;
// Added to the pause above, this gives a single wait of 50 + 100 = 150 ms before the list is asked
// for.
constexpr int kEleveFirstLoadDelay = 100;

} // namespace

// The port is kept as a reference, so it has to outlive any use of the view. Making the port a
// child of the view, once the view is built, meets this.
EleveApiView::EleveApiView(ElevesScreenPort &port, QWidget *parent)
    : QWidget(parent)
    , m_port(port)
{
    // The object names are more than labels: the selectors in `applyStyle` match on names starting
    // with `eleves_`, so changing the prefix here without changing them there would lose the
    // styling.
    setObjectName(QStringLiteral("eleves_view"));
    const ThemeTokens &tokens = ThemeTokens::current();
    const QString prefix = QStringLiteral("eleves");
    // The frame comes first because the lines below put widgets into `m_bodyWidget`, `m_body` and
    // `m_outer`, which this constructor does not set itself.
    buildFrame(this, prefix,
               QMargins(tokens.spacing.lg, tokens.spacing.md, tokens.spacing.lg, tokens.spacing.md),
               tokens.spacing.md, QMargins(0, 0, 0, 0));
    addLoading(prefix, t("eleve_view_loading"));
    // The body gets three alternatives, loading, empty and items. They sit in the same layout, and
    // `refreshState` shows one of them at a time.
    m_empty = new StateView(StateView::Kind::Empty, t("eleve_view_empty_title"), t("eleve_view_empty_message"),
                            m_bodyWidget);
    m_empty->setObjectName(QStringLiteral("eleves_empty"));
    m_body->addWidget(m_empty, 1);

    addItems(prefix, QMargins(0, 0, 0, 0), QMargins(0, 0, 0, tokens.spacing.md), tokens.spacing.md);
    // The footer goes into the items column, so it disappears along with the rows when the list is
    // empty or on its first load.
    m_footer = new ElevePaginationFooter(m_items);
    m_itemsColumn->addWidget(m_footer);
    finishBody(prefix, t("common_loading_more"));

    m_cardsBar = new EleveBatchBar(EleveBatchBar::Kind::Cards, this);
    m_reinscriptionBar = new EleveBatchBar(EleveBatchBar::Kind::Reinscription, this);
    // Both bars start hidden, until `refreshState` finds a selection mode on. They join the outer
    // column after the frame's own content and so stand below it, outside the scrolled rows.
    for (EleveBatchBar *bar : {m_cardsBar, m_reinscriptionBar}) {
        bar->setVisible(false);
        m_outer->addWidget(bar);
    }
    // The outer column keeps no margin, so the header and bars can reach the edges. The space
    // around the rows is set on `m_body` instead, where it varies with the width.
    m_outer->setContentsMargins(0, 0, 0, 0);

    // Header.
    connect(m_header, &ElevesHeaderSection::filtersRequested, this, &EleveApiView::openFilters);
    // Linked straight to the port, with no step in the view: the result returns through the port's
    // signals. Because the port is the receiver, Qt drops these links if it is destroyed.
    connect(m_header, &ElevesHeaderSection::viewModeToggled, &m_port, &ElevesScreenPort::toggleViewMode);
    connect(m_header, &ElevesHeaderSection::refreshRequested, &m_port, &ElevesScreenPort::refreshData);
    connect(m_header, &ElevesHeaderSection::exportExcelRequested, &m_port, &ElevesScreenPort::exportListToExcel);
    connect(m_header, &ElevesHeaderSection::exportPdfRequested, &m_port, &ElevesScreenPort::exportListToPdf);
    connect(m_header, &ElevesHeaderSection::searchEdited, &m_port, &ElevesScreenPort::searchEleves);
    connect(m_header, &ElevesHeaderSection::searchCleared, &m_port, &ElevesScreenPort::clearSearch);
    connect(m_header, &ElevesHeaderSection::sortChosen, &m_port, &ElevesScreenPort::setSort);
    EleveFilterBar *bar = m_header->filterBar();
    connect(bar, &EleveFilterBar::parentClearRequested, &m_port, &ElevesScreenPort::clearParentListFilter);
    connect(bar, &EleveFilterBar::hasPhotoToggled, &m_port, &ElevesScreenPort::setHasPhotoOnly);
    connect(bar, &EleveFilterBar::incompleteToggled, &m_port, &ElevesScreenPort::setIncompleteOnly);
    connect(bar, &EleveFilterBar::resetRequested, &m_port, &ElevesScreenPort::resetFilters);
    connect(bar, &EleveFilterBar::cardsRequested, &m_port, &ElevesScreenPort::downloadFilteredCartesA4Batch);
    connect(bar, &EleveFilterBar::importRequested, &m_port, &ElevesScreenPort::openImport);

    // Items.
    connect(m_table, &EleveTableView::rowActivated, this, [this](int index) { activate(m_port.eleves().value(index)); });
    connect(m_table, &EleveTableView::viewRequested, this, [this](int index) {
        if (m_port.ensureAfficherEleve())
            m_port.showEleveDetails(m_port.eleves().value(index));
    });
    connect(m_table, &EleveTableView::editRequested, this,
            [this](int index) { m_port.showCompleterDossier(m_port.eleves().value(index)); });
    connect(m_table, &EleveTableView::menuChosen, this,
            [this](int index, const QString &value) { runMenu(m_port.eleves().value(index), value); });
    connect(m_table, &EleveTableView::selectionToggled, this,
            [this](int index) { toggleSelection(m_port.eleves().value(index)); });
    connect(m_footer, &ElevePaginationFooter::pageRequested, &m_port, &ElevesScreenPort::goToPage);
    connect(m_footer, &ElevePaginationFooter::previousRequested, &m_port, &ElevesScreenPort::loadPreviousPage);
    connect(m_footer, &ElevePaginationFooter::nextRequested, &m_port, &ElevesScreenPort::loadNextPage);
    connect(m_footer, &ElevePaginationFooter::perPageChosen, &m_port, &ElevesScreenPort::setPerPage);
    // The scroll position drives the loading of further cards; see `onScrolled`.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &EleveApiView::onScrolled);

    // Bars.
    connect(m_cardsBar, &EleveBatchBar::selectAllRequested, &m_port, &ElevesScreenPort::selectAllFilteredCarteEligible);
    connect(m_cardsBar, &EleveBatchBar::mainRequested, &m_port, &ElevesScreenPort::downloadSelectedCartesA4Batch);
    connect(m_reinscriptionBar, &EleveBatchBar::selectAllRequested, &m_port,
            &ElevesScreenPort::selectAllFilteredReinscriptionEligible);
    connect(m_reinscriptionBar, &EleveBatchBar::mainRequested, &m_port, &ElevesScreenPort::launchReinscriptionMultiple);

    // The key knows nothing of the students' own data. A corrected name, or one pick swapped for
    // another, leaves it the same, so it is cleared here to force the rows to be built again.
    connect(&m_port, &ElevesScreenPort::rowsChanged, this, [this]() {
        m_itemsShape.clear();
        refreshState();
    });
    // Here the key is kept: a change such as a loading flag updates the surroundings and leaves
    // the existing rows in place.
    connect(&m_port, &ElevesScreenPort::stateChanged, this, &EleveApiView::refreshState);

    // A first pass so that the view is consistent before it is shown. The header's `applyWidth` is
    // skipped at this point, as the width is still provisional.
    refreshState();
    // A new theme changes the style sheet and also the token values read while building, such as
    // the spacing. Clearing the key makes the rows follow.
    ThemeTokenSource::follow(this, [this]() {
        applyStyle();
        m_itemsShape.clear();
        refreshState();
    });
}

// An open filter sheet is closed with the view, which is what kept its values up to date.
EleveApiView::~EleveApiView()
{
    if (m_sheet)
        m_sheet->close();
}

// The width of the whole window and not of this view, so a side menu next to the list does not
// alter the layout chosen. A view not yet placed in a window is its own window and gives its own
// width.
double EleveApiView::windowWidth() const
{
    const QWidget *top = window();
    return top ? top->width() : width();
}

// Names the body's current state. `isVisibleTo` looks at the flags below the body widget, so the
// answer is right even while the window itself is not on screen.
QString EleveApiView::bodyShown() const
{
    if (m_loading->isVisibleTo(m_bodyWidget))
        return QStringLiteral("loading");
    if (m_items->isVisibleTo(m_bodyWidget))
        return QStringLiteral("items");
    return QStringLiteral("empty");
}

// Qt sends this event again whenever the view is shown after being hidden. The flag limits the
// start-up work to the first time, so coming back does not load the list again from here.
void EleveApiView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_dataInitialised)
        return;
    // Set before the calls below, because the change of view mode can lead back into
    // `refreshState`, which reads this flag.
    m_dataInitialised = true;
    const double width = windowWidth();
    m_header->applyWidth(width);
    m_port.applyDefaultViewMode(width);
    // After the first frame.
    QTimer::singleShot(0, this, [this]() { initialiseData(); });
}

// Runs once, from the event loop after the first show. The form data is asked for if either list
// is missing, since the filters need both classes and groups.
void EleveApiView::initialiseData()
{
    if (m_port.classes().isEmpty() || m_port.groupes().isEmpty())
        m_port.loadFormData();
    // The page can be left during the 150 ms wait, so the callback checks that the view still
    // exists before it touches the port.
    QPointer<EleveApiView> self(this);
    QTimer::singleShot(kEleveFirstLoadPause + kEleveFirstLoadDelay, this, [self]() {
        if (!self)
            return;
        // False, as nothing requires fresh data on the first load; applying the filter sheet
        // passes true.
        self->m_port.loadEleves(false);
        // The counts too: no filter changed yet, so nothing else asks for
        // them and the figures would stay at 0 until a refresh.
        self->m_port.loadEleveStats();
    });
}

// Resizing goes through the full refresh, but the rows are built again only if the new width
// alters the key, for instance by changing the number of cards per row. Most steps of a drag
// therefore cost little.
void EleveApiView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshState();
}

// Moves the single header widget between two holders: the pinned one on desktop widths, the slot
// otherwise. Moving it instead of keeping two headers preserves what the user has typed in it.
void EleveApiView::placeHeader()
{
    const bool pinned = ResponsiveLayout::isDesktop(windowWidth());
    // The parent is checked as well as the flag, so a header that is in neither holder yet is
    // still docked when the flag happens to match already.
    if (pinned == m_pinnedNow && m_header->parentWidget() == (pinned ? m_pinned : m_headerSlot))
        return;
    dockHeader(pinned);
    m_pinned->setVisible(pinned);
    m_headerSlot->setVisible(!pinned);
}

// Brings the whole screen in line with the port. It can be called at any time and any number of
// times, because it sets complete values and does not build on the previous ones.
void EleveApiView::refreshState()
{
    const double width = windowWidth();
    placeHeader();
    const EleveListRights rights = m_port.rights();
    const EleveFilterValues filters = m_port.filters();

    ElevesHeaderSection::State header;
    header.totalEleves = m_port.totalEleves();
    header.totalInscrits = m_port.totalInscrits();
    header.totalNonInscrits = m_port.totalNonInscrits();
    // A refresh with rows already on screen counts as loading for the header, whereas the body's
    // loading message below depends on `isLoading()` with an empty list.
    header.loading = m_port.isLoading() || m_port.isRefreshing();
    header.isTableView = m_port.isTableView();
    header.activeFiltersCount = filters.activeCount();
    header.canAfficher = rights.canAfficher;
    header.exportingPdf = m_port.isExportingPdf();
    header.exportingExcel = m_port.isExportingExcel();
    header.errorMessage = m_port.errorMessage();
    header.searchQuery = filters.searchQuery;
    header.sortField = m_port.sortField();
    header.sortDirection = m_port.sortDirection();
    header.showFilterBar = m_port.showFilterBar();
    // The panel's shown flag is set from the width of the first show.
    if (m_dataInitialised)
        m_header->applyWidth(width);
    m_header->setState(header);
    EleveFilterBar::Tools tools;
    // The cards tool needs both the right to view students and the service behind the cards.
    tools.canAfficher = rights.canAfficher && rights.cardsAvailable;
    tools.canCreer = m_port.canCreerEleve();
    tools.downloadingCards = m_port.isDownloadingCartesA4();
    tools.importing = m_port.isImporting();
    m_header->filterBar()->setValues(filters, tools, width);

    const ThemeTokens &tokens = ThemeTokens::current();
    const int spacing = EleveListMetrics::isVeryNarrow(width) ? tokens.spacing.sm
                        : (!m_port.isTableView() || !ResponsiveLayout::isDesktop(width)) ? tokens.spacing.md
                                                                                         : tokens.spacing.lg;
    m_body->setContentsMargins(spacing, spacing, spacing, spacing);

    const QList<Eleve> eleves = m_port.eleves();
    // The loading message is for a list with nothing to show yet. With 20 rows present and a
    // reload running, the rows stay; with none and a load running, the message appears; with none
    // and no load, the empty state does.
    const bool loadingFirst = m_port.isLoading() && eleves.isEmpty();
    m_loading->setVisible(loadingFirst);
    m_items->setVisible(!loadingFirst && !eleves.isEmpty());
    m_empty->setVisible(!loadingFirst && eleves.isEmpty());
    m_loadingMore->setVisible(m_port.isLoadingMore());

    const bool wide = EleveListMetrics::isWide(width);
    m_footer->setWide(wide);
    m_footer->setState(m_port.currentPage(), m_port.lastPage(), m_port.perPage(), m_port.totalEleves());

    // At most one bar is shown. If both selection modes were on, re-enrolment would win, as it
    // does in `rebuildItems` and `toggleSelection`; these three places must agree on that order.
    const bool reinscriptionBar = m_port.isReinscriptionSelectionMode() && rights.canReinscrire;
    const bool cardsBar = !reinscriptionBar && EleveListMetrics::cardBarAllowed(width) && rights.canAfficher &&
                          m_port.isCarteSelectionMode();
    m_reinscriptionBar->setVisible(reinscriptionBar);
    m_reinscriptionBar->setState(m_port.selectedReinscriptionCount(), false);
    m_cardsBar->setVisible(cardsBar);
    m_cardsBar->setState(m_port.selectedCarteCount(), m_port.isDownloadingCartesBatch());

    // The items are built again only when what they show changed.
    const QString shape = QStringLiteral("%1|%2|%3|%4|%5%6%7|%8%9|%10|%11")
                              .arg(m_port.isTableView())
                              .arg(EleveListMetrics::cardsPerRow(width))
                              .arg(EleveTableColumns::kindsForWidth(width).size())
                              .arg(wide)
                              .arg(rights.canAfficher)
                              .arg(rights.canModifier)
                              .arg(rights.canReinscrire)
                              .arg(m_port.isReinscriptionSelectionMode())
                              .arg(m_port.isCarteSelectionMode())
                              .arg(m_port.selectedReinscriptionCount() * 100000 + m_port.selectedCarteCount())
                              .arg(m_port.currentPage() * 1000 + m_port.perPage());
    // The last parts of the key pack two numbers into one: 3 re-enrolment picks and 4 card picks
    // give 300004, and page 2 at 15 per page gives 2015. Anything new that alters how rows look
    // must enter the key or arrive by `rowsChanged`, otherwise the old rows remain.
    if (shape != m_itemsShape) {
        // Stored before the build, so a refresh set off during it sees the new key and does not
        // start a second build.
        m_itemsShape = shape;
        rebuildItems();
    }
    // An open sheet shows the same filters as the header, so it is updated in the same pass.
    refreshSheet();
    const bool compactPage = !m_port.isTableView() || !ResponsiveLayout::isDesktop(width);
    for (QWidget *surface : {m_bodyWidget, m_pinned}) {
        // A property never set reads as false, which would look like a match on the first pass
        // with a wide table. Testing `isValid()` as well makes sure it is set once.
        if (surface->property("compactPage").toBool() == compactPage && surface->property("compactPage").isValid())
            continue;
        surface->setProperty("compactPage", compactPage);
        // Qt does not look at property selectors again when a property changes. Taking the style
        // off and putting it back makes the `compactPage` rules take effect.
        surface->style()->unpolish(surface);
        surface->style()->polish(surface);
    }
}

// Replaces the rows entirely, as a table or as a grid of cards, from the port's current list. The
// caller decides whether that is needed; nothing is compared here.
void EleveApiView::rebuildItems()
{
    const double width = windowWidth();
    const QList<Eleve> eleves = m_port.eleves();
    const EleveListRights rights = m_port.rights();
    // Left at its default outside a selection mode, so rows are drawn without marks. The functions
    // in it ask the port when called, so they give the selection as it is then.
    EleveSelectionMarks marks;
    if (m_port.isReinscriptionSelectionMode() && rights.canReinscrire) {
        marks.on = true;
        marks.selected = [this](const Eleve &eleve) { return m_port.isReinscriptionRowSelected(eleve); };
        marks.enabled = [this](const Eleve &eleve) { return m_port.isReinscriptionEligible(eleve); };
    } else if (m_port.isCarteSelectionMode() && EleveListMetrics::cardBarAllowed(width)) {
        marks.on = true;
        marks.selected = [this](const Eleve &eleve) { return m_port.isCarteRowSelected(eleve); };
        // A card carries a photo, so a student without one cannot be picked. `toggleSelection`
        // applies the same test.
        marks.enabled = [](const Eleve &eleve) { return eleve.hasPhotoForCarte(); };
    }

    qDeleteAll(m_cards);
    m_cards.clear();
    while (QLayoutItem *item = m_gridLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A grid layout does not forget columns it once had. Going from 4 cards per row to 2 would
    // leave the last two columns with their stretch, taking up half the width while empty.
    for (int c = 0; c < m_gridLayout->columnCount(); ++c)
        m_gridLayout->setColumnStretch(c, 0);

    const bool table = m_port.isTableView();
    m_table->setVisible(table);
    m_grid->setVisible(!table);
    if (table) {
        m_table->setContent(eleves, m_port.currentPage(), m_port.perPage(), rights, width, marks);
        return;
    }
    // The hidden table is emptied so that it does not hold on to rows of an earlier list.
    m_table->setContent({}, 1, m_port.perPage(), rights, width);
    m_cardsPerRow = EleveListMetrics::cardsPerRow(width);
    // Equal stretch gives the columns equal shares, so a last row with a single card keeps that
    // card at normal width.
    for (int c = 0; c < m_cardsPerRow; ++c)
        m_gridLayout->setColumnStretch(c, 1);
    for (int i = 0; i < eleves.size(); ++i) {
        // The card's handlers capture this copy, so a click acts on the student the card shows
        // even if the port's list has moved on since.
        const Eleve eleve = eleves.at(i);
        auto *card = new EleveCard(eleve, rights, marks, m_grid);
        connect(card, &EleveCard::activated, this, [this, eleve]() { activate(eleve); });
        connect(card, &EleveCard::viewRequested, this, [this, eleve]() {
            if (m_port.ensureAfficherEleve())
                m_port.showEleveDetails(eleve);
        });
        connect(card, &EleveCard::editRequested, this, [this, eleve]() { m_port.showCompleterDossier(eleve); });
        connect(card, &EleveCard::menuChosen, this, [this, eleve](const QString &value) { runMenu(eleve, value); });
        connect(card, &EleveCard::selectionToggled, this, [this, eleve]() { toggleSelection(eleve); });
        // Fills the grid row by row. With 3 per row, the card at index 4 goes to row 4 / 3 = 1 and
        // column 4 % 3 = 1. The number per row must be at least 1 for the division.
        m_gridLayout->addWidget(card, i / m_cardsPerRow, i % m_cardsPerRow);
        m_cards << card;
    }
}

// What a click on a row or card means depends on the mode: it picks the student while a selection
// is under way and opens the details otherwise.
void EleveApiView::activate(const Eleve &eleve)
{
    if (m_port.isReinscriptionSelectionMode() || m_port.isCarteSelectionMode()) {
        toggleSelection(eleve);
        return;
    }
    if (m_port.ensureAfficherEleve())
        m_port.showEleveDetails(eleve);
}

// Checks eligibility again even though the marks already show it, because a click on the row
// itself arrives here through `activate` without passing by the mark.
void EleveApiView::toggleSelection(const Eleve &eleve)
{
    if (m_port.isReinscriptionSelectionMode()) {
        if (m_port.isReinscriptionEligible(eleve))
            m_port.toggleReinscriptionRowSelection(eleve);
        // Returns even when the student is not eligible, so a click in re-enrolment mode can never
        // fall through to the card selection.
        return;
    }
    if (m_port.isCarteSelectionMode() && eleve.hasPhotoForCarte())
        m_port.toggleCarteRowSelection(eleve);
}

// Carries out the entry chosen in a row's menu, for the table and the cards alike. The values are
// plain strings that must match those the menus send; an unknown one is ignored.
void EleveApiView::runMenu(const Eleve &eleve, const QString &value)
{
    if (value == QStringLiteral("details")) {
        if (m_port.ensureAfficherEleve())
            m_port.showEleveDetails(eleve);
    } else if (value == QStringLiteral("completer")) {
        m_port.showCompleterDossier(eleve);
    } else if (value == QStringLiteral("matricule")) {
        m_port.promptEditMatricule(eleve);
    } else if (value == QStringLiteral("reinscription")) {
        m_port.showReinscription(eleve);
    } else if (value == QStringLiteral("carte")) {
        m_port.downloadCarteForEleve(eleve);
    }
}

// Loads the next students when the view nears the end of the cards, before the user reaches it.
void EleveApiView::onScrolled()
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // The limit is measured from the bottom: with a maximum of 2000, loading starts from 2000
    // minus the append distance.
    if (bar->value() < bar->maximum() - EleveListMetrics::kAppendDistance)
        return;
    // The table moves through pages with the footer, so scrolling must not append rows to it.
    if (m_port.isTableView())
        return;
    // The scroll bar reports many positions in one movement. Checking that no load is running
    // keeps them from each starting another.
    if (m_port.hasMoreData() && !m_port.isLoadingMore())
        m_port.loadMoreEleves();
}

void EleveApiView::openFilters()
{
    // Noted before the load is started, as the sheet uses it further down to offer a reload when
    // the lists were missing.
    const bool missing = m_port.classes().isEmpty() || m_port.groupes().isEmpty();
    if (missing)
        m_port.loadFormData();
    // An earlier sheet is closed first, so there are never two of them sending filters to the same
    // port.
    if (m_sheet)
        m_sheet->close();
    m_sheet = EleveFilterSheet::open(this);
    // Opening may give no sheet, in which case there is nothing to connect or fill.
    if (!m_sheet)
        return;
    m_sheet->setReloadShown(missing);
    connect(m_sheet, &EleveFilterSheet::statusChosen, &m_port, &ElevesScreenPort::setFiltre);
    connect(m_sheet, &EleveFilterSheet::cycleChosen, &m_port, &ElevesScreenPort::filterByCycle);
    // The sheet sends the id as a QVariant, which can also stand for no choice; `readId` turns it
    // into the optional the port takes. The groups below go the same way.
    connect(m_sheet, &EleveFilterSheet::classeChosen, this, [this](const QVariant &id) {
        m_port.filterByClasse(EleveFilterValues::readId(id));
    });
    connect(m_sheet, &EleveFilterSheet::groupeChosen, this, [this](const QVariant &id) {
        m_port.filterByGroupe(EleveFilterValues::readId(id));
    });
    connect(m_sheet, &EleveFilterSheet::hasPhotoToggled, &m_port, &ElevesScreenPort::setHasPhotoOnly);
    connect(m_sheet, &EleveFilterSheet::incompleteToggled, &m_port, &ElevesScreenPort::setIncompleteOnly);
    connect(m_sheet, &EleveFilterSheet::parentPhoneEdited, &m_port, &ElevesScreenPort::setParentPhoneText);
    connect(m_sheet, &EleveFilterSheet::parentSearchRequested, &m_port, &ElevesScreenPort::searchParentAndApplyListFilter);
    connect(m_sheet, &EleveFilterSheet::parentClearRequested, &m_port, &ElevesScreenPort::clearParentListFilter);
    connect(m_sheet, &EleveFilterSheet::reloadRequested, &m_port, &ElevesScreenPort::loadFormData);
    connect(m_sheet, &EleveFilterSheet::resetRequested, &m_port, &ElevesScreenPort::resetFilters);
    QPointer<ElevesScreenPort> port(&m_port);
    // The choices above have already reached the port one by one, so applying has no values to
    // send: it asks for the list again, past what is already loaded. The lambda depends on the
    // port alone and not on the view.
    connect(m_sheet, &EleveFilterSheet::applyRequested, &m_port, [port]() {
        if (port)
            port->loadEleves(true);
    });
    // Done last, to fill the new sheet at once; otherwise it would wait for the next change in the
    // port.
    refreshSheet();
}

// Does nothing when no sheet is open, so `refreshState` can call it without checking.
void EleveApiView::refreshSheet()
{
    if (!m_sheet)
        return;
    // The classes and groups are passed along each time because they may arrive after the sheet
    // was opened, when `openFilters` had to ask for them.
    m_sheet->setValues(m_port.filters(), m_port.classes(), m_port.groupes(), m_port.isSearchingParent());
    m_sheet->setParentPhone(m_port.parentPhoneText());
    m_sheet->setParentSectionShown(m_port.showsParentFilterSection());
}

// Builds the style sheet for the page's surfaces from the current theme. The `compactPage` rules
// depend on the property that `refreshState` sets on the body and the pinned header.
void EleveApiView::applyStyle()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    // The compact background is the palette's base with a 5% touch of the theme's primary colour.
    // A dark theme uses its ordinary background instead, so compact and wide pages look the same
    // there.
    const QColor compact = ElevePalette::blend(ElevePalette::compactPageBase(), tokens.primary, 0.05);
    const QString compactCss = StyleSheetBuilder::css(tokens.dark ? tokens.background : compact);
    const QString sheet = StyleSheetBuilder()
                              .rule(QStringLiteral("#eleves_body, #eleves_pinned_header"),
                                    QStringLiteral("background:{background};"))
                              .rule(QStringLiteral("#eleves_body[compactPage=\"true\"], "
                                                   "#eleves_pinned_header[compactPage=\"true\"]"),
                                    QStringLiteral("background:") + compactCss + u';')
                              .rule(QStringLiteral("#eleves_pinned_header"),
                                    QStringLiteral("border-bottom:1px solid {border};"))
                              .rule(QStringLiteral("#eleves_loading, #eleves_loading_more"),
                                    QStringLiteral("color:{textMuted};"))
                              .rule(QStringLiteral("#eleves_scroll"), QStringLiteral("background:transparent;border:none;"))
                              .build();
    // Setting a style sheet makes Qt style the view and its children again, even when the text is
    // the same, so an unchanged one is not set.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

} // namespace app
