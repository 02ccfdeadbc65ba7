/*
 * Puts the students list controller behind the interface its screen works with, in both
 * directions. The screen reads through the getters, which ask the controller again on each call,
 * so the port keeps no copy of the state that could go stale. The screen acts through the
 * operations, which pass straight on to the controller; what they change comes back as a signal,
 * and the screen then reads again. The constructor sorts those signals into two kinds:
 * `rowsChanged` for what alters the rows as drawn, `stateChanged` for anything else on the screen.
 * The one shared piece of state is the pointer to the controller, tested before use throughout.
 */
#include "app/modules/eleves/views/eleve_api_controller_port.h"

#include "app/modules/eleves/controllers/eleve_api_controller.h"
#include "app/widgets/text_controller.h"

namespace app {

namespace {

// Wraps the maps one by one as QVariants, in the same order, because the port hands its lists out
// as a QVariantList. Three maps give a list of three entries, and an empty list stays empty.
QVariantList eleveControllerMaps(const QList<QVariantMap> &maps)
{
    // The size is known beforehand, so the list is allocated once instead of growing while it is
    // filled.
    QVariantList list;
    list.reserve(maps.size());
    for (const QVariantMap &map : maps)
        list << map;
    return list;
}

} // namespace

// The controller is held but not owned: `parent` decides how long the port lives, and the
// controller may be destroyed before it. It must be alive here, since its signals and its phone
// field are connected at once.
EleveApiControllerPort::EleveApiControllerPort(EleveApiController &controller, QObject *parent)
    : ElevesScreenPort(parent)
    , m_controller(&controller)
{
    // These five connections come before the `stateChanged` ones because Qt calls slots in the
    // order they were connected. For a signal in both groups, such as `elevesChanged`, the view
    // first drops its drawn rows and builds them again; the `stateChanged` that follows then finds
    // them up to date and does not build them twice.
    connect(&controller, &EleveApiController::elevesChanged, this, &ElevesScreenPort::rowsChanged);
    connect(&controller, &EleveApiController::viewModeChanged, this, &ElevesScreenPort::rowsChanged);
    connect(&controller, &EleveApiController::permissionsChanged, this, &ElevesScreenPort::rowsChanged);
    connect(&controller, &EleveApiController::carteSelectionChanged, this, &ElevesScreenPort::rowsChanged);
    connect(&controller, &EleveApiController::reinscriptionSelectionChanged, this, &ElevesScreenPort::rowsChanged);
    // The braced list takes a single pointer type, so a signal added here must have the same
    // signature as the others. A new controller signal that is not connected in this constructor
    // leaves the screen showing old values until something else makes it refresh.
    for (auto signal : {&EleveApiController::elevesChanged, &EleveApiController::loadingChanged,
                        &EleveApiController::statsChanged, &EleveApiController::errorMessageChanged,
                        &EleveApiController::filtersChanged, &EleveApiController::parentFilterChanged,
                        &EleveApiController::formDataChanged, &EleveApiController::viewModeChanged,
                        &EleveApiController::filterBarChanged, &EleveApiController::progressChanged,
                        &EleveApiController::carteSelectionChanged,
                        &EleveApiController::reinscriptionSelectionChanged})
        connect(&controller, signal, this, &ElevesScreenPort::stateChanged);
    connect(&controller, &EleveApiController::permissionsChanged, this, &ElevesScreenPort::stateChanged);
    // The phone number lives in a text field object of the controller, not in one of its own
    // signals. Following the text directly keeps an open filter sheet in step when the number is
    // changed from elsewhere.
    connect(controller.parentPhoneController(), &TextController::textChanged, this, &ElevesScreenPort::stateChanged);
}

// ---- State ----

QList<Eleve> EleveApiControllerPort::eleves() const { return m_controller ? m_controller->eleves() : QList<Eleve>(); }
// A missing controller counts as not loading. Together with the empty list from `eleves()`, this
// makes the view settle on its empty state instead of a loading message that would never end.
bool EleveApiControllerPort::isLoading() const { return m_controller && m_controller->isLoading(); }
bool EleveApiControllerPort::isRefreshing() const { return m_controller && m_controller->isRefreshing(); }
bool EleveApiControllerPort::isLoadingMore() const { return m_controller && m_controller->isLoadingMore(); }
// Pages count from 1, so without a controller the footer is told page 1 of 1 and not page 0.
int EleveApiControllerPort::currentPage() const { return m_controller ? m_controller->currentPage() : 1; }
int EleveApiControllerPort::lastPage() const { return m_controller ? m_controller->lastPage() : 1; }
int EleveApiControllerPort::perPage() const
{
    return m_controller ? m_controller->perPage() : EleveApiController::kDefaultPerPage;
}
// The controller's totals are narrowed to int here, the type the port's interface uses for counts.
int EleveApiControllerPort::totalEleves() const { return m_controller ? int(m_controller->totalEleves()) : 0; }
int EleveApiControllerPort::totalInscrits() const { return m_controller ? int(m_controller->totalInscrits()) : 0; }
int EleveApiControllerPort::totalNonInscrits() const { return m_controller ? int(m_controller->totalNonInscrits()) : 0; }
bool EleveApiControllerPort::isTableView() const { return m_controller && m_controller->isTableView(); }
bool EleveApiControllerPort::showFilterBar() const { return m_controller && m_controller->showFilterBar(); }
QString EleveApiControllerPort::errorMessage() const { return m_controller ? m_controller->errorMessage() : QString(); }
QString EleveApiControllerPort::sortField() const { return m_controller ? m_controller->sortField() : QString(); }
QString EleveApiControllerPort::sortDirection() const { return m_controller ? m_controller->sortDirection() : QString(); }

// Gathers the filters into one value, read in a single pass. It is a snapshot: later changes in
// the controller do not reach it, so callers ask again after `stateChanged`. Without a controller
// the values stay as EleveFilterValues builds them.
EleveFilterValues EleveApiControllerPort::filters() const
{
    EleveFilterValues values;
    if (!m_controller)
        return values;
    values.searchQuery = m_controller->searchQuery();
    values.filtre = m_controller->filtre();
    values.cycle = m_controller->selectedCycle();
    values.classeId = m_controller->selectedClasseId();
    values.groupeId = m_controller->selectedGroupeId();
    values.hasPhotoOnly = m_controller->hasPhotoOnly();
    values.incompleteOnly = m_controller->incompleteOnly();
    values.parentFilterId = m_controller->parentFilterId();
    values.parentFilterName = m_controller->parentFilterName();
    values.parentFilterPhone = m_controller->parentFilterPhone();
    return values;
}

// The text as it stands in the field, which may be a number still being typed. The parent filter
// in force is a separate matter, given by `filters()`.
QString EleveApiControllerPort::parentPhoneText() const
{
    return m_controller ? m_controller->parentPhoneController()->text() : QString();
}

QVariantList EleveApiControllerPort::classes() const
{
    return m_controller ? eleveControllerMaps(m_controller->classes()) : QVariantList();
}

QVariantList EleveApiControllerPort::groupes() const
{
    return m_controller ? eleveControllerMaps(m_controller->groupes()) : QVariantList();
}

// Combines what the user is permitted to do with what the application can offer at the moment.
// Without a controller the rights stay at their defaults.
EleveListRights EleveApiControllerPort::rights() const
{
    EleveListRights rights;
    if (!m_controller)
        return rights;
    // Read once and used below for the cards, which depend on a service being present and not on a
    // permission.
    const bool inscriptions = m_controller->hasInscriptionService();
    rights.canAfficher = m_controller->canAfficherEleve();
    rights.canModifier = m_controller->canModifierEleve();
    // Re-enrolment and the cards go through the enrolment side.
    rights.canReinscrire = m_controller->canReinscrireEleve() && m_controller->hasReinscriptionForm();
    rights.cardsAvailable = inscriptions;
    // Fixed at false, which goes with `promptEditMatricule` doing nothing. The two have to change
    // together: turning this on alone would offer an entry without effect.
    rights.matriculeAvailable = false;
    return rights;
}

bool EleveApiControllerPort::canCreerEleve() const { return m_controller && m_controller->canCreerEleve(); }
bool EleveApiControllerPort::isExportingPdf() const { return m_controller && m_controller->isExportingPdf(); }
bool EleveApiControllerPort::isExportingExcel() const { return m_controller && m_controller->isExportingExcel(); }
bool EleveApiControllerPort::isDownloadingCartesA4() const
{
    return m_controller && m_controller->isDownloadingCartesA4();
}
// Reading the file for the preview counts as importing too, so the import tool is marked busy from
// the preview step on and not just during the import itself.
bool EleveApiControllerPort::isImporting() const
{
    return m_controller && (m_controller->isImporting() || m_controller->isPreviewingImport());
}
bool EleveApiControllerPort::isSearchingParent() const { return m_controller && m_controller->isSearchingParent(); }
bool EleveApiControllerPort::showsParentFilterSection() const
{
    return m_controller && m_controller->showsParentFilterSection();
}

bool EleveApiControllerPort::isCarteSelectionMode() const { return m_controller && m_controller->isCarteSelectionMode(); }
// The number of ids picked, not of rows on screen: a pick can belong to a row that the current
// page does not show.
int EleveApiControllerPort::selectedCarteCount() const
{
    return m_controller ? int(m_controller->selectedCarteIds().size()) : 0;
}
// The same controller flag as `isDownloadingCartesA4()`. A batch started from the filter bar
// therefore also shows as running on the selection bar, and the other way round.
bool EleveApiControllerPort::isDownloadingCartesBatch() const
{
    return m_controller && m_controller->isDownloadingCartesA4();
}
bool EleveApiControllerPort::isCarteRowSelected(const Eleve &eleve) const
{
    return m_controller && m_controller->isCarteRowSelected(eleve);
}
bool EleveApiControllerPort::isReinscriptionSelectionMode() const
{
    return m_controller && m_controller->isReinscriptionSelectionMode();
}
int EleveApiControllerPort::selectedReinscriptionCount() const
{
    return m_controller ? int(m_controller->selectedReinscriptionIds().size()) : 0;
}
bool EleveApiControllerPort::isReinscriptionRowSelected(const Eleve &eleve) const
{
    return m_controller && m_controller->isReinscriptionRowSelected(eleve);
}
// Whether the row may be picked at all, as opposed to `isReinscriptionRowSelected`, which tells
// whether it has been. The view asks this before it toggles a row.
bool EleveApiControllerPort::isReinscriptionEligible(const Eleve &eleve) const
{
    return m_controller && m_controller->isReinscriptionEligible(eleve);
}

// ---- Operations ----

void EleveApiControllerPort::applyDefaultViewMode(double windowWidth)
{
    // The cast drops the fraction, so a width of 1023.9 reaches the controller as 1023.
    if (m_controller)
        m_controller->applyDefaultViewMode(static_cast<int>(windowWidth));
}
void EleveApiControllerPort::loadFormData()
{
    if (m_controller)
        m_controller->loadFormData();
}
void EleveApiControllerPort::loadEleves(bool forceRefresh)
{
    // `forceRefresh` goes through unchanged. The view passes false for its first load and true
    // when the filter sheet is applied.
    if (m_controller)
        m_controller->loadEleves(forceRefresh);
}
void EleveApiControllerPort::loadMoreEleves()
{
    // Appends to the list for the card view as it scrolls, whereas `goToPage` and its neighbours
    // serve the footer's page buttons.
    if (m_controller)
        m_controller->loadMoreEleves();
}
void EleveApiControllerPort::loadEleveStats()
{
    if (m_controller)
        m_controller->loadEleveStats();
}
void EleveApiControllerPort::refreshData()
{
    if (m_controller)
        m_controller->refreshData();
}
void EleveApiControllerPort::refreshOnScreenEnter()
{
    if (m_controller)
        m_controller->refreshOnScreenEnter();
}
void EleveApiControllerPort::goToPage(int page)
{
    if (m_controller)
        m_controller->goToPage(page);
}
void EleveApiControllerPort::loadNextPage()
{
    if (m_controller)
        m_controller->loadNextPage();
}
void EleveApiControllerPort::loadPreviousPage()
{
    if (m_controller)
        m_controller->loadPreviousPage();
}
void EleveApiControllerPort::setPerPage(int perPage)
{
    if (m_controller)
        m_controller->setPerPage(perPage);
}
void EleveApiControllerPort::toggleViewMode()
{
    if (m_controller)
        m_controller->toggleViewMode();
}
void EleveApiControllerPort::searchEleves(const QString &text)
{
    if (!m_controller)
        return;
    // The controller's field: it searches as its text changes.
    m_controller->searchController()->setText(text);
}
void EleveApiControllerPort::clearSearch()
{
    if (m_controller)
        m_controller->clearSearch();
}
void EleveApiControllerPort::setSort(const QString &field, const QString &direction)
{
    if (m_controller)
        m_controller->setSort(field, direction);
}
void EleveApiControllerPort::setFiltre(const QString &filtre)
{
    if (m_controller)
        m_controller->setFiltre(filtre);
}
void EleveApiControllerPort::filterByCycle(const QString &cycle)
{
    // The interface uses an empty string for no cycle, the controller an empty optional. Passing
    // the string on as it is would ask for a cycle whose name is empty: "" becomes nullopt, while
    // "x" becomes an optional holding "x".
    if (m_controller)
        m_controller->filterByCycle(cycle.isEmpty() ? std::nullopt : std::optional<QString>(cycle));
}
void EleveApiControllerPort::filterByClasse(std::optional<qint64> id)
{
    // An id needs no such conversion: the optional already tells no class apart from a class whose
    // id is 0.
    if (m_controller)
        m_controller->filterByClasse(id);
}
void EleveApiControllerPort::filterByGroupe(std::optional<qint64> id)
{
    if (m_controller)
        m_controller->filterByGroupe(id);
}
void EleveApiControllerPort::setHasPhotoOnly(bool on)
{
    if (m_controller)
        m_controller->setHasPhotoOnly(on);
}
void EleveApiControllerPort::setIncompleteOnly(bool on)
{
    if (m_controller)
        m_controller->setIncompleteOnly(on);
}
void EleveApiControllerPort::resetFilters()
{
    if (m_controller)
        m_controller->resetFilters();
}
void EleveApiControllerPort::setParentPhoneText(const QString &text)
{
    // Writing to the field makes it emit `textChanged`, which the constructor forwards as
    // `stateChanged`. Setting the text does not by itself search for the parent;
    // `searchParentAndApplyListFilter` is the separate step for that.
    if (m_controller)
        m_controller->parentPhoneController()->setText(text);
}
void EleveApiControllerPort::searchParentAndApplyListFilter()
{
    if (m_controller)
        m_controller->searchParentAndApplyListFilter();
}
void EleveApiControllerPort::clearParentListFilter()
{
    if (m_controller)
        m_controller->clearParentListFilter();
}
void EleveApiControllerPort::exportListToExcel()
{
    if (m_controller)
        m_controller->exportListToExcel();
}
void EleveApiControllerPort::exportListToPdf()
{
    if (m_controller)
        m_controller->exportListToPdf();
}
void EleveApiControllerPort::downloadFilteredCartesA4Batch()
{
    // Works from the filters, whereas `downloadSelectedCartesA4Batch` works from the rows picked
    // by hand.
    if (m_controller)
        m_controller->downloadFilteredCartesA4Batch();
}
void EleveApiControllerPort::openImport()
{
    // Starts with the choice of a file and its preview, so a call here does not mean that an
    // import will follow.
    if (m_controller)
        m_controller->pickFileAndPreviewImport();
}
bool EleveApiControllerPort::ensureAfficherEleve()
{
    // The one operation with an answer the caller must heed: the view opens a student's details
    // only on true. A missing controller answers false, so nothing is opened then.
    return m_controller && m_controller->ensureAfficherEleve();
}
void EleveApiControllerPort::showEleveDetails(const Eleve &eleve)
{
    if (m_controller)
        m_controller->showEleveDetails(eleve);
}
void EleveApiControllerPort::showCompleterDossier(const Eleve &eleve)
{
    if (m_controller)
        m_controller->showCompleterDossier(eleve);
}
void EleveApiControllerPort::showReinscription(const Eleve &eleve)
{
    if (m_controller)
        m_controller->showReinscription(eleve);
}
void EleveApiControllerPort::promptEditMatricule(const Eleve &)
{
    // Not offered: `rights()` leaves the entry out.
}
void EleveApiControllerPort::downloadCarteForEleve(const Eleve &eleve)
{
    if (m_controller)
        m_controller->downloadCarteForEleve(eleve);
}
void EleveApiControllerPort::toggleCarteRowSelection(const Eleve &eleve)
{
    if (m_controller)
        m_controller->toggleCarteRowSelection(eleve);
}
void EleveApiControllerPort::selectAllFilteredCarteEligible()
{
    if (m_controller)
        m_controller->selectAllFilteredCarteEligible();
}
void EleveApiControllerPort::downloadSelectedCartesA4Batch()
{
    if (m_controller)
        m_controller->downloadSelectedCartesA4Batch();
}
void EleveApiControllerPort::toggleReinscriptionRowSelection(const Eleve &eleve)
{
    if (m_controller)
        m_controller->toggleReinscriptionRowSelection(eleve);
}
void EleveApiControllerPort::selectAllFilteredReinscriptionEligible()
{
    if (m_controller)
        m_controller->selectAllFilteredReinscriptionEligible();
}
void EleveApiControllerPort::launchReinscriptionMultiple()
{
    if (m_controller)
        m_controller->launchReinscriptionMultiple();
}

} // namespace app
