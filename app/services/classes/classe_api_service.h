#pragma once

#include "app/data/models/classe.h"
#include "app/data/models/matiere_classe.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/sync/table_sync_config.h"
#include "app/utils/page.h"
#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace app {

class AppDatabase;
class ClasseDao;
class MatiereClasseDao;
class MatiereDao;

// The classes of the establishment ("/classes") and the subjects of each
// class by session ("/classes/{id}/matieres"). Reads go to the back end and,
// when it cannot answer, to the local tables with the same query. Writes are
// local-first: the row is stored pending (an offline creation under a
// temporary id), then sent through the table's synchronisation step, whose
// route comes from `syncConfig()` / `subjectsSyncConfig()`: every write on
// these routes is sent from there, by a screen's write or by a run.
//
// Every write works in the session's establishment (never a default one) and
// is refused without one. A refusal of the back end is shown, never reported
// as kept locally; only an answer that never came, a time-out, 408, 429 and
// 5xx keep a write pending (WriteOutcome).
class ClasseApiService : public RestServiceBase
{
    Q_OBJECT
public:
    // Not to be read while statics are being made (feature declarations
    // spell the names out).
    static inline const QString kResource = QStringLiteral("/classes");
    static inline const QString kTable = QStringLiteral("classes");
    static inline const QString kSubjectsTable = QStringLiteral("matiere_classe");
    // The right that adding subjects, coefficients, order, exclusion and
    // competences need (the screens read the same key for their flags).
    static inline const QString kEditPermission = QStringLiteral("modifier_classe");
    static inline const QString kDeletePermission = QStringLiteral("supprimer_classe");
    // The permission resource of the classes screens ("afficher_classe", ...).
    static inline const QString kPermissionResource = QStringLiteral("classe");

    explicit ClasseApiService(RestContext context = RestContext::fromRegistry(), AppDatabase *database = nullptr,
                              QObject *parent = nullptr);
    ~ClasseApiService() override;

    // Later calls do nothing.
    QCoro::Task<ClasseApiService *> onInit();
    // The registered service, made and registered (permanent) when missing.
    static ClasseApiService &ensureRegistered();

    const ClasseDao &dao() const { return *m_classes; }
    const MatiereClasseDao &subjectsDao() const { return *m_subjects; }
    AppDatabase &database() const { return m_database; }

    // ---- Classes ----

    // What a list of classes asks for; the same query goes to the back end
    // and to the local table.
    struct ListQuery
    {
        int page = 1;
        int pageSize = 30;
        QString search; // inside the name or the cycle
        QString cycle;  // exact; empty: every cycle
        // "nom", "cycle", "created_at" or "updated_at"; another: "nom".
        QString sortField = QStringLiteral("nom");
        bool descending = false;
    };
    // A page of the establishment's classes from the back end, each stored
    // under the conflict rule as it comes (a class marked deleted is neither
    // stored nor listed).
    QCoro::Task<RestResult<Page<Classe>>> page(ListQuery query);
    // The same page from the local table; empty without an establishment.
    QCoro::Task<Page<Classe>> localPage(ListQuery query);
    // The cycles the back end knows ("/classes/cycles"); no local fallback.
    QCoro::Task<RestResult<QStringList>> cycles();
    // The four cycles a class may take when the back end cannot list them.
    static const QStringList &knownCycles();
    // A class as the back end sends it; none for a map marked deleted.
    static std::optional<Classe> parseClasseFromApi(const QJsonObject &json);

    // Saved: the record under the back end's id. Kept locally: the record
    // under its temporary (negative) id. Refused: the row stays, marked
    // 'error', not resent until edited.
    QCoro::Task<WriteResult<Classe>> createClasse(QString nom, std::optional<QString> cycle);
    // A class without a local row is written in the current establishment.
    QCoro::Task<WriteResult<Classe>> updateClasse(qint64 id, QString nom, std::optional<QString> cycle);
    // Soft delete, then the deletion is sent; a class that never reached the
    // back end is removed here only. Refused: the class is back as it was.
    QCoro::Task<WriteOutcome> deleteClasse(qint64 id);
    // Every page of the back end's classes stored under the conflict rule;
    // then the local classes it no longer lists (and that wait for nothing)
    // are marked deleted. A failed page, or an empty listing the back end
    // does not confirm, marks nothing. False when nothing was reconciled.
    QCoro::Task<bool> reconcileLocalClassesWithServer();

    // What a spreadsheet import came to: the outcome (a refusal carries the
    // back end's message), the counts and the lines the back end reported.
    struct ImportResult
    {
        WriteOutcome outcome;
        int created = 0;
        int skipped = 0;
        QStringList errors;
    };
    // Sends a spreadsheet of classes ("/classes/import-excel", multipart
    // "fichier" and "instance_id", answer awaited up to 120 s); the classes
    // the back end answers are stored here as synced. Needs the back end:
    // offline nothing is sent or kept.
    QCoro::Task<ImportResult> importClassesExcel(QString path, QString fileName);

    // ---- Subjects of a class ----

