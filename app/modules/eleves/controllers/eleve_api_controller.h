#pragma once

#include "app/core/constants/responsive_layout.h"
#include "app/data/models/eleve.h"
#include "app/services/eleves/eleve_api_service.h"
#include "app/shell/kit/controller_base.h"
#include "app/shell/kit/paged_list_model.h"
#include "app/shell/kit/request_generation.h"
#include "app/widgets/text_controller.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class EleveInscriptionPort;
class EleveListSource;

// The "/eleves" screen's controller: the students shown and their paging,
// the search (500 ms after the last change) and the filters (300 ms), the
// sort, the counts of enrolled and not enrolled students, the parent filter
// by phone, the five rights, the exports, the spreadsheet import, the
// identity cards and the two selections (cards, batch re-enrolment), and
// the ways out to one student (detail page, file dialog, re-enrolment).
//
// One list load runs at a time; a load asked meanwhile is queued once
// (forced when any of the asks was) and runs after it. Online, the cached
// page shows first while the back end answers; a refusal keeps the rows
// shown. Nothing is written once the route was left.
class EleveApiController : public ControllerBase
{
    Q_OBJECT
public:
    static inline const QString kRoute = QStringLiteral("/eleves");
    static inline const QString kDetailRoute = QStringLiteral("/eleve-detail");
    static inline const QString kReinscriptionsMultipleRoute = QStringLiteral("/reinscriptions-multiple");
    // Dialogs opened through the UI port.
    static inline const QString kImportPreviewDialog = QStringLiteral("eleves/import_preview");
    static inline const QString kDossierDialog = QStringLiteral("eleves/dossier");
    static inline const QString kMatriculeDialog = QStringLiteral("eleves/matricule");

    static constexpr int kSearchDelayMs = 500;
    static constexpr int kFilterDelayMs = 300;
    static constexpr int kDefaultPerPage = 50;
    // How long a page change, or the paging of an answer, keeps the filter
    // reloads quiet.
    static constexpr int kPageChangeQuietMs = 200;
    static constexpr int kPaginationQuietMs = 100;
    // The detail page closed with a change: the list is read again after.
    static constexpr int kDetailRefreshDelayMs = 500;
    // The width from which the table is the default view.
    static constexpr int kTableViewMinWidth = int(ResponsiveLayout::kTabletMinWidth);

    // One of the five sort choices of the header.
    struct SortChoice
    {
        QString field;
        QString direction;
        const char *labelKey;
    };
    static QList<SortChoice> sortChoices();
    // The page sizes offered; `perPage` shows as 50 when it is none of them.
    static QList<int> perPageChoices();
    // The footer's page buttons: a window of 5 pages (3 when narrow) around
    // the current one kept inside 1..last, with the first and the last page
    // outside it and 0 standing for "…" where pages are skipped.
    static QList<int> pageWindow(int current, int last, bool wide);

    // `source`: the students service's calls (the registered service when
    // none is given). `inscriptions`: the enrolment side (the registered
    // one, looked up at each use, when none is given).
    explicit EleveApiController(std::shared_ptr<EleveListSource> source = nullptr, QObject *parent = nullptr);
    ~EleveApiController() override;

    // ---- Start ----

    // View mode (the window's logical width), the workers, the rights (not
    // awaited) and the route's arguments (`incomplete`). Once.
    void onInit(int windowWidth, const QVariant &routeArguments = {});
    // The first call only: the table from the tablet width (600 logical
    // pixels), cards below.
    void applyDefaultViewMode(int width);
    // The five rights from the session (all false without one).
    QCoro::Task<void> refreshElevePermissions();
    // Rights, form data, then the list (forced) with the counts.
    QCoro::Task<void> refreshOnScreenEnter();
    // Rights, then the list (forced) with the counts.
    QCoro::Task<void> refreshData();

    // ---- State ----

