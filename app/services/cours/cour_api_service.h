#pragma once

#include "app/data/models/cour.h"
#include "app/data/models/cour_form_data.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/sync/table_sync_config.h"
#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace app {

class AppDatabase;
class ClasseDao;
class CourDao;
class GroupeDao;
class MatiereDao;
class UserDao;
class UtilisateurClasseDao;

// The courses of the weekly timetable ("/cours"): one subject taught by one
// teacher to one class and group, on a weekday between two times. Reads go
// to the back end and fall back on the local table; the local rows that
// wait to be sent (or were refused) always show over the back end's copy.
// Writes are local-first: the row is stored pending (an offline creation
// under a temporary id), then sent through the courses' synchronisation
// step, built on `syncConfig()`, so every write on "/cours" goes out from
// one place. A refusal of the back end (4xx but 401, 408, 429) is kept on
// the row as an error and never reported as kept locally.
class CourApiService : public RestServiceBase
{
    Q_OBJECT
public:
    static inline const QString kResource = QStringLiteral("/cours");
    static inline const QString kFormDataResource = QStringLiteral("/cours/form-data");
    static inline const QString kTable = QStringLiteral("cours");
    static inline const QString kStep = QStringLiteral("syncCours");
    static inline const QString kNoEstablishment =
        QStringLiteral("Instance école inconnue — reconnectez-vous puis réessayez");

    // "Lundi" … "Dimanche": the days a course may take.
    static const QStringList &jours();

    explicit CourApiService(RestContext context = RestContext::fromRegistry(), AppDatabase *database = nullptr,
                            QObject *parent = nullptr);
    ~CourApiService() override;

    // Later calls do nothing.
    QCoro::Task<CourApiService *> onInit();
    // The registered service, made and registered (permanent) when missing.
    static CourApiService &ensureRegistered();

    const CourDao &dao() const { return *m_dao; }
    AppDatabase &database() const { return m_database; }

    // ---- Reads ----

    struct CoursQuery
    {
        std::optional<qint64> classeId;
        std::optional<qint64> utilisateurId; // a teacher
        QString jour;                        // empty: every day
    };
    struct CoursRead
    {
        bool success = false;
        QString message;
        QList<Cour> items;
        // Read from the local table (offline, or the back end failed).
        bool fromLocal = false;
    };
    // Online: the back end's courses, each stored under the conflict rule;
    // the answer lists them as stored here, with the local courses that
    // wait to be sent added. Offline or when the back end fails: the local
    // courses of the establishment (by day name, then start time, as text).
    // A failure with no local course is a failure.
    QCoro::Task<CoursRead> getCours(CoursQuery query = {});

    // ---- Writes ----

    // What the course form gives. On an update an absent id keeps the
    // stored one.
    struct CourDraft
    {
        std::optional<qint64> classeId;
        std::optional<qint64> groupeId;
        std::optional<qint64> matiereId;
        std::optional<qint64> utilisateurId;
        QString jour;
        QString heureDebut;
        QString heureFin;
    };
    // Saved: the record under the back end's id. Kept locally: under its
    // temporary id, sent by the next run. Refused: the row stays, marked
    // 'error', not resent until edited. The relation names come from the
    // local class, group, subject and user tables.
    QCoro::Task<WriteResult<Cour>> store(CourDraft draft);
    // A course missing here is refused ("Cours non trouvé localement"); a
    // deleted one is live again.
    QCoro::Task<WriteResult<Cour>> update(qint64 id, CourDraft draft);
    // Soft delete, then the deletion is sent; a course that never reached
    // the back end is removed here only. Refused: the course is back as it
    // was. Gone on the back end already (404): deleted here too.
    QCoro::Task<WriteOutcome> destroy(qint64 id);

    // ---- The course form's lists ----

    struct FormDataRead
    {
        bool success = false;
        QString message;
        std::optional<CourFormData> data;
        bool fromLocal = false;
    };
    // "/cours/form-data" when the back end answers; otherwise built here
    // from the class, group and user services and the local subjects.
    QCoro::Task<FormDataRead> getFormData();
    // The same lists built here only.
    QCoro::Task<FormDataRead> getFormDataFromLocal();
    // Each teacher map gets "classe_ids": the classes assigned to it here
    // (an empty list when none).
    QCoro::Task<QList<QVariantMap>> attachClasseIds(QList<QVariantMap> enseignants) const;

    // The names of a course's class, group, subject and teacher read from
    // the local tables where the course lacks them.
    QCoro::Task<Cour> enrichCourRelations(Cour cour) const;

    // ---- Synchronisation ----

    // The synchronisation entry point: pending deletions and changes sent
    // (a PUT answered 404 is a refusal, never a second creation), then the
    // whole list of the establishment read back (`storePulledCours`).
    TableSyncConfig syncConfig() const;
    // The establishment's whole list as the back end gave it: each course
    // stored under the conflict rule (an item that is no course is
    // skipped), then the synced local courses it no longer lists are marked
    // deleted. A list that is no list, or an empty one, removes nothing.
    QCoro::Task<void> storePulledCours(QJsonValue data) const;

private:
    std::optional<qint64> establishment() const;
    QCoro::Task<QList<Cour>> localCours(CoursQuery query) const;
    QCoro::Task<WriteResult<Cour>> writeLocally(Cour cour, qint64 instanceId, bool creation);
    // The subjects of the course form when the lists are built here.
    QCoro::Task<QList<QVariantMap>> localFormMatieres(qint64 instanceId) const;

    std::unique_ptr<CourDao> m_dao;
    std::unique_ptr<ClasseDao> m_classes;
    std::unique_ptr<GroupeDao> m_groupes;
    std::unique_ptr<MatiereDao> m_matieres;
    std::unique_ptr<UserDao> m_users;
    std::unique_ptr<UtilisateurClasseDao> m_userClasses;
    AppDatabase &m_database;
    bool m_initialized = false;
};

} // namespace app