    // The values of a subject row an edit changes; absent ones stay.
    struct MatiereClasseEdit
    {
        std::optional<qint64> coefficient;
        std::optional<qint64> coefficientSs;
        std::optional<qint64> coefficientSe;
        std::optional<qint64> coefficientSm;
        std::optional<QString> session; // written in its canonical form
        std::optional<QString> optionLycee;
        std::optional<qint64> ordre;
        std::optional<bool> exclureMoyenne;
    };
    // A class's subjects: the back end's list is stored first, under the
    // conflict rule, then the class's live local rows are read, so a change
    // not sent yet shows; when the back end cannot answer, the local rows
    // (offline). A refusal is a failure, never replaced by local rows.
    struct MatieresRead
    {
        QList<MatiereClasse> items; // by ordre, then id (groupMatieresBySession orders them for display)
        bool offline = false;
        std::optional<WriteOutcome> failure;
        bool ok() const { return !failure; }
    };
    QCoro::Task<MatieresRead> matieres(qint64 classeId);
    // The class's live local rows (ordre, then id).
    QCoro::Task<QList<MatiereClasse>> localMatieres(qint64 classeId);

    // The subjects that may be linked ("/classes/available-matieres").
    // Offline: the establishment's local subjects. A load that fails is
    // reported as failed, not as an empty list.
    struct AvailableMatieres
    {
        QList<MatiereRef> items; // id, nom, code, description
        bool offline = false;
        std::optional<WriteOutcome> failure;
        bool ok() const { return !failure; }
    };
    QCoro::Task<AvailableMatieres> availableMatieres();

    // One row per subject for the session (canonical form) and option, each
    // coefficient 1 and counted in the average; a subject already linked to
    // the class for that session and option is left as it is. Needs
    // "modifier_classe". The outcome is the worst of the rows' (refused,
    // else kept, else saved); `record` lists the rows as stored after it.
    QCoro::Task<WriteResult<QList<MatiereClasse>>> addMatieres(qint64 classeId, QList<qint64> matiereIds,
                                                               QString session,
                                                               std::optional<QString> optionLycee = std::nullopt);
    // Coefficients, session, option, order or exclusion of one row. A
    // removed row that is edited comes back; a session and option another
    // row of the same subject holds are refused. Needs "modifier_classe".
    QCoro::Task<WriteResult<MatiereClasse>> updateCoefficient(qint64 classeId, qint64 rowId, MatiereClasseEdit edit);
    // The two single edits the class screen makes.
    QCoro::Task<WriteResult<MatiereClasse>> updateOrdre(qint64 classeId, qint64 rowId, qint64 ordre);
    QCoro::Task<WriteResult<MatiereClasse>> updateExclureMoyenne(qint64 classeId, qint64 rowId, bool exclure);
    // The row's competences: trimmed, blank ones dropped, none for an empty
    // list. `callerCopy` stands in for a row missing here (stored as
    // synced first). Needs "modifier_classe". Refused: the row is back as
    // it was before.
    QCoro::Task<WriteResult<MatiereClasse>> updateMatiereCompetences(qint64 classeId, qint64 rowId,
                                                                     QStringList competences,
                                                                     std::optional<MatiereClasse> callerCopy = {});
    // The row leaves the class (a row never sent is removed here only).
    // Needs "modifier_classe". Refused: the row is back as it was before.
    QCoro::Task<WriteOutcome> removeMatiere(qint64 classeId, qint64 rowId);

    // ---- Synchronisation entry points ----

    // The classes: pulled first (pages stored in one unit of work), then
    // reconciled, then pushed; a creation is recognised again by its
    // client_uuid; a server id replaces the temporary one in every column
    // the schema lists as naming a class.
    TableSyncConfig syncConfig() const;
    // The subjects of every class of the establishment: pulled class by
    // class, then pushed. A creation is the POST of one subject for its
    // session and option, recognised again by (subject, session, option) in
    // its class's list; it is followed by the whole row (coefficients,
    // order, exclusion, session, option) and its competences under the
    // server's id, as every update is.
    TableSyncConfig subjectsSyncConfig() const;

Q_SIGNALS:
    // A write changed the subjects of a class.
    void matieresChanged(qint64 classeId);

private:
    std::optional<qint64> establishment() const;
    bool mayEditClasses() const;
    bool mayDeleteClasses() const;
    QCoro::Task<WriteResult<MatiereClasse>> writeSubjectRow(qint64 classeId, qint64 rowId, MatiereClasseEdit edit);
    QCoro::Task<WriteResult<MatiereClasse>> pushSubjectRow(qint64 rowId, std::optional<QVariantMap> before);
    QCoro::Task<std::optional<PushPlan>> planSubjectPush(QVariantMap row, PushKind kind) const;
    QCoro::Task<QStringList> subjectListsToPull(std::optional<qint64> instanceId) const;
    WriteOutcome noPermission() const;

    std::unique_ptr<ClasseDao> m_classes;
    std::unique_ptr<MatiereClasseDao> m_subjects;
    std::unique_ptr<MatiereDao> m_matieres;
    AppDatabase &m_database;
    bool m_initialized = false;
};

} // namespace app
