#pragma once

#include "app/data/models/role.h"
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

class AppDatabase;
class RoleDao;
class RolePermissionDao;

// The roles of the establishment ("/roles"). Reads go to the back end and,
// when it cannot answer, to the local table with the same query. Writes are
// local-first (a role made offline takes a temporary id and a "local-" uuid)
// and go out through the roles' synchronisation step, built on
// `syncConfig()`: every write on "/roles" is sent from there. When the back
// end gives a created role its id, the role's grants and users follow it
// (schema references). Writes work in the session's establishment and are
// refused without one.
class RoleApiService : public RestServiceBase
{
    Q_OBJECT
public:
    static inline const QString kResource = QStringLiteral("/roles");
    static inline const QString kTable = QStringLiteral("roles");
    static inline const QString kStep = QStringLiteral("syncRoles");
    // The permission resource of the roles screen ("afficher_role", ...).
    static inline const QString kPermissionResource = QStringLiteral("role");
    static constexpr int kReconcilePageSize = 200;

    explicit RoleApiService(RestContext context = RestContext::fromRegistry(), AppDatabase *database = nullptr,
                            QObject *parent = nullptr);
    ~RoleApiService() override;

    // Later calls do nothing.
    QCoro::Task<RoleApiService *> onInit();
    // The registered service, made and registered (permanent) when missing.
    static RoleApiService &ensureRegistered();

    const RoleDao &dao() const { return *m_dao; }
    const RolePermissionDao &grants() const { return *m_grants; }
    AppDatabase &database() const { return m_database; }

    // The platform's own staff ("brindel" role label) see and manage every
    // establishment's roles and the platform-only keys.
    bool signedInIsPlatformStaff() const;

    struct ListQuery
    {
        int page = 1;
        int pageSize = 30;
        QString search; // inside the name, any case
        // Only the platform's staff choose; everybody else sees the
        // session's establishment.
        std::optional<qint64> instanceId;
    };
    // A page from the back end, each role stored under the conflict rule;
    // none asked while the back end is known to be away (a failure without
    // an answer: the caller reads the local page).
    QCoro::Task<RestResult<Page<Role>>> page(ListQuery query);
    // The same page from the local table (by name); without an
    // establishment, empty (the platform's staff: every establishment).
    QCoro::Task<Page<Role>> localPage(ListQuery query);
    // One role: the back end's (stored) when it answers, else the local row.
    QCoro::Task<std::optional<Role>> role(qint64 id);

    // Saved: the record under the back end's id. Kept locally: under its
    // temporary id, sent by the next run. Refused (403, 422, ...): kept on
    // the row as an error, with the message to show.
    QCoro::Task<WriteResult<Role>> createRole(QString nom);
    // A role missing here is refused ("Rôle non trouvé localement"); a role
    // waiting for its deletion is live again.
    QCoro::Task<WriteResult<Role>> updateRole(qint64 id, QString nom);
    // Soft delete, then the deletion is sent; a role that never reached the
    // back end is removed here only. Refused: back as it was.
    QCoro::Task<WriteOutcome> deleteRole(qint64 id);

    // Sends the roles that wait (deletions, then creations and changes),
    // one at a time through the step; a call while one runs returns at once.
    QCoro::Task<void> syncPendingLocalRoles();
    // The roles step now: the push, the reconciliation (200 a page; nothing
    // is marked deleted unless every page was read) and the grants. False
    // when it could not run.
    QCoro::Task<bool> reconcileLocalRolesWithServer();

    // The synchronisation entry point: the push, then the reconciliation
    // (no separate pull). The step adds the grants' push after it.
    TableSyncConfig syncConfig() const;

private:
    std::optional<qint64> establishment() const;
    QCoro::Task<WriteResult<Role>> pushStored(qint64 id);

    std::unique_ptr<RoleDao> m_dao;
    std::unique_ptr<RolePermissionDao> m_grants;
    AppDatabase &m_database;
    bool m_initialized = false;
    bool m_pushing = false;
};

} // namespace app
