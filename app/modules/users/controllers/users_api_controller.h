#pragma once

#include "app/data/models/user.h"
#include "app/modules/users/controllers/user_list_rules.h"
#include "app/modules/users/controllers/user_row_actions.h"
#include "app/modules/users/controllers/users_mode.h"
#include "app/services/users/user_api_service.h"
#include "app/shell/kit/list_controller_base.h"
#include "app/shell/kit/request_generation.h"

#include <QCoroTask>
#include <QList>
#include <QVariantMap>

#include <optional>

namespace app {

class UserForm;

// The controller of the users, teachers and parents lists: one class, one
// instance per list (UsersMode). On the kit's list: one load at a time, the
// calls that come meanwhile replayed once after it (forced when any of them
// was), an older answer never shown over a newer one; a forced load sends
// the waiting local users and reconciles before it reads the page. Pages of
// 30, a search that waits 350 ms, filters kept here and applied to the rows
// loaded at once (the back end is asked again on "apply"), the rights of the
// mode, the user form and the account actions. Every action names a user by
// its `id`, never by the digits of its code, and nobody deletes their own
// account.
class UsersApiController : public ListControllerBase
{
    Q_OBJECT
public:
    // The columns of the list's model, one per named value of a row.
    static QStringList columnNames();

    UsersApiController(UsersMode mode, UserApiService &service, QObject *parent = nullptr);
    ~UsersApiController() override;

    UsersMode mode() const { return m_mode; }
    // "/utilisateurs", "/enseignants", "/parents".
    static QString routeOf(UsersMode mode);
    // The registry tag of a mode's controller.
    static QString tagOf(UsersMode mode);
    // The registered controller of a mode, if any.
    static UsersApiController *registered(UsersMode mode);

