#pragma once

#include "app/data/models/matiere.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/sync/table_sync_config.h"
#include "app/utils/page.h"
#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace app {

class AppDatabase;
class MatiereDao;

// The establishment's subjects ("/matieres"). Reads go to the back end (a
// 401 refreshes the token and the list is asked once more; the subjects
// still waiting here are sent first) and, when it cannot answer, to the
// local table with the same query. Writes are local-first: the row is
// stored pending (a subject made offline under a temporary id), then sent
// through the subjects' synchronisation step, built on `syncConfig()`, so
// every write on "/matieres" leaves from one place. When the back end gives
// a created subject its id, every row naming the subject follows it
// (schema references). Writes work in the session's establishment and are
// refused without one. Texts of the outcomes are French, as screens show
// them.
class MatiereApiService : public RestServiceBase
{
    Q_OBJECT
public:
    static inline const QString kResource = QStringLiteral("/matieres");
    static inline const QString kTable = QStringLiteral("matieres");
    static inline const QString kStep = QStringLiteral("syncMatieres");
    // The permission resource of the subjects screen ("afficher_matiere", ...).
    static inline const QString kPermissionResource = QStringLiteral("matiere");

    explicit MatiereApiService(RestContext context = RestContext::fromRegistry(), AppDatabase *database = nullptr,
                               QObject *parent = nullptr);
    ~MatiereApiService() override;

    // Later calls do nothing.
    QCoro::Task<MatiereApiService *> onInit();
    // The registered service, made and registered (permanent) when missing.
    static MatiereApiService &ensureRegistered();

    const MatiereDao &dao() const { return *m_dao; }
    AppDatabase &database() const { return m_database; }

    // Whether the back end may be called now.
    bool isRemoteAvailable() const { return isOnline(); }

    // What a list of subjects asks for; the same query goes to the back end
    // and to the local table.
    struct ListQuery
    {
        int page = 1;
        int pageSize = 30;
        QString search; // inside the name; blanks only: no filter here
        // "nom", "created_at" or "updated_at"; another sorts the local page
        // by name.
        QString sortField = QStringLiteral("nom");
        bool descending = false;
        // None: the session's establishment.
        std::optional<qint64> instanceId;
        // False: the subjects waiting here (any establishment) are sent
        // before the page is asked, so the page shows them as the back end
        // now holds them.
        bool skipPendingSync = false;
    };
    // A page from the back end, each subject stored under the conflict rule
    // (a subject with local work keeps it). A page is the back end's alone:
    // rows waiting here are not merged into it.
    QCoro::Task<RestResult<Page<Matiere>>> page(ListQuery query);
    // The same page from the local table; without an establishment, empty.
    QCoro::Task<Page<Matiere>> localPage(ListQuery query);
    // The back end's page when it answers, else the local one: never fails
    // because of the back end.
    QCoro::Task<Page<Matiere>> getMatieres(ListQuery query);
    QCoro::Task<Page<Matiere>> getLocalMatieres(ListQuery query) { return localPage(std::move(query)); }

    // Saved: the record under the back end's id. Kept locally: under its
    // temporary id, sent by the next run. Refused: kept on the row as an
    // error (not sent again until edited), with the message to show.
    // `instanceId` is used only when the session names no establishment.
    QCoro::Task<WriteResult<Matiere>> createMatiere(std::optional<qint64> instanceId, QString nom);
    // A subject missing here is read from the back end, or (offline) kept
    // under its id in the current establishment so that the edit goes out;
    // a temporary id without its row is refused. A deleted subject is live
    // again.
    QCoro::Task<WriteResult<Matiere>> updateMatiere(qint64 id, QString nom);
    // Soft delete, then the deletion is sent; a subject that never reached
    // the back end is removed here only. Refused: the subject is live again,
    // marked as refused.
    QCoro::Task<WriteOutcome> deleteMatiere(qint64 id);

    // Sends the subjects of the establishment that wait (deletions, then
    // creations and changes), one at a time through the step, each after
    // any run going on; a call while one runs returns at once.
    QCoro::Task<void> syncPendingLocalMatieres();

    // The synchronisation entry point: pulled first, then pushed. An update
    // answered 404 becomes a creation; a creation answered 409 or 422 (the
    // name is taken) adopts the back end's subject of that name, and the
    // rows naming the local one follow its id.
    TableSyncConfig syncConfig() const;

private:
    std::optional<qint64> establishment(std::optional<qint64> given = std::nullopt) const;
    // The subject's row, read from the back end when it is not stored here,
    // else stored as a known subject of the current establishment; none for
    // a temporary id without a row or without an establishment.
    QCoro::Task<std::optional<Matiere>> ensureLocalMatiere(qint64 id, WriteOutcome &refusal);
    QCoro::Task<WriteResult<Matiere>> pushStored(qint64 id);

    std::unique_ptr<MatiereDao> m_dao;
    AppDatabase &m_database;
    bool m_initialized = false;
    bool m_pushing = false;
};

} // namespace app
