#pragma once

#include "app/data/models/compte_journalier.h"
#include "app/data/models/historique_journaux_comptable.h"
#include "app/data/models/historique_journaux_stats.h"
#include "app/shell/kit/controller_base.h"
#include "app/shell/kit/request_generation.h"

#include <QCoroTask>
#include <QTimer>

#include <optional>

namespace app {

class CompteJournalierApiService;
class HistoriqueJournauxComptableApiService;
class PagedListModel;

// The "/historiques-journaux-comptables" screen's controller: the journal
// in pages of 50 appended as the list scrolls, with its filters (type,
// account, search 500 ms after the last keystroke, dates), the statistics
// of the filtered journal, the accounts offered by the account filter, and
// the PDF and spreadsheet exports, saved through the UI port with their path
// copied to the clipboard. The newest load wins: a reload asked while one
// runs replaces it; a failed next page leaves the page number where it was.
// Right: "afficher_compte_journalier".
class HistoriqueJournauxComptableController : public ControllerBase
{
    Q_OBJECT
public:
    static inline const QString kPermissionResource = QStringLiteral("compte_journalier");
    static constexpr int kPageSize = 50;
    static constexpr int kSearchDelayMs = 500;

    HistoriqueJournauxComptableController(HistoriqueJournauxComptableApiService &service,
                                          CompteJournalierApiService &comptes, std::optional<qint64> compteFilter,
                                          QObject *parent = nullptr);
    ~HistoriqueJournauxComptableController() override;

    // The account filter a route argument names: a whole number, or a map
    // whose "compte_journalier_id" reads as one.
    static std::optional<qint64> compteFilterFrom(const QVariant &argument);

    // Reads the right, then (with it) the accounts and the first page.
    void start();

    PagedListModel *model() const { return m_model; }
    const QList<HistoriqueJournauxComptable> &items() const { return m_items; }
    const QList<CompteJournalier> &comptes() const { return m_comptes; }
    const HistoriqueJournauxStats &stats() const { return m_stats; }
    bool permissionsChecked() const { return m_permissionsChecked; }
    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool isExportingPdf() const { return m_exportingPdf; }
    bool isExportingExcel() const { return m_exportingExcel; }
    bool isTableView() const { return m_tableView; }
    int currentPage() const { return m_currentPage; }
    int lastPage() const { return m_lastPage; }
    qint64 total() const { return m_total; }
    QString errorMessage() const { return m_errorMessage; }

    QString searchQuery() const { return m_search; }
    std::optional<QString> typeFilter() const { return m_typeFilter; }
    std::optional<qint64> compteFilter() const { return m_compteFilter; }
    std::optional<QString> dateDebut() const { return m_dateDebut; }
    std::optional<QString> dateFin() const { return m_dateFin; }
    int activeFiltersCount() const;
    std::optional<QString> selectedCompteLabel() const;

    void refreshList();
    void loadMore();
    void loadComptes();
    // Each reloads the list.
    void setSearchQuery(const QString &text);
    void setTypeFilter(const std::optional<QString> &type);
    void setCompteFilter(std::optional<qint64> id);
    void setDateRange(const std::optional<QString> &debut, const std::optional<QString> &fin);
    void clearFilters();
    void toggleViewMode();

    QCoro::Task<void> exportToPdf();
    QCoro::Task<void> exportToExcel();

Q_SIGNALS:
    void itemsChanged();
    void loadingChanged();
    void filtersChanged();
    void statsChanged();
    void comptesChanged();
    void exportingChanged();
    void viewChanged();
    void errorChanged();
    void permissionsCheckedChanged();

private:
    void load(bool reset);
    QCoro::Task<void> exportDocument(bool pdf);

    HistoriqueJournauxComptableApiService &m_service;
    CompteJournalierApiService &m_comptesService;
    PagedListModel *m_model = nullptr;
    QTimer m_searchTimer;
    RequestGeneration m_loads;
    RequestGeneration m_comptesLoads;
    QList<HistoriqueJournauxComptable> m_items;
    QList<CompteJournalier> m_comptes;
    HistoriqueJournauxStats m_stats;
    bool m_permissionsChecked = false;
    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_exportingPdf = false;
    bool m_exportingExcel = false;
    bool m_tableView = true;
    int m_currentPage = 1;
    int m_lastPage = 1;
    qint64 m_total = 0;
    QString m_errorMessage;
    QString m_search;
    std::optional<QString> m_typeFilter;
    std::optional<qint64> m_compteFilter;
    std::optional<QString> m_dateDebut;
    std::optional<QString> m_dateFin;
};

} // namespace app
