#pragma once

#include "app/data/models/permission.h"
#include "app/data/models/role.h"
#include "app/modules/roles/utils/permission_catalogue.h"
#include "app/services/roles/permission_api_service.h"
#include "app/shell/kit/controller_base.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace app {

class RoleApiService;

// The "/assign-role-permission" screen's controller for one role (the
// route's argument: a Role, its id, or a map holding one): the catalogue
// and the role's keys (stored first, then the back end's), one state per
// key shown at once and put back key by key where a change fails, single,
// group and whole changes sent one after another, the changes still
// waiting and their push (on request, and silently when the back end is
// back). Changing a key needs "assigner": without it nothing is sent. The
// two platform-only keys are shown and changed for the platform's staff
// only.
class AssignRolePermissionController : public ControllerBase
{
    Q_OBJECT
public:
    using Group = PermissionCatalogue::Group;

    AssignRolePermissionController(PermissionApiService &permissions, RoleApiService &roles,
                                   const QVariant &argument, QObject *parent = nullptr);
    ~AssignRolePermissionController() override;

    // What the route's argument names: the role's id (0: none) and the
    // record when it came with it.
    struct Target
    {
        qint64 roleId = 0;
        std::optional<Role> role;
        // Only the id came: the record is read from the roles service.
        bool fetchRole = false;
    };
    static Target targetOf(const QVariant &argument);

    // After the screen's first frame: the connectivity watch, then the
    // load (none without a role).
    void start();
    QCoro::Task<void> loadData();
    // The role's waiting changes sent, then the role read again; `silent`:
    // no message, whatever happens.
    QCoro::Task<void> syncNow(bool silent = false);
    QCoro::Task<void> refreshPendingState();

    QCoro::Task<void> togglePermission(QString key);
    // A fully granted group is withdrawn; any other group is completed.
    QCoro::Task<void> toggleGroupPermissions(QStringList keys);
    QCoro::Task<void> selectAllPermissions();
    QCoro::Task<void> deselectAllPermissions();

    qint64 roleId() const { return m_roleId; }
    const std::optional<Role> &role() const { return m_role; }
    // The role's name, else the roles screen's title.
    QString title() const;
    bool canAssign() const { return m_canAssign; }

    const QList<Permission> &permissions() const { return m_catalogue; }
    QList<Group> groupedPermissions() const;
    bool isPermissionAssigned(const QString &key) const;
    bool isPermissionPending(const QString &key) const { return m_pendingKeys.contains(key); }
    bool isGroupFullyAssigned(const QStringList &keys) const;
    bool isGroupPartiallyAssigned(const QStringList &keys) const;
    bool areAllPermissionsAssigned() const;
    bool areSomePermissionsAssigned() const;
    int assignedCount() const;
    int totalCount() const { return int(m_keyOrder.size()); }
    qint64 pendingCount() const { return m_pendingCount; }

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isSyncing() const { return m_syncing; }
    QString errorMessage() const { return m_error; }

Q_SIGNALS:
    void roleChanged();
    // The groups and every state were replaced.
    void catalogueChanged();
    // Some keys changed state.
    void statesChanged();
    void pendingChanged();
    // Loading, saving, pushing or the error changed.
    void progressChanged();

private:
    bool isPlatformStaff() const;
    void setLoading(bool loading);
    void setError(const QString &message);
    void setSaving(bool saving);
    void apply(const PermissionApiService::RoleKeys &keys, bool endsLoading);
    void initializeStates(const QStringList &assigned);
    void setStates(const QHash<QString, bool> &changes);
    QCoro::Task<void> applyBulk(QStringList keys, bool target);
    QCoro::Task<void> loadRole();
    void pushWhenBack(bool up);

    PermissionApiService &m_permissions;
    RoleApiService &m_roles;
    qint64 m_roleId = 0;
    std::optional<Role> m_role;
    bool m_fetchRole = false;
    bool m_canAssign = false;
    QList<Permission> m_catalogue;
    QStringList m_keyOrder;
    QHash<QString, bool> m_states;
    QSet<QString> m_pendingKeys;
    qint64 m_pendingCount = 0;
    bool m_loading = true;
    bool m_saving = false;
    bool m_syncing = false;
    bool m_started = false;
    QString m_error;
};

} // namespace app