    // The students the screens show, and those loaded (the same after
    // each load).
    const QList<Eleve> &eleves() const { return m_eleves; }
    const QList<Eleve> &loadedEleves() const { return m_loadedEleves; }
    // One row per shown student (columns: `modelColumns()`).
    PagedListModel *model() const { return m_model; }
    static QStringList modelColumns();
    bool isLoading() const { return m_isLoading; }
    bool isRefreshing() const { return m_isRefreshing; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    // A list load is in flight.
    bool isFetching() const { return m_isFetching; }
    int currentPage() const { return m_currentPage; }
    int lastPage() const { return m_lastPage; }
    int perPage() const { return m_perPage; }
    qint64 totalEleves() const { return m_totalEleves; }
    qint64 totalInscrits() const { return m_totalInscrits; }
    qint64 totalNonInscrits() const { return m_totalNonInscrits; }
    bool hasMoreData() const { return m_currentPage < m_lastPage; }
    QString errorMessage() const { return m_errorMessage; }
    // True when the page shown came from the cache.
    bool fromCache() const { return m_fromCache; }

    QString searchQuery() const { return m_searchQuery; }
    TextController *searchController() const { return m_searchController; }
    QString filtre() const { return m_filtre; }
    QString sortField() const { return m_sortField; }
    QString sortDirection() const { return m_sortDirection; }
    std::optional<QString> selectedCycle() const { return m_selectedCycle; }
    std::optional<qint64> selectedClasseId() const { return m_selectedClasseId; }
    std::optional<qint64> selectedGroupeId() const { return m_selectedGroupeId; }
    bool hasPhotoOnly() const { return m_hasPhotoOnly; }
    bool incompleteOnly() const { return m_incompleteOnly; }
    std::optional<qint64> parentFilterId() const { return m_parentFilterId; }
    QString parentFilterName() const { return m_parentFilterName; }
    QString parentFilterPhone() const { return m_parentFilterPhone; }
    bool isSearchingParent() const { return m_isSearchingParent; }
    TextController *parentPhoneController() const { return m_parentPhoneController; }
    // A parent's session: no parent-phone section, and the list is always
    // the parent's own children.
    bool showsParentFilterSection() const;

    const QList<QVariantMap> &classes() const { return m_classes; }
    const QList<QVariantMap> &groupes() const { return m_groupes; }
    std::optional<QVariantMap> formData() const { return m_formData; }
    // The active classes of the selected cycle; empty without one.
    QList<QVariantMap> filteredClassesForCycle() const;

    bool isTableView() const { return m_isTableView; }
    bool showFilterBar() const { return m_showFilterBar; }
    double headerHeight() const { return m_headerHeight; }

    // The kit's flags of the "eleve" resource; re-enrolling needs
    // "modifier_eleve" or "créer_inscription".
    bool canAfficherEleve() const { return canView(); }
    bool canCreerEleve() const { return canCreate(); }
    bool canModifierEleve() const { return canEdit(); }
    bool canSupprimerEleve() const { return canDelete(); }
    bool canReinscrireEleve() const { return canEdit() || m_canCreerInscription; }

    bool isExportingExcel() const { return m_isExportingExcel; }
    bool isExportingPdf() const { return m_isExportingPdf; }
    bool isImporting() const { return m_isImporting; }
    bool isDownloadingTemplate() const { return m_isDownloadingTemplate; }
    bool isPreviewingImport() const { return m_isPreviewingImport; }
    const QStringList &downloadingCarteIds() const { return m_downloadingCarteIds; }
    bool isDownloadingCartesA4() const { return m_isDownloadingCartesA4; }
    QString pendingImportFileName() const { return m_pendingImportFileName; }

    // Whether the enrolment side is there: the card, A4 sheet and
    // re-enrolment entries are hidden without it.
    bool hasInscriptionService() const;
    // An enrolment side whose re-enrolment form can be opened.
    bool hasReinscriptionForm() const;

    // ---- Loads ----

    // The current page; see the class comment.
    QCoro::Task<void> loadEleves(bool forceRefresh = false, bool replaceList = false);
    // The next page appended (the card view's end of scroll).
    QCoro::Task<void> loadMoreEleves();
    // The two counts (one-row requests); a call during a running one is
    // queued once, so the counts follow the latest filters.
    QCoro::Task<void> loadEleveStats();
    // The classes and groups of the filters.
    QCoro::Task<void> loadFormData();

    // ---- Paging ----

    void goToPage(int page);
    void loadNextPage();
    void loadPreviousPage();
    void setPerPage(int size);

    // ---- Sort, search, filters ----

    void setSort(const QString &field, const QString &direction);
    // Trimmed; the list follows 500 ms after the last change.
    void searchEleves(const QString &text);
    void clearSearch();
    // "", "inscrits", "non_inscrits", "transferes".
    void setFiltre(const QString &value);
    // Keeps a selected class only when it is one of the cycle's.
    void filterByCycle(const std::optional<QString> &cycle);
    void filterByClasse(std::optional<qint64> id);
    void filterByGroupe(std::optional<qint64> id);
    void setHasPhotoOnly(bool on);
    void setIncompleteOnly(bool on);
    void setShowFilterBar(bool shown);
    void toggleFilterBar() { setShowFilterBar(!m_showFilterBar); }
    // Every filter off; the list follows through the filters' delays, or at
    // once when the parent filter was the only one.
    void resetFilters();
    int activeFiltersCount() const;
    bool hasActiveListFilters() const { return activeFiltersCount() > 0; }
    bool hasActiveParentFilter() const;

    // ---- Parent filter ----

    // The parent phone field's number: the parent's children.
    QCoro::Task<void> searchParentAndApplyListFilter();
    // The same search, for the batch re-enrolment: every eligible child
    // selected.
    QCoro::Task<void> searchParentForReinscriptionMultiple();
    void clearParentListFilter(bool clearReinscriptionSelection = false);
    // Digits only; ten or more keep the last nine.
    static QString normalizeParentPhoneForSearch(const QString &text);

    // ---- View ----

    void toggleViewMode();
    void updateHeaderHeight(double height);

    // ---- Guards ----

    // True with the right; otherwise the red no-permission notice.
    bool ensureAfficherEleve();
    bool ensureModifierEleve();
    bool ensureReinscrireEleve();
    // A saved student replaces the one with its id in both lists.
    void applyUpdatedEleve(const Eleve &eleve);

    // ---- Exports and cards ----

    QCoro::Task<void> exportListToPdf();
    QCoro::Task<void> exportListToExcel();
    // One student's identity card (PNG), saved in the documents folder.
    QCoro::Task<void> downloadCarteForEleve(Eleve eleve);
    // The A4 sheet of the shown students with a photo.
    QCoro::Task<void> downloadFilteredCartesA4Batch();
    // The A4 sheet of the selected students.
    QCoro::Task<void> downloadSelectedCartesA4Batch();
    // "liste_eleves_<ms>.pdf".
    static QString exportFileName(const QString &extension, qint64 epochMs);
    // "carte_scolaire_MAT_2024_01.png", "carte_retrait_…" for the nursery.
    static QString carteFileName(const Eleve &eleve);
    static QString cartesSheetFileName(qint64 epochMs);

    // ---- Import ----

    QCoro::Task<void> downloadElevesImportTemplate();
    // Pick, preview, then the preview dialog (which confirms through
    // `executePendingImport`).
    QCoro::Task<void> pickFileAndPreviewImport();
    // Sends the picked workbook; true when imported (the list is read
    // again first).
    QCoro::Task<bool> executePendingImport();

    // ---- One student ----

    // The detail page; a true result reads the list again 500 ms later.
    QCoro::Task<void> showEleveDetails(Eleve eleve);
    // The file dialog, in completion mode for an incomplete file or an
    // incomplete-only list.
    QCoro::Task<void> showCompleterDossier(Eleve eleve);
    // The registration-number dialog (`kMatriculeDialog`, given {`eleve`,
    // `id`, `controller`}); needs "modifier_eleve" and a student the back
    // end knows (a positive id). A saved number is told once the dialog
    // closed.
    QCoro::Task<void> promptEditMatricule(Eleve eleve);
    // Sends the number (online only); the number the back end stored, else
    // the one sent, replaces the student's in the list. {`success`,
    // `message`, `matricule`}; nothing is sent without the right or for an
    // id the back end cannot know. Never throws.
    QCoro::Task<QVariantMap> updateMatricule(Eleve eleve, qint64 id, QString matricule);
    // The enrolment form, filled for this student's re-enrolment.
    QCoro::Task<void> showReinscription(Eleve eleve);
    // The map the enrolment form starts from.
    static QVariantMap reinscriptionMapOf(const Eleve &eleve);

    // ---- Selections ----

    // A student's key: its id, else its uuid, else its matricule.
    static QString rowKeyOf(const Eleve &eleve);
    bool isCarteSelectionMode() const { return m_isCarteSelectionMode; }
    const QStringList &selectedCarteIds() const { return m_selectedCarteIds; }
    void enterCarteSelectionMode();
    void exitCarteSelectionMode();
    void toggleCarteRowSelection(const Eleve &eleve);
    bool isCarteRowSelected(const Eleve &eleve) const;
    void selectAllFilteredCarteEligible();

    bool isReinscriptionSelectionMode() const { return m_isReinscriptionSelectionMode; }
    const QStringList &selectedReinscriptionIds() const { return m_selectedReinscriptionIds; }
    void enterReinscriptionSelectionMode();
    void exitReinscriptionSelectionMode();
    void toggleReinscriptionRowSelection(const Eleve &eleve);
    bool isReinscriptionRowSelected(const Eleve &eleve) const;
    bool isReinscriptionEligible(const Eleve &eleve) const;
    void selectAllFilteredReinscriptionEligible();
    QList<Eleve> selectedReinscriptionEleves() const;
    // The selected students of one family to the batch re-enrolment.
    QCoro::Task<void> launchReinscriptionMultiple();
    // The parent key the same-family rule compares: the nested parent's
    // id, else the parent user id.
    static std::optional<QString> parentKeyOf(const Eleve &eleve);

    // ---- For the screen and tests ----

    // The service query of the list's current state (page, size, filters,
    // sort, the resolved parent).
    EleveApiService::ListQuery listQuery() const;
    // The session's own id for a parent, else the parent filter.
    std::optional<qint64> resolvedParentIdForList() const;

Q_SIGNALS:
    // The students shown, the paging or the total changed.
    void elevesChanged();
    void loadingChanged();
    void statsChanged();
    void errorMessageChanged();
    // Search, status, cycle, class, group, photo, incomplete, sort.
    void filtersChanged();
    void parentFilterChanged();
    void formDataChanged();
    void viewModeChanged();
    void filterBarChanged();
    void headerHeightChanged();
    // Exports, import, template, cards.
    void progressChanged();
    void carteSelectionChanged();
    // The "reinscription_selection" update.
    void reinscriptionSelectionChanged();

private:
    EleveListSource &source() const { return *m_source; }
    EleveInscriptionPort *inscriptions() const;
    void installWorkers();
    void applyRouteArguments(const QVariant &arguments);
    void reloadFromListFilters();
    void filterValueChanged();
    void statsValueChanged();
    QCoro::Task<void> reloadFromParentPhoneFilter(bool force);
    QCoro::Task<QVariantMap> fetchParentElevesByPhone(QString phone);
    bool applyResult(const QVariantMap &result);
    void setLists(QList<Eleve> eleves, bool append = false);
    void assignParentElevesSearchResults(QList<Eleve> eleves);
    void setParentFilterFromSearchData(const QString &phone, const QVariantMap &parent);
    void clearParentFilterState();
    std::optional<QString> validateParentPhoneInput();
    void setLoadingFlags(bool loading, bool refreshing);
    void setError(const QString &message);
    void changePage(int page);
    void holdFilterReloads(int ms);
    QCoro::Task<void> exportList(bool pdf);
    QCoro::Task<void> downloadCartesA4ForEleves(QList<Eleve> eleves);
    void clearPendingImportFile();
    void notifyReinscriptionSelectionChanged();
    void setProgress(bool &flag, bool value);

    std::shared_ptr<EleveListSource> m_source;
    PagedListModel *m_model = nullptr;
    TextController *m_searchController = nullptr;
    TextController *m_parentPhoneController = nullptr;

    QList<Eleve> m_loadedEleves;
    QList<Eleve> m_eleves;
    bool m_isLoading = false;
    bool m_isRefreshing = false;
    bool m_isLoadingMore = false;
    bool m_isFetching = false;
    bool m_reloadQueued = false;
    bool m_queuedForceRefresh = false;
    bool m_isLoadingStats = false;
    bool m_statsQueued = false;
    bool m_suppressFilterReload = false;
    int m_suppressHolds = 0;
    bool m_defaultViewModeApplied = false;
    bool m_initialized = false;
    bool m_fromCache = false;
    RequestGeneration m_listGeneration;

    int m_currentPage = 1;
    int m_lastPage = 1;
    int m_perPage = kDefaultPerPage;
    qint64 m_totalEleves = 0;
    qint64 m_totalInscrits = 0;
    qint64 m_totalNonInscrits = 0;
    QString m_errorMessage;

    QString m_searchQuery;
    QString m_filtre;
    QString m_sortField = QStringLiteral("created_at");
    QString m_sortDirection = QStringLiteral("DESC");
    std::optional<QString> m_selectedCycle;
    std::optional<qint64> m_selectedClasseId;
    std::optional<qint64> m_selectedGroupeId;
    bool m_hasPhotoOnly = false;
    bool m_incompleteOnly = false;
    std::optional<qint64> m_parentFilterId;
    QString m_parentFilterName;
    QString m_parentFilterPhone;
    bool m_isSearchingParent = false;

    QList<QVariantMap> m_classes;
    QList<QVariantMap> m_groupes;
    std::optional<QVariantMap> m_formData;

    bool m_isTableView = false;
    bool m_showFilterBar = false;
    double m_headerHeight = 180;

    bool m_canCreerInscription = false;

    bool m_isExportingExcel = false;
    bool m_isExportingPdf = false;
    bool m_isImporting = false;
    bool m_isDownloadingTemplate = false;
    bool m_isPreviewingImport = false;
    QStringList m_downloadingCarteIds;
    bool m_isDownloadingCartesA4 = false;
    QString m_pendingImportFileName;
    QString m_pendingImportFilePath;

    bool m_isCarteSelectionMode = false;
    QStringList m_selectedCarteIds;
    bool m_isReinscriptionSelectionMode = false;
    QStringList m_selectedReinscriptionIds;

    QTimer m_searchTimer;
    QTimer m_filterTimer;
};

} // namespace app
