#pragma once

#include "app/data/models/groupe.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/sync/table_sync_config.h"
#include "app/utils/page.h"
#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace app {

class AnneeDao;
class AppDatabase;
class GroupeDao;
class InscriptionDao;

// The groups of the establishment ("/groupes"): the named divisions an
// enrolment gives a student beside the class. Reads go to the back end (a
// 401 refreshes the token and the list is asked once more) and, when it
// cannot answer, to the local table with the same query. Writes are
// local-first (a group made offline takes a temporary id) and go out
// through the groups' synchronisation step, built on `syncConfig()`: every
// write on "/groupes" is sent from there. Writes work in the session's
// establishment and are refused without one.
class GroupeApiService : public RestServiceBase
{
    Q_OBJECT
public:
    static inline const QString kResource = QStringLiteral("/groupes");
    static inline const QString kTable = QStringLiteral("groupes");
    // The permission resource of the groups screen ("afficher_groupe", ...).
    static inline const QString kPermissionResource = QStringLiteral("groupe");

    explicit GroupeApiService(RestContext context = RestContext::fromRegistry(), AppDatabase *database = nullptr,
                              QObject *parent = nullptr);
    ~GroupeApiService() override;

    // Later calls do nothing.
    QCoro::Task<GroupeApiService *> onInit();
    // The registered service, made and registered (permanent) when missing.
    static GroupeApiService &ensureRegistered();

    const GroupeDao &dao() const { return *m_dao; }
    AppDatabase &database() const { return m_database; }

    // What a list of groups asks for; the same query goes to the back end
    // and to the local table.
    struct ListQuery
    {
        int page = 1;
        int pageSize = 30;
        QString search; // inside the name, any case; blanks only: no filter here
        // "nom", "created_at" or "updated_at"; anything else sorts the
        // local page by name.
        QString sortField = QStringLiteral("nom");
        bool descending = false;
        // None: the session's establishment.
        std::optional<qint64> instanceId;
    };
    // A page from the back end, each group stored under the conflict rule.
    QCoro::Task<RestResult<Page<Groupe>>> page(ListQuery query);
    // The same page from the local table; without an establishment, empty.
    QCoro::Task<Page<Groupe>> localPage(ListQuery query);
    // The back end's page when it answers, else the local one.
    QCoro::Task<Page<Groupe>> groupes(ListQuery query);

    // The back end's group of that name (blanks and case aside), from one
    // page of 100 searched by the name; none offline or when it fails.
    QCoro::Task<std::optional<Groupe>> findServerGroupeByNom(QString nom);

    // The groups a filter offers. Online: the first 200 of the
    // establishment. Offline: those the cached enrolments use (of the class
    // when given, of the active year when there is one), else the local
    // groups named like "G1"/"Groupe 2" when there are any, else all. One
    // per name (the smallest server id wins over a temporary one), by name.
    QCoro::Task<QList<Groupe>> groupesForFilter(std::optional<qint64> classeId = std::nullopt,
                                                std::optional<qint64> instanceId = std::nullopt);
    // One group per name in `groupes`, sorted by name (see above).
    static QList<Groupe> dedupeByNom(const QList<Groupe> &groupes);

    // Saved: the record under the back end's id. Kept locally: under its
    // temporary id, sent by the next run. Refused: the message to show.
    QCoro::Task<WriteResult<Groupe>> createGroupe(QString nom);
    // A group missing here is refused ("Groupe non trouvé localement"); a
    // deleted one is live again.
    QCoro::Task<WriteResult<Groupe>> updateGroupe(qint64 id, QString nom);
    // Soft delete, then the deletion is sent; a group that never reached
    // the back end (a temporary id) is removed here only and nothing is
    // sent. Refused: the group is back as it was.
    QCoro::Task<WriteOutcome> deleteGroupe(qint64 id);

    // The synchronisation entry point: pulled first, then pushed; a
    // creation refused because the name is taken adopts the back end's group
    // of that name (the references follow its id).
    TableSyncConfig syncConfig() const;

private:
    std::optional<qint64> establishment(std::optional<qint64> given = std::nullopt) const;
    QCoro::Task<WriteResult<Groupe>> pushStored(qint64 id);
    QCoro::Task<QList<Groupe>> offlineFilter(std::optional<qint64> classeId, qint64 instanceId);

    std::unique_ptr<GroupeDao> m_dao;
    std::unique_ptr<InscriptionDao> m_inscriptions;
    std::unique_ptr<AnneeDao> m_annees;
    AppDatabase &m_database;
    bool m_initialized = false;
};

} // namespace app
