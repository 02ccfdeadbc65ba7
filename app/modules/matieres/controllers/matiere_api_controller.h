#pragma once

#include "app/data/models/matiere.h"
#include "app/shell/kit/list_controller.h"

#include <QCoroTask>

namespace app {

class MatiereApiService;
class MatiereForm;

// The "/matieres" screen's controller: the kit's list of the
// establishment's subjects, 30 a page (back end first, the local page of the
// same query otherwise; an older answer never replaces a newer one),
// searched 500 ms after the last keystroke, sorted by name either way or by
// the most recent; the list or grid layout; the subject form, the deletion
// after a question. Rights: the "matiere" resource, read again each time
// the screen is shown.
class MatiereApiController : public ListController<Matiere>
{
    Q_OBJECT
public:
    static inline const QString kPermissionResource = QStringLiteral("matiere");
    static constexpr int kSearchDelayMs = 500;
    static constexpr int kPageSize = 30;

    explicit MatiereApiController(MatiereApiService &service, QObject *parent = nullptr);
    ~MatiereApiController() override;

    MatiereApiService &service() const { return m_service; }

    // Screen entry and return: the rights are read again from the back end
    // (`permissionsLoaded` false meanwhile); with the view right, the
    // subjects waiting here are sent, then the list is loaded (the first
    // time) or read again.
    QCoro::Task<void> refreshOnScreenEnter();
    // The refresh button: the same.
    QCoro::Task<void> refreshData() { return refreshOnScreenEnter(); }

    // "nom" (the default) or "created_at".
    QString sortField() const;
    bool sortDescending() const { return query().descending; }
    bool sortsByName() const { return sortField() == QLatin1String("nom"); }
    bool sortsByRecent() const { return sortField() == QLatin1String("created_at") && sortDescending(); }
    // By name already: the direction turns; otherwise by name, A to Z.
    void setSortByName();
    // The most recent first.
    void setSortByRecent();
    void clearSearch();
    // Nothing past the last page or before the first.
    void goToNextPage();
    void goToPreviousPage();

    bool isGridView() const { return m_gridView; }
    void toggleViewMode();

    // The form.
    MatiereForm *form() const { return m_form; }
    // False (and the no-permission notice) without the right.
    bool showForm();
    bool editMatiere(const Matiere &matiere);
    void clearForm();
    // Checks, then creates or saves; true when the dialog may close.
    QCoro::Task<bool> submitForm();
    // After a question; true when the subject was deleted or its deletion
    // waits to be sent.
    QCoro::Task<bool> deleteMatiere(Matiere matiere);

    // The badge of a subject: the first letter of its trimmed name, upper
    // case; "?" for a blank name.
    static QString initialOf(const QString &nom);
    // "Coef. <n> · Ajoutée le dd/MM/yyyy", without the coefficient when the
    // subject has none.
    static QString metaLineOf(const Matiere &matiere);

Q_SIGNALS:
    void viewChanged();
    void sortChanged();

private:
    MatiereApiService &m_service;
    MatiereForm *m_form = nullptr;
    bool m_entered = false;
    bool m_gridView = false;
};

} // namespace app