    // ---- The list ----
    const QList<User> &users() const { return m_users; }
    // The loaded users the criteria keep: the model's rows, in order.
    const QList<User> &filteredUsers() const { return m_shown; }
    // The user of a model row.
    std::optional<User> userAt(int row) const;
    bool isLoading() const { return m_fetching && !m_runForced; }
    bool isRefreshing() const { return m_fetching && m_runForced; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool hasMoreUsers() const { return m_loadedPage < lastPage(); }
    int loadedPage() const { return m_loadedPage; }
    int perPage() const { return query().pageSize; }
    qint64 totalUsers() const { return total(); }

    // Screen entry (and the menu choosing the list shown): the rights from
    // the session's keys, then the roles and a forced load, the rights
    // asked again of the back end meanwhile.
    void refreshOnScreenEnter();
    // A page load; `force` sends the waiting users and reconciles first.
    void loadUsers(bool force = false);
    // The next page appended (cards only).
    void loadMoreUsers();
    void nextPage();
    void previousPage();

    // ---- Criteria ----
    QString searchQuery() const { return m_filters.search; }
    QString roleFilter() const { return m_filters.roleFilter; }
    QString statusFilter() const { return m_filters.statusFilter; }
    QString schoolFilter() const { return m_filters.schoolFilter; }
    bool showDeleted() const { return m_filters.showDeleted; }
    // Typing: the rows follow at once, the back end after 350 ms.
    void updateSearch(const QString &text);
    // The filter sheet's choices: the rows follow at once, the back end on
    // applyFilterFromUI.
    void setRoleFilter(const QString &role);
    void setStatusFilter(const QString &status);
    void setSchoolFilter(const QString &school);
    void setShowDeleted(bool show);
    void applyFilterFromUI();
    // Back to no criterion (the teachers' and parents' role stays), then a
    // load (forced in those two lists).
    void resetFilters();
    int activeFiltersCount() const;
    int criteriaFiltersCount() const;

    bool isTableView() const { return m_tableView; }
    void setTableView(bool table);
    void toggleViewMode() { setTableView(!m_tableView); }

    // ---- Roles ----
    const QList<UserApiService::RoleOption> &roles() const { return m_roles; }
    const QVariantList &roleInstances() const { return m_roleInstances; }
    // The roles as maps ("id", "nom", "instance_id", "instance_nom").
    const QList<QVariantMap> &roleMaps() const { return m_roleMaps; }
    QCoro::Task<void> loadRoles(bool force = false);
    void ensureRolesLoaded();
    std::optional<UserApiService::RoleOption> roleById(qint64 id) const;
    // The role choice of a platform user, grouped by establishment: every
    // establishment of the answer first (by name), then the others.
    QList<QPair<QString, QList<UserApiService::RoleOption>>> rolesGroupedByInstance() const;
    QString roleSelectLabel(const UserApiService::RoleOption &role) const;

    // ---- Who is signed in ----
    bool isPlatformAdminUser() const;
    bool isPlatformStaffUser() const;
    bool isCurrentSessionUser(const User &user) const;
    bool canDeleteTargetUser(const User &user) const;
    bool canActivate() const { return m_canActivate; }
    void applyPermissionsFromCache();
    QCoro::Task<void> refreshCurrentUserActionPermissions();

    // ---- Row actions ----
    UserRowActions::Context actionContext(const User &user) const;
    // Runs a menu entry on `user`.
    void runAction(UserRowActions::Action action, const User &user);
    // Details: `detailsRequested` when allowed.
    void viewUserDetails(const User &user);
    void askDelete(const User &user);
    void askRestore(const User &user);
    void askResetPassword(const User &user);
    void askToggleStatus(const User &user);
    void askValidate(const User &user);
    // `childrenRequested` with the parent's id.
    void openChildren(const User &user);
    // The timetable route on the teacher, when the program has it.
    void openTimetable(const User &user);
    // The identity-card route on the person, when the program has it.
    void openCardGeneration(const User &user);
    static bool routeAvailable(const QString &route);
    static inline const QString kTimetableRoute = QStringLiteral("/emploi-du-temps");
    static inline const QString kCardRoute = QStringLiteral("/cartes-nfc/generer");

    // ---- The form ----
    UserForm *form() const { return m_form; }
    // False (with the no-permission message) without the right.
    bool addUser();
    bool editUser(const User &user);
    // Cancel: closed and emptied.
    void resetForm();
    // Checks, then saves; `submitted` tells how it ended.
    void submitForm();
    // The establishment a creation goes to.
    std::optional<qint64> resolveCreateInstanceId() const;

Q_SIGNALS:
    void usersChanged();
    void loadingChanged();
    void filtersChanged();
    void rolesChanged();
    void viewModeChanged(bool table);
    void detailsRequested(const app::User &user);
    void childrenRequested(const app::User &user, qint64 parentId);
    void submitted(bool saved);
    // An account action ended (its message was shown).
    void actionFinished(const QString &action, bool success);

protected:
    void fetch(ListQuery query, quint64 generation, bool append) override;

private:
    QCoro::Task<void> runLoad(ListQuery query, quint64 generation, bool forced);
    void finishLoad();
    void showPage(quint64 generation, const Page<User> &page, bool offline, bool interim);
    void failLoad(quint64 generation, ListState state, const QString &message);
    QCoro::Task<void> appendNextPage();
    // Page 1 of the current criteria (the typed search included).
    void reloadFirstPage(bool forced);
    QCoro::Task<void> enterScreen();
    void refilter();
    QList<QVariantMap> rowsOf(const QList<User> &users) const;
    QVariantMap rowOf(const User &user) const;
    UserApiService::UserQuery userQueryOf(const ListQuery &query) const;
    std::optional<qint64> queryInstanceId() const;
    std::optional<User> sessionUser() const;
    QString presetRoleName() const;
    void presetRole();
    void loadFormLists(std::optional<qint64> instanceId);
    QCoro::Task<void> loadAvailableClasses(std::optional<qint64> instanceId);
    // The establishment's first 200 groups by name, from the groups service
    // (the back end's, else the local ones); none without the service.
    QCoro::Task<void> loadAvailableGroupes(std::optional<qint64> instanceId);
    QCoro::Task<void> prepareEditAssignments(User user);
    QCoro::Task<void> runSubmit();
    QCoro::Task<void> runDelete(User user, qint64 id);
    QCoro::Task<void> runRestore();
    QCoro::Task<void> runResetPassword(User user, qint64 id);
    QCoro::Task<void> runToggleStatus(User user, qint64 id);
    QCoro::Task<void> runValidate(User user, qint64 id);
    // The id an action targets; none (and the invalid-id message) otherwise.
    std::optional<qint64> targetOrNotify(const User &user);
    bool refuseOffline();
    // An account action's target: none (and said why) without the right,
    // a valid id or the server.
    std::optional<qint64> accountActionTarget(const User &user, bool allowed);
    void notifyNoPermission();
    void notifyError(const QString &message);

    UsersMode m_mode;
    UserApiService &m_service;
    UserForm *m_form = nullptr;
    QList<User> m_users;
    QList<User> m_shown;
    UserListRules::Filters m_filters;
    QList<UserApiService::RoleOption> m_roles;
    QList<QVariantMap> m_roleMaps;
    QVariantList m_roleInstances;
    RequestGeneration m_roleLoads;
    RequestGeneration m_groupeLoads;
    bool m_canActivate = false;
    bool m_tableView = false;
    // One load at a time; the calls meanwhile give one replay.
    bool m_fetching = false;
    bool m_runForced = false;
    bool m_forceNext = false;
    bool m_queued = false;
    bool m_queuedForced = false;
    quint64 m_queuedGeneration = 0;
    // Cards grow by appended pages; the kit's query stays on its page.
    int m_loadedPage = 1;
    bool m_loadingMore = false;
};

} // namespace app
