#pragma once

#include "app/data/models/permission.h"
#include "app/data/models/role.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/sync/sync_fence.h"
#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace app {

class AppDatabase;
class PermissionDao;
class RoleDao;
class RolePermissionDao;

// The permission keys granted to each role ("/roles/{id}/permissions").
// The catalogue is the back end's (cached whole in `permissions`); a grant
// or a withdrawal is written here first ("pending", "pending_delete") and
// sent at once when the back end can be reached; a refusal puts the local
// table back. What stays waiting is sent by the roles step once the roles
// have their server ids (withdrawals, then grants). Changing a role's keys
// needs the "assigner" key; the two platform-only keys need the platform's
// staff too.
class PermissionApiService : public RestServiceBase
{
    Q_OBJECT
public:
    static inline const QStringList kPlatformOnlyKeys{QStringLiteral("créer_ecole"), QStringLiteral("supprimer_ecole")};

    explicit PermissionApiService(RestContext context = RestContext::fromRegistry(), AppDatabase *database = nullptr,
                                  QObject *parent = nullptr);
    ~PermissionApiService() override;

    QCoro::Task<PermissionApiService *> onInit();
    static PermissionApiService &ensureRegistered();
    AppDatabase &database() const { return m_database; }

    // A role's catalogue and keys. `role` none: only its id is known.
    struct RoleKeys
    {
        qint64 roleId = 0;
        std::optional<Role> role;
        QList<Permission> catalogue;
        QStringList assigned;
        bool fromLocal = true;
    };
    // The back end's answer, stored (role, catalogue, confirmed grants) and
    // merged with the changes still waiting; else the local read. None for
    // an id below 1. `pushFirst`: the role's waiting changes go out first.
    QCoro::Task<std::optional<RoleKeys>> rolePermissions(qint64 roleId, bool pushFirst = true);
    QCoro::Task<std::optional<RoleKeys>> localRolePermissions(qint64 roleId);

    struct Toggle
    {
        WriteOutcome outcome;
        // The key's state once the write is judged.
        bool assigned = false;
    };
    // Grants (`assign`) or withdraws one key. Refused before anything is
    // written: no "assigner" key, a platform-only key for anyone else than
    // the platform's staff, a role id of 0 or an empty key. A role still
    // under its temporary id keeps the change here until its push. Refused by the
    // back end: the local change is undone.
    QCoro::Task<Toggle> toggleRolePermission(qint64 roleId, QString key, bool assign,
                                             std::optional<Role> role = std::nullopt);

    // Sends the withdrawals, then the grants, that wait for the roles of
    // `instanceId` (only `roleId`'s when given); rows of a role still under
    // a temporary id wait for it. A call while one runs returns at once.
    QCoro::Task<void> syncPendingLocalRolePermissions(std::optional<qint64> instanceId,
                                                      std::optional<qint64> roleId = std::nullopt,
                                                      std::optional<SyncFence> fence = std::nullopt);

    // One role's waiting changes sent, then the role read again (offline:
    // the local read) with the count of changes still waiting and the
    // message that tells it.
    struct RoleSync
    {
        std::optional<RoleKeys> keys;
        qint64 pendingCount = 0;
        bool offline = false;
        QString message;
    };
    QCoro::Task<RoleSync> syncRolePermissions(qint64 roleId);

    QCoro::Task<QSet<QString>> pendingPermissionKeys(qint64 roleId);
    QCoro::Task<qint64> countPendingForRole(qint64 roleId);

    bool mayAssign() const;
    bool signedInIsPlatformStaff() const;

private:
    struct Sent
    {
        WriteOutcome outcome;
        bool assigned = false;
    };
    QCoro::Task<Sent> postToggle(qint64 roleId, QString key, bool assign);
    QCoro::Task<void> ensureRoleExists(qint64 roleId, std::optional<Role> role);
    QCoro::Task<void> writeGrant(qint64 roleId, QString key, bool synced);
    QCoro::Task<void> rollback(qint64 roleId, QString key, bool assigned);
    QCoro::Task<void> storeAnswer(qint64 roleId, QJsonObject data);

    std::unique_ptr<PermissionDao> m_catalogue;
    std::unique_ptr<RolePermissionDao> m_grants;
    std::unique_ptr<RoleDao> m_roles;
    AppDatabase &m_database;
    bool m_initialized = false;
    bool m_pushing = false;
};

} // namespace app
