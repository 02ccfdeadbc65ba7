#pragma once

#include "app/data/models/eleve.h"
#include "app/modules/eleves/views/eleve_filter_values.h"
#include "app/modules/eleves/views/eleve_row_menu.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace app {

// What the students list screen reads and asks of the list controller: the
// page shown, its figures and filters, the rights and running operations,
// the selection modes, and every operation a control of the screen starts.
// The screen holds no list state of its own; `EleveApiControllerPort`
// answers it from the route's `EleveApiController`.
class ElevesScreenPort : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ElevesScreenPort() override;

    // ---- What the screen shows ----
    virtual QList<Eleve> eleves() const = 0;
    virtual bool isLoading() const = 0;
    virtual bool isRefreshing() const = 0;
    virtual bool isLoadingMore() const = 0;
    virtual int currentPage() const = 0;
    virtual int lastPage() const = 0;
    virtual int perPage() const = 0;
    virtual int totalEleves() const = 0;
    virtual int totalInscrits() const = 0;
    virtual int totalNonInscrits() const = 0;
    virtual bool isTableView() const = 0;
    virtual bool showFilterBar() const = 0;
    virtual QString errorMessage() const = 0;
    virtual QString sortField() const = 0;
    virtual QString sortDirection() const = 0;
    virtual EleveFilterValues filters() const = 0;
    virtual QString parentPhoneText() const = 0;
    virtual QVariantList classes() const = 0;
    virtual QVariantList groupes() const = 0;
    virtual EleveListRights rights() const = 0;
    virtual bool canCreerEleve() const = 0;
    virtual bool isExportingPdf() const = 0;
    virtual bool isExportingExcel() const = 0;
    virtual bool isDownloadingCartesA4() const = 0;
    // The import's preview or request runs.
    virtual bool isImporting() const = 0;
    virtual bool isSearchingParent() const = 0;
    // A parent's session has no parent-phone section.
    virtual bool showsParentFilterSection() const { return true; }
    bool hasMoreData() const { return currentPage() < lastPage(); }

    // ---- Selection modes ----
    virtual bool isCarteSelectionMode() const = 0;
    virtual int selectedCarteCount() const = 0;
    virtual bool isDownloadingCartesBatch() const = 0;
    virtual bool isCarteRowSelected(const Eleve &eleve) const = 0;
    virtual bool isReinscriptionSelectionMode() const = 0;
    virtual int selectedReinscriptionCount() const = 0;
    virtual bool isReinscriptionRowSelected(const Eleve &eleve) const = 0;
    virtual bool isReinscriptionEligible(const Eleve &eleve) const = 0;

    // ---- Loading and paging ----
    virtual void applyDefaultViewMode(double windowWidth) = 0;
    virtual void loadFormData() = 0;
    virtual void loadEleves(bool forceRefresh) = 0;
    virtual void loadMoreEleves() = 0;
    // The enrolled and not-enrolled counts of the current filters.
    virtual void loadEleveStats() = 0;
    virtual void refreshData() = 0;
    virtual void refreshOnScreenEnter() = 0;
    virtual void goToPage(int page) = 0;
    virtual void loadNextPage() = 0;
    virtual void loadPreviousPage() = 0;
    virtual void setPerPage(int perPage) = 0;
    virtual void toggleViewMode() = 0;

    // ---- Search, sort and filters ----
    virtual void searchEleves(const QString &text) = 0;
    virtual void clearSearch() = 0;
    virtual void setSort(const QString &field, const QString &direction) = 0;
    // Empty: every student.
    virtual void setFiltre(const QString &filtre) = 0;
    // Empty: every cycle.
    virtual void filterByCycle(const QString &cycle) = 0;
    virtual void filterByClasse(std::optional<qint64> id) = 0;
    virtual void filterByGroupe(std::optional<qint64> id) = 0;
    virtual void setHasPhotoOnly(bool on) = 0;
    virtual void setIncompleteOnly(bool on) = 0;
    virtual void resetFilters() = 0;
    virtual void setParentPhoneText(const QString &text) = 0;
    virtual void searchParentAndApplyListFilter() = 0;
    virtual void clearParentListFilter() = 0;

    // ---- Tools and row actions ----
    virtual void exportListToExcel() = 0;
    virtual void exportListToPdf() = 0;
    virtual void downloadFilteredCartesA4Batch() = 0;
    virtual void openImport() = 0;
    // True with the view right; else the no-permission message.
    virtual bool ensureAfficherEleve() = 0;
    virtual void showEleveDetails(const Eleve &eleve) = 0;
    virtual void showCompleterDossier(const Eleve &eleve) = 0;
    virtual void showReinscription(const Eleve &eleve) = 0;
    virtual void promptEditMatricule(const Eleve &eleve) = 0;
    virtual void downloadCarteForEleve(const Eleve &eleve) = 0;

    // ---- Selections ----
    virtual void toggleCarteRowSelection(const Eleve &eleve) = 0;
    virtual void selectAllFilteredCarteEligible() = 0;
    virtual void downloadSelectedCartesA4Batch() = 0;
    virtual void toggleReinscriptionRowSelection(const Eleve &eleve) = 0;
    virtual void selectAllFilteredReinscriptionEligible() = 0;
    virtual void launchReinscriptionMultiple() = 0;

Q_SIGNALS:
    // The students shown or their page changed.
    void rowsChanged();
    // Anything else the screen reads changed.
    void stateChanged();
};

} // namespace app
