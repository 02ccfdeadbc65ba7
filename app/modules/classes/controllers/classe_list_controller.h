#pragma once

#include "app/data/models/classe.h"
#include "app/shell/kit/list_controller.h"

#include <QCoroTask>
#include <QStringList>

namespace app {

class ClasseApiService;
class ClasseForm;

// The "/classes" screen's controller: the kit's list of the establishment's
// classes (back end first, the local page of the same query otherwise; an
// older answer never replaces a newer one), searched 500 ms after the last
// keystroke and filtered by cycle; the cycles offered; the figures of the
// header; the layout switches; the class form, the optimistic delete and
// the spreadsheet import with its template. Rights: the "classe" resource.
class ClasseListController : public ListController<Classe>
{
    Q_OBJECT
public:
    static inline const QString kPermissionResource = QStringLiteral("classe");
    static inline const QString kCycleFilter = QStringLiteral("cycle");
    static inline const QString kTemplateName = QStringLiteral("modele_classes.xlsx");
    static constexpr int kSearchDelayMs = 500;
    static constexpr int kPageSize = 30;

    explicit ClasseListController(ClasseApiService &service, QObject *parent = nullptr);
    ~ClasseListController() override;

    ClasseApiService &service() const { return m_service; }

    // Screen entry and return: the rights are read again from the back end,
    // then (with the view right) the list is reloaded.
    QCoro::Task<void> refreshOnScreenEnter();
    bool permissionsLoaded() const { return m_permissionsLoaded; }
    bool isRefreshing() const { return m_refreshing; }

    // The four known cycles, then the others the back end lists.
    const QStringList &cycles() const { return m_cycles; }
    QCoro::Task<void> loadCycles();

    QString selectedCycle() const;
    QString searchText() const { return query().search; }
    void filterByCycle(const QString &cycle);
    void resetFilters();
    // A search and a cycle filter count one each.
    int activeFiltersCount() const;

    bool isTableView() const { return m_tableView; }
    bool showFilters() const { return m_showFilters; }
    void toggleViewMode();
    void toggleFilters();

    // The header's figures over the page shown.
    struct Stats
    {
        qint64 total = 0;
        int withCycle = 0;
        int withoutCycle = 0;
        int cycles = 0;
    };
    Stats stats() const;

    // After a question, takes the class off the list at once, then deletes
    // it; a refusal puts
    // it back (the list is read again) and is shown in red. True when it
    // was deleted or its deletion waits to be sent.
    QCoro::Task<bool> deleteClasse(Classe classe);

    // The class form.
    ClasseForm *form() const { return m_form; }
    // False (and the no-permission message) without the right.
    bool addClasse();
    bool editClasse(const Classe &classe);
    // Checks, then creates or saves; true when the dialog may close.
    QCoro::Task<bool> submitForm();

    // The spreadsheet import: a file is picked, then sent.
    QCoro::Task<void> importClassesFromExcel();
    bool isImporting() const { return m_importing; }
    // The template (columns "nom" and "cycle") saved as "modele_classes.xlsx".
    QCoro::Task<void> downloadClassesImportTemplate();
    bool isDownloadingTemplate() const { return m_downloadingTemplate; }
    // The template's bytes.
    static QByteArray importTemplate();

    // The line of an id that is a non-zero integer; none otherwise.
    static std::optional<qint64> classeIdOf(const Classe &classe);

Q_SIGNALS:
    void permissionsLoadedChanged();
    void cyclesChanged();
    void viewChanged();
    void refreshingChanged();
    void importChanged();

private:
    void setRefreshing(bool refreshing);
    void setImporting(bool importing);
    void setDownloadingTemplate(bool downloading);

    ClasseApiService &m_service;
    ClasseForm *m_form = nullptr;
    QStringList m_cycles;
    bool m_entered = false;
    bool m_permissionsLoaded = false;
    bool m_refreshing = false;
    bool m_tableView = false;
    bool m_showFilters = false;
    bool m_importing = false;
    bool m_downloadingTemplate = false;
};

} // namespace app
