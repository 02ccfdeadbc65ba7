#pragma once

#include "app/data/models/classe.h"
#include "app/data/models/cour.h"
#include "app/data/models/cour_form_data.h"
#include "app/shell/kit/controller_base.h"
#include "app/shell/kit/request_generation.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace app {

class ClasseApiService;
class CourApiService;

// The weekly timetable of one class or one teacher: the classes to choose
// from, the selection's courses, the course shown in each cell of the week
// grid, and the course form (its lists, its teacher list filtered by the
// teachers' classes, its checks and the save). A saved or deleted course
// shows at once, without a reload; an older load never replaces a newer
// one. Rights: the "emploi_du_temps" resource; a teacher sees their own
// timetable without it, read-only.
//
// One controller per "/emploi-du-temps" visit, or one under a registry tag
// per timetable dialog of a teacher.
class EmploiDuTempsController : public ControllerBase
{
    Q_OBJECT
public:
    static inline const QString kPermissionResource = QStringLiteral("emploi_du_temps");
    static inline const QString kRoute = QStringLiteral("/emploi-du-temps");
    // The course form, opened through the UI port; its argument is the
    // controller (a QObject pointer).
    static constexpr const char *kFormDialog = "emploi_du_temps/cour_form";
    static constexpr int kClassesPageSize = 200;

    // The grid's rows: "07:00" … "18:00", hourly.
    static const QStringList &hours();
    // "Lundi" … "Dimanche".
    static const QStringList &jours();

    EmploiDuTempsController(CourApiService &cours, ClasseApiService &classes, QObject *parent = nullptr);
    ~EmploiDuTempsController() override;

    // The start: the rights, the classes and the form's lists (not
    // awaited), then the teacher the route names ("utilisateur_id", "nom").
    void start(const QVariant &routeArguments = {});
    // The arguments the screen reads once it is shown: "classeId" (a
    // number, truncated), else "enseignantId" with "enseignantNom". True
    // when one was selected.
    bool applyScreenArguments(const QVariant &arguments);

    // A teacher opening their own timetable ("utilisateur_id" is the
    // signed-in teacher).
    static bool isOwnTeacherTimetable(const QVariant &routeArguments);
    // "utilisateur_id": a whole number above 0, or a text holding one.
    static std::optional<qint64> positiveIdArgument(const QVariant &value);
    // "classeId", "enseignantId": a whole number, or another number
    // truncated; anything else counts as absent.
    static std::optional<qint64> numberArgument(const QVariant &value);

    // ---- State ----
    bool isLoading() const { return m_loadingCours || m_deleting > 0; }
    bool isLoadingFormData() const { return m_loadingFormData; }
    bool isSaving() const { return m_saving; }
    bool permissionsReady() const { return m_permissionsReady; }
    const QString &errorMessage() const { return m_errorMessage; }
    const QList<Classe> &classes() const { return m_classes; }
    const QList<Classe> &filteredClasses() const { return m_filteredClasses; }
    const QList<Cour> &cours() const { return m_cours; }
    const std::optional<CourFormData> &formData() const { return m_formData; }
    std::optional<qint64> selectedClasseId() const { return m_selectedClasseId; }
    std::optional<qint64> selectedEnseignantId() const { return m_selectedEnseignantId; }
    const QString &selectedEnseignantNom() const { return m_selectedEnseignantNom; }
    // A class can be chosen (the timetable right; a teacher on their own
    // timetable without it stays there).
    bool canChooseClasse() const;

    // ---- Loading and selection ----
    QCoro::Task<void> loadClasses();
    // Defaults: the selected class, else the selected teacher; neither:
    // nothing happens.
    QCoro::Task<void> loadCours(std::optional<qint64> classeId = std::nullopt,
                                std::optional<qint64> utilisateurId = std::nullopt);
    QCoro::Task<void> loadFormData();
    void selectClasse(std::optional<qint64> classeId);
    void selectEnseignant(qint64 enseignantId, std::optional<QString> nom = std::nullopt);
    void refreshData();
    QCoro::Task<void> refreshOnScreenEnter();

    // The course that starts in that day's hour (`hour` as "08:00"): the
    // first in list order whose day is exactly `jour` and whose start hour
    // is the hour's.
    std::optional<Cour> getCoursAt(const QString &jour, const QString &hour) const;
    // The hour before the first ":", none for a text under two characters
    // or one that is no number there.
    static std::optional<int> hourFromTime(const QString &time);

