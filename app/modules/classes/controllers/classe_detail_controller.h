#pragma once

#include "app/data/models/classe.h"
#include "app/data/models/matiere_classe.h"
#include "app/data/models/section.h"
#include "app/data/section_resolution.h"
#include "app/shell/kit/controller_base.h"
#include "app/shell/kit/request_generation.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <optional>

namespace app {

class ClasseApiService;
class SectionApiService;

// The "/classe-detail" screen's controller, one per visit (so the subject
// list starts empty): the class's subjects grouped by session (the section
// that applies to the class decides the sessions), their coefficients,
// order, exclusion from the averages and competences, the removal of a
// subject and of the class, and the add-subjects dialog (the subjects that
// may still be linked for a session and option). Rights: the "classe"
// resource as the session knows it; every change needs "modifier_classe".
class ClasseDetailController : public ControllerBase
{
    Q_OBJECT
public:
    static inline const QString kPermissionResource = QStringLiteral("classe");

    ClasseDetailController(ClasseApiService &classes, SectionApiService &sections, Classe classe,
                           QObject *parent = nullptr);
    ~ClasseDetailController() override;

    const Classe &classe() const { return m_classe; }
    // The class's id when it is a positive integer (a class the back end
    // knows), else 0: nothing is loaded or offered for it.
    qint64 classeId() const { return m_classeId; }
    static qint64 positiveId(const std::optional<QString> &id);

    // ---- The subjects ----

    // The sections first (they decide the session order), then the
    // subjects; an older answer never replaces a newer one.
    QCoro::Task<void> loadMatieres();
    const QList<MatiereClasse> &matieres() const { return m_matieres; }
    // A load runs while no subject is shown.
    bool isLoadingMatieres() const { return m_loading > 0 && m_matieres.isEmpty(); }
    const QList<Section> &sections() const { return m_sections; }
    // "annee", then the class's session codes.
    QStringList sessions() const;
    QList<MatieresOfSession> groupedMatieres() const;
    // The groups keeping the subjects whose name or code holds `query`
    // (trimmed, any case, accents as typed); empty groups go.
    static QList<MatieresOfSession> filterGroups(const QList<MatieresOfSession> &groups, const QString &query);

    struct Figures
    {
        int subjects = 0;
        int sessions = 0;
        int excluded = 0;
    };
    Figures figures() const;

    static QString sessionLabel(const QString &session);
    static QString optionLabel(const QString &option);
    // "science_sociale", "science_experimentale", "science_mathematique".
    static const QStringList &lyceeOptions();
    bool isLyceeClass() const;
    // A lycée class of the 11th or 12th year or the final year: three
    // coefficients per subject (SS, SE, SM).
    bool isSpecialCoefClass() const { return isSpecialCoefClass(m_classe); }
    static bool isSpecialCoefClass(const Classe &classe);

    // ---- Editing one subject ----

    struct CoefficientDraft
    {
        QString coefficient;
        QString ss;
        QString se;
        QString sm;
        QString session;
        QString option;
    };
    void startEditingCoefficient(const QString &rowId);
    void cancelEditingCoefficient();
    const std::optional<QString> &editingId() const { return m_editingId; }
    CoefficientDraft &draft() { return m_draft; }
    const CoefficientDraft &draft() const { return m_draft; }
    // A coefficient that is not a whole number is not sent (the stored one
    // stays).
    QCoro::Task<bool> saveCoefficient();

    QCoro::Task<bool> updateExclureMoyenne(qint64 rowId, bool exclure);
    // A whole number of 0 or more, else nothing is sent (orange message).
    QCoro::Task<bool> updateOrdre(qint64 rowId, QString text);
    // Trimmed; a blank one is ignored, one already there (any case) refused.
    QCoro::Task<bool> appendCompetence(qint64 rowId, QString text);
    // After a question; every entry equal to `label` goes.
    QCoro::Task<bool> removeCompetence(qint64 rowId, QString label);
    QCoro::Task<bool> saveCompetences(qint64 rowId, QStringList competences);
    bool isSavingCompetences() const { return m_savingCompetences > 0; }
    bool isSavingOrdre(qint64 rowId) const { return m_savingOrdre.contains(rowId); }
    // After a question.
    QCoro::Task<bool> removeMatiere(qint64 rowId);
    // After a question; true when the class went (the screen then closes).
    QCoro::Task<bool> deleteClasse();

    // ---- The add-subjects dialog ----

    enum class AvailableState { NeedSession, Loading, Failed, List, AllLinked };
    // A fresh dialog: no session, option or tick.
    void openAddMatieres();
    // Each choice loads the subjects that may be linked for it.
    void chooseSession(const QString &session);
    void chooseOption(const QString &option);
    const QString &chosenSession() const { return m_chosenSession; }
    const QString &chosenOption() const { return m_chosenOption; }
    AvailableState availableState() const;
    QString availableError() const { return m_availableError; }
    // The subjects came from this device (no connection).
    bool availableOffline() const { return m_availableOffline; }
    const QList<MatiereRef> &available() const { return m_available; }
    QCoro::Task<void> loadAvailableMatieres();
    void setTicked(qint64 matiereId, bool ticked);
    bool isTicked(qint64 matiereId) const { return m_ticked.contains(matiereId); }
    const QList<qint64> &tickedIds() const { return m_ticked; }
    bool isAddingMatieres() const { return m_adding; }
    bool canAddTicked() const;
    // True when the subjects were added (or kept for the next sending).
    QCoro::Task<bool> addTickedMatieres();

Q_SIGNALS:
    void matieresChanged();
    void editChanged();
    void savingChanged();
    void addStateChanged();

private:
    const MatiereClasse *matiereById(qint64 rowId) const;
    void replaceMatiere(qint64 rowId, const MatiereClasse &record);
    QCoro::Task<bool> persistCompetences(qint64 rowId, QStringList competences);
    bool requireEdit();
    void notifyText(const QString &message, const char *titleKey, WriteOutcome::Tone tone);

    ClasseApiService &m_classes;
    SectionApiService &m_sectionsService;
    Classe m_classe;
    qint64 m_classeId = 0;
    QList<MatiereClasse> m_matieres;
    QList<Section> m_sections;
    RequestGeneration m_matieresGeneration;
    int m_loading = 0;

    std::optional<QString> m_editingId;
    CoefficientDraft m_draft;
    int m_savingCompetences = 0;
    QList<qint64> m_savingOrdre;

    QString m_chosenSession;
    QString m_chosenOption;
    RequestGeneration m_availableGeneration;
    bool m_availableLoading = false;
    bool m_availableLoaded = false;
    bool m_availableOffline = false;
    QString m_availableError;
    QList<MatiereRef> m_available;
    QList<qint64> m_ticked;
    bool m_adding = false;
};

} // namespace app
