#pragma once

#include "app/data/models/classe.h"
#include "app/data/models/section.h"
#include "app/shell/kit/list_controller.h"
#include "app/shell/kit/request_generation.h"

#include <QCoroTask>

namespace app {

class ClasseApiService;
class SectionApiService;
class SectionForm;

// The "/sections" screen's controller: the kit's list of the
// establishment's sections (back end first, the local page otherwise; an
// older answer never replaces a newer one), searched 500 ms after the last
// keystroke, filtered by cycle and sorted; the section form with its
// presets, generated codes and the classes of its cycle; creation, edit and
// deletion. Rights: the "section" resource.
class SectionListController : public ListController<Section>
{
    Q_OBJECT
public:
    static inline const QString kPermissionResource = QStringLiteral("section");
    static inline const QString kCycleFilter = QStringLiteral("cycle");
    static constexpr int kSearchDelayMs = 500;
    static constexpr int kPageSize = 30;
    static constexpr int kFormClassesPageSize = 200;

    SectionListController(SectionApiService &sections, ClasseApiService &classes, QObject *parent = nullptr);
    ~SectionListController() override;

    // Screen entry and return: the rights are read again from the back end,
    // then (with the view right) the list is reloaded.
    QCoro::Task<void> refreshOnScreenEnter();
    bool permissionsLoaded() const { return m_permissionsLoaded; }

    // The cycles a section may take.
    static const QStringList &cycles();
    QString filterCycle() const;
    void setFilterCycle(const QString &cycle);
    bool hasActiveFilters() const;
    void clearAllFilters();

    // "name_az", "name_za" or "recent".
    QString currentSortOption() const;
    void setSortOption(const QString &option);

    bool isGridView() const { return m_gridView; }
    void toggleViewMode();

    // The form.
    SectionForm *form() const { return m_form; }
    // False (and the no-permission message) without the right.
    bool showForm();
    bool editSection(const Section &section);
    void setFormCycle(const QString &cycle);
    // The classes of the form's cycle (the first 200, by name, each id
    // once); an older answer never replaces a newer one.
    QCoro::Task<void> loadFormClasses();
    const QList<Classe> &formClasses() const { return m_formClasses; }
    bool isLoadingFormClasses() const { return m_loadingFormClasses; }
    // Checks, then creates or saves; true when the dialog may close.
    QCoro::Task<bool> submitForm();
    QCoro::Task<bool> deleteSection(Section section);

Q_SIGNALS:
    void permissionsLoadedChanged();
    void viewChanged();
    void formClassesChanged();

private:
    SectionApiService &m_sections;
    ClasseApiService &m_classes;
    SectionForm *m_form = nullptr;
    RequestGeneration m_formClassesGeneration;
    QList<Classe> m_formClasses;
    bool m_loadingFormClasses = false;
    bool m_permissionsLoaded = false;
    bool m_entered = false;
    bool m_gridView = false;
};

} // namespace app