    // ---- The course form ----
    struct FormValues
    {
        qint64 classeId = 0;
        qint64 groupeId = 0;
        qint64 matiereId = 0;
        qint64 enseignantId = 0;
        QString jour;
        QString heureDebut;
        QString heureFin;
    };
    // The values of the last form opened; a dialog edits them.
    const FormValues &form() const { return m_form; }
    const std::optional<Cour> &editingCour() const { return m_editingCour; }
    // The class is locked when the form opened with one.
    bool formClasseLocked() const { return m_formClasseLocked; }

    // After the form's lists are loaded again: the add form (day "Lundi",
    // "07:00" to the next hour, the selected class or teacher, the first
    // group) or the edit form. Needs the create or edit right.
    QCoro::Task<void> showAddForm(std::optional<QString> jour = std::nullopt,
                                  std::optional<QString> heureDebut = std::nullopt,
                                  std::optional<QString> heureFin = std::nullopt);
    QCoro::Task<void> showEditForm(Cour cour);
    // Asks, then deletes (the delete right).
    QCoro::Task<void> confirmDelete(Cour cour);

    void setFormClasseId(qint64 id);
    void setFormGroupeId(qint64 id);
    void setFormMatiereId(qint64 id);
    void setFormEnseignantId(qint64 id);
    void setFormJour(const QString &jour);
    void setFormHeureDebut(const QString &time);
    void setFormHeureFin(const QString &time);

    // The class items of the form: the form data's, with "Classe #<id>"
    // first when the chosen class is missing from them.
    QList<QVariantMap> formClasseItems() const;
    // The days offered: the form data's, else "Lundi" … "Dimanche".
    QStringList formJours() const;
    // The teachers to offer for a class (see the rules in the source).
    QList<QVariantMap> enseignantsForClasse(qint64 classeId) const;
    static bool enseignantAffecteAClasse(const QVariantMap &enseignant, qint64 classeId);
    // An item's "id" as a whole number, none when it is not one.
    static std::optional<qint64> mapId(const QVariantMap &item);
    static QString enseignantLabel(const QVariantMap &enseignant);
    // The chosen teacher goes when the chosen class does not offer them.
    void clearEnseignantIfNotInClasse();

    // Empty text or fewer than two parts: 08:00; else each part read
    // (8 and 0 when not numbers), held within 0–23 and 0–59.
    static QTime parseTime(const QString &text);
    static QString formatTime(int hour, int minute);

    // Checks, then creates or saves. True when the dialog may close.
    QCoro::Task<bool> submitForm();
    // Shows the saved course at once: replaces its entry, or the edited
    // one, or adds it, when it belongs to the timetable shown; an edit
    // that takes it elsewhere drops its old entry.
    void applyCourToLocalList(const std::optional<Cour> &saved, bool edit);
    // Whether a course belongs to the timetable shown.
    bool belongsToSelection(const Cour &cour) const;

Q_SIGNALS:
    void classesChanged();
    void coursChanged();
    void selectionChanged();
    void loadingChanged();
    void errorChanged();
    void formDataChanged();
    void formChanged();
    void savingChanged();
    void permissionsReadyChanged();
    // The form saved: its dialog closes.
    void formSaved();

private:
    QCoro::Task<bool> ensureFormData();
    QCoro::Task<void> deleteCour(Cour cour);
    void openForm();
    void setErrorMessage(const QString &message);
    void setLoadingCours(bool loading);
    void readTimetablePermissions();
    bool allowed(bool right);
    void notifyError(const QString &message);

    CourApiService &m_coursService;
    ClasseApiService &m_classesService;

    bool m_loadingCours = false;
    int m_deleting = 0;
    bool m_loadingFormData = false;
    bool m_saving = false;
    bool m_permissionsReady = false;
    bool m_ownTimetable = false;
    QVariant m_routeArguments;
    QString m_errorMessage;
    QList<Classe> m_classes;
    QList<Classe> m_filteredClasses;
    QList<Cour> m_cours;
    std::optional<CourFormData> m_formData;
    std::optional<qint64> m_selectedClasseId;
    std::optional<qint64> m_selectedEnseignantId;
    QString m_selectedEnseignantNom;
    FormValues m_form;
    std::optional<Cour> m_editingCour;
    bool m_formClasseLocked = false;
    RequestGeneration m_coursGeneration;
    RequestGeneration m_classesGeneration;
    RequestGeneration m_formDataGeneration;
};

} // namespace app
