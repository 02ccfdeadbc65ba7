/*
 * Declares the adapter through which the students list screen reaches its controller without
 * depending on the controller's type. The screen knows just the base class, so the overrides must
 * follow that interface exactly. They fall into getters, which are const and read the controller
 * live, and operations, which return at once and report their outcome later through the inherited
 * `rowsChanged` and `stateChanged`.
 */
#pragma once

#include "app/modules/eleves/views/eleves_screen_port.h"

#include <QPointer>

namespace app {

// A declaration is enough here, which spares those who include this header the controller's own
// one.
class EleveApiController;

// The students list screen's port answered by the route's list controller:
// its state read as the screen wants it, its signals gathered into the
// port's two, its operations started without waiting for them. A
// controller gone (the route left) answers an empty list and starts
// nothing.
class EleveApiControllerPort : public ElevesScreenPort
{
    Q_OBJECT
public:
    // Takes a reference because a controller is required at the start, even though it may
    // disappear later. The port does not take ownership of it.
    explicit EleveApiControllerPort(EleveApiController &controller, QObject *parent = nullptr);

    // Null once the controller has been destroyed, so test the result and do not keep it.
    EleveApiController *controller() const { return m_controller; }

    QList<Eleve> eleves() const override;
    bool isLoading() const override;
    bool isRefreshing() const override;
    bool isLoadingMore() const override;
    // Counted from 1, like `lastPage()`; both give 1 when the controller is gone.
    int currentPage() const override;
    int lastPage() const override;
    int perPage() const override;
    int totalEleves() const override;
    int totalInscrits() const override;
    int totalNonInscrits() const override;
    bool isTableView() const override;
    bool showFilterBar() const override;
    QString errorMessage() const override;
    QString sortField() const override;
    QString sortDirection() const override;
    // A copy of the filters at the time of the call; it does not follow later changes.
    EleveFilterValues filters() const override;
    QString parentPhoneText() const override;
    QVariantList classes() const override;
    QVariantList groupes() const override;
    EleveListRights rights() const override;
    bool canCreerEleve() const override;
    bool isExportingPdf() const override;
    bool isExportingExcel() const override;
    bool isDownloadingCartesA4() const override;
    // True during the preview of a file as well as during the import.
    bool isImporting() const override;
    bool isSearchingParent() const override;
    bool showsParentFilterSection() const override;

    bool isCarteSelectionMode() const override;
    int selectedCarteCount() const override;
    bool isDownloadingCartesBatch() const override;
    bool isCarteRowSelected(const Eleve &eleve) const override;
    bool isReinscriptionSelectionMode() const override;
    int selectedReinscriptionCount() const override;
    bool isReinscriptionRowSelected(const Eleve &eleve) const override;
    bool isReinscriptionEligible(const Eleve &eleve) const override;

    void applyDefaultViewMode(double windowWidth) override;
    void loadFormData() override;
    void loadEleves(bool forceRefresh) override;
    void loadMoreEleves() override;
    void loadEleveStats() override;
    void refreshData() override;
    void refreshOnScreenEnter() override;
    void goToPage(int page) override;
    void loadNextPage() override;
    void loadPreviousPage() override;
    void setPerPage(int perPage) override;
    void toggleViewMode() override;

    void searchEleves(const QString &text) override;
    void clearSearch() override;
    void setSort(const QString &field, const QString &direction) override;
    void setFiltre(const QString &filtre) override;
    // An empty string means no cycle, whereas the class and group filters below use an empty
    // optional for the same purpose.
    void filterByCycle(const QString &cycle) override;
    void filterByClasse(std::optional<qint64> id) override;
    void filterByGroupe(std::optional<qint64> id) override;
    void setHasPhotoOnly(bool on) override;
    void setIncompleteOnly(bool on) override;
    void resetFilters() override;
    void setParentPhoneText(const QString &text) override;
    void searchParentAndApplyListFilter() override;
    void clearParentListFilter() override;

    void exportListToExcel() override;
    void exportListToPdf() override;
    void downloadFilteredCartesA4Batch() override;
    void openImport() override;
    // Must be called before `showEleveDetails`, which does not ask for the right itself at this
    // level.
    bool ensureAfficherEleve() override;
    void showEleveDetails(const Eleve &eleve) override;
    void showCompleterDossier(const Eleve &eleve) override;
    void showReinscription(const Eleve &eleve) override;
    // Has no effect in this port, in line with `rights()`, which never offers it.
    void promptEditMatricule(const Eleve &eleve) override;
    void downloadCarteForEleve(const Eleve &eleve) override;

    void toggleCarteRowSelection(const Eleve &eleve) override;
    void selectAllFilteredCarteEligible() override;
    void downloadSelectedCartesA4Batch() override;
    void toggleReinscriptionRowSelection(const Eleve &eleve) override;
    void selectAllFilteredReinscriptionEligible() override;
    void launchReinscriptionMultiple() override;

private:
    // Clears itself when the controller is destroyed. A plain pointer would be left dangling when
    // the route's controller goes before the screen does.
    QPointer<EleveApiController> m_controller;
};

} // namespace app
