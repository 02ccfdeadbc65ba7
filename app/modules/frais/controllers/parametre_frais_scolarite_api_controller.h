#pragma once

#include "app/data/models/annee.h"
#include "app/data/models/classe.h"
#include "app/data/models/parametre_frais_scolarite.h"
#include "app/shell/kit/list_controller.h"
#include "app/utils/money.h"

#include <QList>

#include <optional>

namespace app {

class ParametreFraisScolariteApiService;
class TuitionForm;

// The tuition tab's controller: the settings of the chosen school year, 30
// a page, searched and filtered by class, the years and classes offered,
// and the form that creates or edits one setting. Writes need the fee
// rights ("frais_scolarite") and tell their outcome in its tone.
class ParametreFraisScolariteApiController : public ListController<ParametreFraisScolarite>
{
    Q_OBJECT
public:
    static inline const QString kPermissionResource = QStringLiteral("frais_scolarite");
    static inline const QString kAnneeFilter = QStringLiteral("annee_id");
    static inline const QString kClasseFilter = QStringLiteral("classe_id");

    explicit ParametreFraisScolariteApiController(ParametreFraisScolariteApiService &service, QObject *parent = nullptr);
    ~ParametreFraisScolariteApiController() override;

    // Reads the years and classes, picks the current year, then loads.
    void open();

    const QList<Annee> &annees() const { return m_annees; }
    const QList<Classe> &classes() const { return m_classes; }
    std::optional<qint64> selectedAnneeId() const;
    void selectAnnee(std::optional<qint64> anneeId);
    void selectClasse(std::optional<qint64> classeId);
    // Fields the chosen year asks for (three without a year).
    int yearTranches() const;

    TuitionForm &form() const { return *m_form; }
    // An empty creation form.
    void startCreate();
    // The listed setting in the form; false when it is not listed.
    bool startEdit(qint64 id);
    // Saves the form: created or updated; false when nothing was sent.
    bool save();
    // Asks first, then deletes.
    void remove(qint64 id);

    // The figures of the loaded settings: how many and their sum.
    int loadedCount() const { return int(items().size()); }
    Money loadedTotal() const;

Q_SIGNALS:
    void choicesChanged();
    void saved(const app::WriteOutcome &outcome);
    void formProblem(const QString &message);

private:
    QCoro::Task<void> loadChoices();

    ParametreFraisScolariteApiService &m_service;
    TuitionForm *m_form = nullptr;
    QList<Annee> m_annees;
    QList<Classe> m_classes;
    bool m_saving = false;
};

} // namespace app
