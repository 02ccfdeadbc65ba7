#pragma once

#include "app/data/models/role.h"
#include "app/shell/kit/list_controller.h"
#include "app/shell/kit/request_generation.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace app {

class RoleApiService;
class RoleForm;

// The "/roles" screen's controller: the kit's list of the roles (the
// stored page first while the back end is asked, searched 500 ms after the
// last keystroke), the rights of the "role" resource plus "assigner", the
// platform staff's school filter, the role form (create, rename) and the
// deletion after a question. Without "afficher_role" the list is locked
// and nothing is asked.
class RoleApiController : public ListController<Role>
{
    Q_OBJECT
public:
    static inline const QString kPermissionResource = QStringLiteral("role");
    static inline const QString kSchoolFilter = QStringLiteral("instance_id");
    static inline const QString kAssignRoute = QStringLiteral("/assign-role-permission");
    static constexpr int kSearchDelayMs = 500;
    static constexpr int kPageSize = 30;
    // The stored roles read for the school options when the back end lists
    // no establishment.
    static constexpr int kStoredRolesForSchools = 500;

    explicit RoleApiController(RoleApiService &roles, QObject *parent = nullptr);
    ~RoleApiController() override;

    // Screen entry and return: the rights read again, the school options
    // for the platform's staff, then (with the view right) the list.
    QCoro::Task<void> refreshOnScreenEnter();
    // The refresh button: the same, with the roles that wait sent and the
    // stored list reconciled with the back end's before the reload.
    QCoro::Task<void> refreshData();

    bool canAssignPermissions() const { return m_canAssign; }
    // The platform's staff ("brindel"): every establishment's roles, the
    // school filter and each role's school.
    bool isPlatformUser() const { return m_platform; }

    struct SchoolOption
    {
        qint64 id = 0;
        QString nom;
        bool operator==(const SchoolOption &) const = default;
    };
    const QList<SchoolOption> &filterInstances() const { return m_instances; }
    bool isLoadingInstances() const { return m_loadingInstances; }
    std::optional<qint64> selectedInstanceId() const;
    // Ignored for anyone but the platform's staff.
    void setInstanceFilter(std::optional<qint64> instanceId);
    // The establishments of the filter: the back end's (200, not stored),
    // else those of the stored roles; a chosen one no longer offered falls
    // back to every school.
    QCoro::Task<void> loadFilterInstances();

    bool isGridView() const { return m_gridView; }
    void toggleViewMode();

    RoleForm *form() const { return m_form; }
    // False (and the no-permission notice) without the right.
    bool showForm();
    // False without the right or for a role without id.
    bool editRole(const Role &role);
    void clearForm();
    // Checks, then creates or renames; true when the dialog may close.
    QCoro::Task<bool> submitForm();
    // After the question; true when the role went.
    QCoro::Task<bool> deleteRole(Role role);
    // The role's permissions ("/assign-role-permission"), with "assigner".
    bool openPermissions(const Role &role);

    // The school line of a role (platform's staff only; empty: none).
    QString schoolLineOf(const Role &role) const;
    // "Créé le 5/3/2024", "N/A" for the date when there is none.
    static QString createdLineOf(const Role &role);

Q_SIGNALS:
    void viewChanged();
    void instancesChanged();

private:
    void readExtraRights();
    void noticeEmptyFailure(int state);

    RoleApiService &m_roles;
    RoleForm *m_form = nullptr;
    RequestGeneration m_instancesGeneration;
    QList<SchoolOption> m_instances;
    bool m_loadingInstances = false;
    bool m_canAssign = false;
    bool m_platform = false;
    bool m_entered = false;
    bool m_gridView = false;
};

} // namespace app
