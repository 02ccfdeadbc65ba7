/*
 * Runs one list of users (accounts, teachers or parents, by its mode) from loading to account
 * actions and the form. A load enters through fetch, runs in runLoad and ends in showPage or
 * failLoad; one runs at a time and finishLoad starts the waiting one. m_users holds what was
 * loaded, m_shown the part that passes the filters, in the order of the model's rows. Account
 * actions check a right, ask for confirmation and then act. The controller can be destroyed during
 * an await, so the coroutines test a guard or pointer before they use members again.
 */
#include "app/modules/users/controllers/users_api_controller.h"

#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/data/instance_scope.h"
#include "app/database/daos/classe_dao.h"
#include "app/modules/users/controllers/parent_children_source.h"
#include "app/modules/users/controllers/user_form.h"
#include "app/services/groupes/groupe_api_service.h"
#include "app/services/permissions/permission_service.h"
#include "app/services/session/jwt_api_service.h"
#include "app/services/users/user_role_names.h"
#include "app/translations/app_translations.h"

#include <QDebug>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace app {

namespace {

constexpr int kUsersPageSize = 30;
constexpr int kUsersSearchDelayMs = 350;
constexpr int kFormListSize = 200;

void logUsersScreen(const QString &line)
{
    qDebug().noquote() << line;
}

QString withName(QString text, const User &user)
{
    // The text is a copy, so the replacement does not touch the caller's string. A text without
    // the placeholder comes back as it was.
    return text.replace(QStringLiteral("{name}"), user.fullName());
}

QString withAction(QString text, const QString &action)
{
    return text.replace(QStringLiteral("{action}"), action);
}

// The French lines of a refusal's field errors, as the form's notice shows
// them: "email: Cet email est déjà utilisé".
QString refusalText(const WriteOutcome &outcome)
{
    // One line per field, with the first message of that field; a field with an empty list of
    // messages is passed over. With no line left, the outcome's own message serves, then the
    // general text.
    QStringList lines;
    for (auto it = outcome.fieldErrors.cbegin(); it != outcome.fieldErrors.cend(); ++it) {
        if (!it.value().isEmpty())
            lines << it.key() + QStringLiteral(": ") + it.value().first();
    }
    if (lines.isEmpty())
        return outcome.message.isEmpty() ? t("users_save_error") : outcome.message;
    return t("users_validation_errors") + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

} // namespace

// These names must match the keys rowOf fills in: a name on one side only would leave a column
// without a value. It is static because the constructor hands the list to the base class before
// the members exist.
QStringList UsersApiController::columnNames()
{
    return {QStringLiteral("fullName"),  QStringLiteral("email"),      QStringLiteral("telephone"),
            QStringLiteral("roleName"),  QStringLiteral("statusKey"),  QStringLiteral("school"),
            QStringLiteral("id"),        QStringLiteral("nom"),        QStringLiteral("prenom"),
            QStringLiteral("roleFamily"), QStringLiteral("state"),     QStringLiteral("isValide"),
            QStringLiteral("photo"),  QStringLiteral("initial")};
}

UsersApiController::UsersApiController(UsersMode mode, UserApiService &service, QObject *parent)
    : ListControllerBase(columnNames(), parent)
    , m_mode(mode)
    , m_service(service)
    , m_form(new UserForm(mode, this))
{
    setPageSize(kUsersPageSize);
    setSearchDelay(std::chrono::milliseconds(kUsersSearchDelayMs));
    // The teachers' and parents' lists are the users' list with a fixed role filter, so the filter
    // must be in place before the first load builds its query.
    m_filters.roleFilter = presetRoleName();
    // Cards grow by pages of their own; the table turns its pages.
    model()->setFetchMore([this]() { loadMoreUsers(); });
    // A change of the closed state drops the waiting load, so finishLoad finds nothing to replay.
    connect(this, &ControllerBase::closedChanged, this, [this]() { m_queued = false; });
    applyPermissionsFromCache();
}

UsersApiController::~UsersApiController() = default;

QString UsersApiController::routeOf(UsersMode mode)
{
    switch (mode) {
    case UsersMode::Enseignants:
        return QStringLiteral("/enseignants");
    case UsersMode::Parents:
        return QStringLiteral("/parents");
    case UsersMode::Users:
        break;
    }
    return QStringLiteral("/utilisateurs");
}

QString UsersApiController::tagOf(UsersMode mode)
{
    // The route without its leading slash: "/enseignants" gives "enseignants". registered looks
    // the controller up under this tag, so a registration must use the same one.
    return routeOf(mode).mid(1);
}

UsersApiController *UsersApiController::registered(UsersMode mode)
{
    return ServiceRegistry::instance().findOrNull<UsersApiController>(tagOf(mode));
}

// The role text the mode imposes. It serves both as the list's filter and, in presetRole, as the
// word looked for in the role names; empty means the mode imposes none.
QString UsersApiController::presetRoleName() const
{
    switch (m_mode) {
    case UsersMode::Enseignants:
        return QStringLiteral("enseignant");
    case UsersMode::Parents:
        return QStringLiteral("parent");
    case UsersMode::Users:
        break;
    }
    return {};
}

std::optional<User> UsersApiController::userAt(int row) const
{
    // Rows index m_shown, not m_users, because the model holds only the users that pass the
    // filters. The user is returned as a copy and stays valid when a later load replaces the list.
    if (row < 0 || row >= m_shown.size())
        return std::nullopt;
    return m_shown.at(row);
}

// ---- Session and rights -----------------------------------------------------------

std::optional<User> UsersApiController::sessionUser() const
{
    // Without the session service there is no user, so the checks built on this answer no instead
    // of failing.
    const auto *jwt = ServiceRegistry::instance().findOrNull<JwtApiService>();
    return jwt ? jwt->user() : std::nullopt;
}

bool UsersApiController::isPlatformAdminUser() const
{
    const std::optional<User> user = sessionUser();
    return user && UserRoleNames::isPlatformAdminLabel(user->roleLabel);
}

bool UsersApiController::isPlatformStaffUser() const
{
    const std::optional<User> user = sessionUser();
    return user && UserRoleNames::isPlatformStaffLabel(user->roleLabel);
}

bool UsersApiController::isCurrentSessionUser(const User &user) const
{
    const std::optional<User> me = sessionUser();
    // Both ids must be present: two users without an id are not taken for the same person.
    return me && me->id && user.id && *me->id == *user.id;
}

bool UsersApiController::canDeleteTargetUser(const User &user) const
{
    // Keeps signed-in users from deleting their own account, whatever their rights.
    return canDelete() && !isCurrentSessionUser(user);
}

void UsersApiController::applyPermissionsFromCache()
{
    const PermissionService rights;
    // Parents have no resource of their own here: their list follows the rights of "utilisateur",
    // like the users' list.
    const QString resource = m_mode == UsersMode::Enseignants ? QStringLiteral("enseignant")
                                                              : QStringLiteral("utilisateur");
    // On the teachers' list the right to modify teachers is enough to activate accounts; the other
    // lists need the activation right itself.
    const bool activate = rights.has(QStringLiteral("activate_utilisateur")) ||
                          (m_mode == UsersMode::Enseignants && rights.has(QStringLiteral("modifier_enseignant")));
    const bool changed = activate != m_canActivate;
    m_canActivate = activate;
    // Read before setPermissions replaces the flags; read after it, a view right just gained could
    // not be told from one already held.
    const bool couldView = canView();
    setPermissions(rights.flagsOf(resource));
    // The activation right is kept here, outside the flags handed to setPermissions, so a change
    // of it is announced separately.
    if (changed)
        Q_EMIT permissionsChanged();
    // A list locked for want of the view right loads by itself once the right arrives, without the
    // user leaving the screen.
    if (!couldView && canView() && state() == ListState::Locked)
        loadUsers(true);
}

QCoro::Task<void> UsersApiController::refreshCurrentUserActionPermissions()
{
    Guard alive = guard();
    if (auto *jwt = ServiceRegistry::instance().findOrNull<JwtApiService>())
        co_await jwt->refreshMyPermissionsFromApi();
    // The cached rights are applied even when no session service was found to refresh them.
    if (alive)
        applyPermissionsFromCache();
}

// ---- Loading -------------------------------------------------------------------------

void UsersApiController::refreshOnScreenEnter()
{
    // The lambda captures nothing and takes the pointer as a parameter: parameters are copied into
    // the coroutine's frame, while captures would die with the temporary lambda at its first
    // suspension. The other coroutine lambdas here follow the same rule.
    [](QPointer<UsersApiController> self) -> QCoro::Task<void> {
        if (self)
            co_await self->enterScreen();
    }(QPointer<UsersApiController>(this));
}

QCoro::Task<void> UsersApiController::enterScreen()
{
    Guard alive = guard();
    applyPermissionsFromCache();
    // The rights are asked again beside the loads; they apply when they come.
    whenDone(refreshCurrentUserActionPermissions(), []() {});
    // The roles are awaited before the users because showPage removes staff accounts by role id,
    // which needs m_roleMaps. If the roles cannot be read, the users load all the same.
    co_await loadRoles(true);
    if (alive)
        loadUsers(true);
}

// Starts the current query again. A forced load first shows the stored page and sends the pending
// local changes; an unforced one goes straight to the back end when online with users already
// loaded.
void UsersApiController::loadUsers(bool force)
{
    if (closed())
        return;
    // The query's page: appended cards give way to it, never doubled.
    m_forceNext = force;
    refresh();
    // fetch has copied the flag by now. Left set, it would turn a later, unforced load into a
    // forced one.
    m_forceNext = false;
}

void UsersApiController::reloadFirstPage(bool forced)
{
    setSearch(m_filters.search);
    m_forceNext = forced;
    // The generation tells whether submitSearch started a load. If it did, asking again would load
    // twice; if not, the page is asked for here.
    const quint64 before = generation();
    // Loads page 1 when the typed search is not the query's yet.
    submitSearch();
    if (generation() == before) {
        if (query().page != 1)
            goToPage(1);
        else
            refresh();
    }
    m_forceNext = false;
}

void UsersApiController::nextPage()
{
    if (query().page >= lastPage())
        return;
    // The flag must be set before goToPage, because fetch reads it from inside that call.
    m_forceNext = true;
    goToPage(query().page + 1);
    m_forceNext = false;
}

void UsersApiController::previousPage()
{
    if (query().page <= 1)
        return;
    // Same order as in nextPage: set, ask, clear.
    m_forceNext = true;
    goToPage(query().page - 1);
    m_forceNext = false;
}

// The entry of a page load. If one is running, this one is noted as waiting; else it starts at
// once. Only one load waits: of several asked meanwhile, the last is run.
void UsersApiController::fetch(ListQuery query, quint64 generation, bool append)
{
    Q_UNUSED(append);
    const bool forced = m_forceNext;
    if (m_fetching) {
        // The call that was waiting is replaced by this one.
        if (m_queued)
            endBusy();
        m_queued = true;
        // Forcing is kept when waiting calls are merged: a forced call followed by an unforced one
        // still runs forced, so the sync the first asked for is not lost.
        m_queuedForced = m_queuedForced || forced;
        m_queuedGeneration = generation;
        return;
    }
    m_fetching = true;
    m_runForced = forced;
    // Emitted after the flags are set, so a listener that reads them sees the load as running.
    Q_EMIT loadingChanged();
    [](QPointer<UsersApiController> self, ListQuery q, quint64 g, bool f) -> QCoro::Task<void> {
        if (self)
            co_await self->runLoad(std::move(q), g, f);
    }(QPointer<UsersApiController>(this), std::move(query), generation, forced);
}

// Reads a page in up to three steps: the stored page as a first view, the sync of local changes,
// then the back end's answer. Offline, or when the back end neither answers well nor refuses, the
// local page is the result. Each way out with a living controller goes through finishLoad, or
// m_fetching would stay set and later loads would wait for ever.
QCoro::Task<void> UsersApiController::runLoad(ListQuery query, quint64 generation, bool forced)
{
    QPointer<UsersApiController> self(this);
    // A reference of its own lets the sync and reconcile calls below follow each other without
    // reading a member through a controller that may be gone. The service itself must outlive the
    // load.
    UserApiService &service = m_service;
    // Built before the first await, so the stored page and the back end's page answer the same
    // criteria even if the filters change meanwhile.
    const UserApiService::UserQuery userQuery = userQueryOf(query);
    try {
        const bool online = service.isOnline();
        if (online && (m_users.isEmpty() || forced)) {
            // What is stored shows while the back end answers.
            const Page<User> stored = co_await service.localPage(userQuery);
            if (!self)
                co_return;
            // An empty stored page is not shown: it would present an empty list before the back
            // end has answered.
            if (!stored.items.isEmpty())
                showPage(generation, stored, false, true);
        }
        // Local changes are sent before the page is asked for, so that the answer can contain
        // them. A failure here is logged and the load goes on.
        if (online && forced) {
            try {
                co_await service.syncPendingLocalUsers();
                co_await service.reconcileLocalUsersWithServer();
            } catch (const std::exception &e) {
                logUsersScreen(QStringLiteral("⚠️ Utilisateurs: envoi et réconciliation - %1").arg(QString::fromUtf8(e.what())));
            }
            if (!self)
                co_return;
        }
        bool fromLocal = !online;
        if (online) {
            RestResult<Page<User>> answer = co_await service.serverPage(userQuery);
            if (!self)
                co_return;
            if (answer.ok()) {
                showPage(generation, *answer.value, false, false);
                finishLoad();
                co_return;
            }
            const WriteOutcome judged = WriteOutcome::fromResultMap(answer.failure);
            // A refusal is a real answer, so the local page must not cover it. A 403 locks the
            // list; other refusals show as errors.
            if (judged.refused()) {
                failLoad(generation, judged.status == 403 ? ListState::Locked : ListState::Error, judged.message);
                finishLoad();
                co_return;
            }
            // No refusal but no page either: the local page is shown and marked as offline,
            // although the service counted as online.
            fromLocal = true;
        }
        if (fromLocal) {
            const Page<User> local = co_await service.localPage(userQuery);
            if (!self)
                co_return;
            showPage(generation, local, true, false);
        }
    } catch (const std::exception &e) {
        logUsersScreen(QStringLiteral("❌ Utilisateurs: chargement - %1").arg(QString::fromUtf8(e.what())));
        if (!self)
            co_return;
        // An exception ends as an error state, not as the local page; finishLoad below then frees
        // the way for the next load.
        failLoad(generation, ListState::Error, t("users_load_exception"));
    }
    finishLoad();
}

// Puts a page into m_users, m_shown and the model. A load overtaken by a newer one leaves the
// lists alone, but its generation still goes to applyPage, with no rows.
void UsersApiController::showPage(quint64 generation, const Page<User> &page, bool offline, bool interim)
{
    QList<QVariantMap> rows;
    if (current(generation)) {
        QList<User> users;
        users.reserve(page.items.size());
        // Staff accounts are left out of m_users itself, so refilter and the counts drawn from it
        // do not meet them.
        for (const User &user : page.items)
            if (!UserListRules::isPlatformStaff(user, m_roleMaps))
                users << user;
        m_users = std::move(users);
        // Kept at 1 or more, since appendNextPage asks for the page after this one.
        m_loadedPage = std::max(1, page.page);
        m_shown.clear();
        // Filtered here as well as by the query, since the school and deleted criteria are not
        // fields of the query.
        for (const User &user : std::as_const(m_users))
            if (UserListRules::passes(user, m_filters, m_roleMaps))
                m_shown << user;
        rows = rowsOf(m_shown);
    }
    // The page shown before the answer keeps the load's busy count.
    if (interim)
        beginBusy();
    applyPage(generation, std::move(rows), page.total, page.lastPage, offline, false);
    if (current(generation)) {
        model()->setHasMore(hasMoreUsers());
        Q_EMIT usersChanged();
    }
}

void UsersApiController::failLoad(quint64 generation, ListState state, const QString &message)
{
    // Read once, before applyFailure runs, so the steps below agree on whether this load was the
    // current one.
    const bool shown = current(generation);
    // Without the right to view, users loaded earlier must not stay in memory or on screen; after
    // other failures they are kept.
    if (shown && state == ListState::Locked) {
        m_users.clear();
        m_shown.clear();
    }
    applyFailure(generation, state, message);
    // The notice comes only when no loaded user is there to look at. With users still loaded, or a
    // locked list, the state passed to applyFailure has to speak for itself.
    if (shown && m_users.isEmpty() && state != ListState::Locked)
        ui().notify(message.isEmpty() ? t("users_load_error") : message, t("common_error"), WriteOutcome::Tone::Error);
    if (shown)
        Q_EMIT usersChanged();
}

// Ends a load and starts the waiting one, if any. The flags are moved from waiting to running
// before the new coroutine starts, so a fetch made meanwhile waits in its turn.
void UsersApiController::finishLoad()
{
    m_fetching = false;
    m_runForced = false;
    if (m_queued && !closed()) {
        const bool forced = m_queuedForced;
        const quint64 generation = m_queuedGeneration;
        m_queued = false;
        m_queuedForced = false;
        m_fetching = true;
        m_runForced = forced;
        Q_EMIT loadingChanged();
        [](QPointer<UsersApiController> self, ListQuery q, quint64 g, bool f) -> QCoro::Task<void> {
            // The replay takes the query as it is now; fetch kept only the generation and the
            // forcing of the waiting call, not its query.
            if (self)
                co_await self->runLoad(std::move(q), g, f);
        }(QPointer<UsersApiController>(this), query(), generation, forced);
        return;
    }
    if (m_queued) {
        // Left: the waiting call is not replayed.
        m_queued = false;
        endBusy();
    }
    Q_EMIT loadingChanged();
}

void UsersApiController::loadMoreUsers()
{
    // Only cards grow by appended pages. A running page load also stops it, because that load is
    // about to replace the list the new page would be added to.
    if (m_tableView || m_loadingMore || m_fetching || closed() || !hasMoreUsers() || !canView())
        return;
    // Set before the coroutine starts, so a second request from the view while this page is under
    // way returns at once.
    m_loadingMore = true;
    Q_EMIT loadingChanged();
    [](QPointer<UsersApiController> self) -> QCoro::Task<void> {
        if (self)
            co_await self->appendNextPage();
    }(QPointer<UsersApiController>(this));
}

QCoro::Task<void> UsersApiController::appendNextPage()
{
    QPointer<UsersApiController> self(this);
    UserApiService &service = m_service;
    // A load asked meanwhile makes this page stale.
    const quint64 asked = generation();
    ListQuery next = query();
    // Only this copy of the query moves on; the controller's own query keeps its page. With pages
    // 1 and 2 loaded, m_loadedPage is 2 and page 3 is asked for.
    next.page = m_loadedPage + 1;
    const UserApiService::UserQuery userQuery = userQueryOf(next);
    std::optional<Page<User>> page;
    bool offline = false;
    try {
        if (service.isOnline()) {
            RestResult<Page<User>> answer = co_await service.serverPage(userQuery);
            if (answer.ok())
                page = std::move(*answer.value);
            else if (!WriteOutcome::fromResultMap(answer.failure).refused())
                offline = true;
        } else {
            offline = true;
        }
        if (offline && self) {
            Page<User> local = co_await service.localPage(userQuery);
            page = std::move(local);
        }
    } catch (const std::exception &e) {
        logUsersScreen(QStringLiteral("⚠️ Utilisateurs: page suivante - %1").arg(QString::fromUtf8(e.what())));
    }
    if (!self)
        co_return;
    // Cleared even when the page turns out stale, or no further page could be asked for.
    m_loadingMore = false;
    // The page is added only if no load started since and the controller is still open; otherwise
    // it would follow a list it does not belong to.
    if (page && asked == generation() && !closed()) {
        // Pages can overlap when accounts are added between two requests, so users already loaded
        // are skipped by id. With ids 1 to 30 loaded and a page of 30 to 59, only 31 to 59 are
        // added.
        QSet<qint64> known;
        for (const User &user : std::as_const(m_users))
            if (user.id)
                known.insert(*user.id);
        QList<User> added;
        for (const User &user : std::as_const(page->items)) {
            if (!user.id || known.contains(*user.id) || UserListRules::isPlatformStaff(user, m_roleMaps))
                continue;
            // Recorded at once, so an id repeated within the same page is caught too.
            known.insert(*user.id);
            added << user;
        }
        m_users.append(added);
        // Moves on by one page at least: with 2 loaded and an answer that calls itself page 1, it
        // becomes 3, and the same page is not asked for again.
        m_loadedPage = std::max(m_loadedPage + 1, page->page);
        QList<User> shownNow;
        for (const User &user : std::as_const(added))
            if (UserListRules::passes(user, m_filters, m_roleMaps))
                shownNow << user;
        m_shown.append(shownNow);
        // Balances the busy count applyPage takes back, since an appended page does not come
        // through fetch.
        beginBusy();
        applyPage(asked, rowsOf(shownNow), page->total, page->lastPage, offline, true);
        model()->setHasMore(hasMoreUsers());
        Q_EMIT usersChanged();
    }
    Q_EMIT loadingChanged();
}

UserApiService::UserQuery UsersApiController::userQueryOf(const ListQuery &query) const
{
    UserApiService::UserQuery q;
    q.page = query.page;
    q.perPage = query.pageSize;
    q.search = query.search;
    q.roleFilter = m_filters.roleFilter;
    q.statusFilter = m_filters.statusFilter;
    q.instanceId = queryInstanceId();
    // A platform administrator with no school typed and none of their own asks across the schools;
    // other users never do.
    q.allInstances = isPlatformAdminUser() && !q.instanceId;
    q.skipPendingSync = true;
    return q;
}

// The school a platform administrator looks at: " 12 " gives 12, while an empty text or letters
// fall back on the administrator's own school. For other users no school is named in the query.
std::optional<qint64> UsersApiController::queryInstanceId() const
{
    if (!isPlatformAdminUser())
        return std::nullopt;
    bool ok = false;
    const qint64 typed = m_filters.schoolFilter.trimmed().toLongLong(&ok);
    if (ok)
        return typed;
    const std::optional<User> me = sessionUser();
    return me ? me->instanceId : std::nullopt;
}

// ---- Rows ------------------------------------------------------------------------------

QVariantMap UsersApiController::rowOf(const User &user) const
{
    // The school column shows the name, else the id as text, else "-".
    QString school = user.instanceName.value_or(QString()).trimmed();
    if (school.isEmpty() && user.instanceId)
        school = QString::number(*user.instanceId);
    return {{QStringLiteral("fullName"), user.fullName()},
            {QStringLiteral("email"), user.email},
            {QStringLiteral("telephone"), user.telephone},
            {QStringLiteral("roleName"), UserListRules::roleName(user, m_roleMaps)},
            {QStringLiteral("statusKey"), UserListRules::statusKey(user)},
            {QStringLiteral("school"), school.isEmpty() ? QStringLiteral("-") : school},
            {QStringLiteral("id"), user.id ? QVariant(*user.id) : QVariant()},
            {QStringLiteral("nom"), user.nom},
            {QStringLiteral("prenom"), user.prenom},
            {QStringLiteral("roleFamily"), int(UserListRules::roleFamilyOf(user))},
            {QStringLiteral("state"), int(UserListRules::stateOf(user))},
            {QStringLiteral("isValide"), user.isValide},
            // A stored path; the screens make it an address under the back
            // end's rule.
            {QStringLiteral("photo"), user.photo ? QVariant(*user.photo) : QVariant()},
            {QStringLiteral("initial"), UserListRules::initialOf(user.fullName())}};
}

QList<QVariantMap> UsersApiController::rowsOf(const QList<User> &users) const
{
    QList<QVariantMap> rows;
    rows.reserve(users.size());
    for (const User &user : users)
        rows << rowOf(user);
    return rows;
}

// Applies the filters again to the users already loaded, without a request, and replaces the
// model's rows. Users on pages not yet loaded do not appear through this; that takes a new load.
void UsersApiController::refilter()
{
    m_shown.clear();
    for (const User &user : std::as_const(m_users))
        if (UserListRules::passes(user, m_filters, m_roleMaps))
            m_shown << user;
    model()->replaceRows(rowsOf(m_shown));
    model()->setHasMore(hasMoreUsers());
    Q_EMIT usersChanged();
}

// ---- Criteria ------------------------------------------------------------------------------

void UsersApiController::updateSearch(const QString &text)
{
    // The loaded users are narrowed at once with the trimmed text; setSearch then hands the text
    // to the base class, whose search delay was set in the constructor.
    m_filters.search = text.trimmed();
    refilter();
    Q_EMIT filtersChanged();
    setSearch(text);
}

void UsersApiController::setRoleFilter(const QString &role)
{
    // The role of the teachers' and parents' lists is fixed by their mode; a change here would
    // turn them into another list.
    if (m_mode != UsersMode::Users)
        return;
    m_filters.roleFilter = role.trimmed().toLower();
    refilter();
    Q_EMIT filtersChanged();
}

void UsersApiController::setStatusFilter(const QString &status)
{
    m_filters.statusFilter = status;
    // Keeps the two criteria in step: choosing "Supprimer" turns showDeleted on, another status
    // turns it off. setShowDeleted does the same from the other side.
    m_filters.showDeleted = status == QLatin1String("Supprimer");
    refilter();
    Q_EMIT filtersChanged();
}

void UsersApiController::setSchoolFilter(const QString &school)
{
    // Narrows the loaded users only. The typed school reaches the query at the next load, through
    // queryInstanceId.
    m_filters.schoolFilter = school;
    refilter();
    Q_EMIT filtersChanged();
}

void UsersApiController::setShowDeleted(bool show)
{
    m_filters.showDeleted = show;
    // Turning it off clears the status only when that status was "Supprimer"; another chosen
    // status stays.
    if (show)
        m_filters.statusFilter = QStringLiteral("Supprimer");
    else if (m_filters.statusFilter == QLatin1String("Supprimer"))
        m_filters.statusFilter.clear();
    refilter();
    Q_EMIT filtersChanged();
}

// The filter setters only narrow what is loaded; this asks for the first page under the criteria
// now set.
void UsersApiController::applyFilterFromUI()
{
    reloadFirstPage(false);
}

void UsersApiController::resetFilters()
{
    m_filters = UserListRules::Filters{};
    // The reset empties the role filter too, so the role of the mode must be put back before
    // anything is filtered or loaded.
    m_filters.roleFilter = presetRoleName();
    refilter();
    Q_EMIT filtersChanged();
    if (m_mode == UsersMode::Users) {
        reloadFirstPage(false);
        return;
    }
    // The teachers' and parents' lists start again as on entry.
    whenDone(loadRoles(true), []() {});
    reloadFirstPage(true);
}

int UsersApiController::criteriaFiltersCount() const
{
    int n = 0;
    // The fixed role of the teachers' and parents' lists is not counted, since the user did not
    // choose it.
    if (m_mode == UsersMode::Users && !m_filters.roleFilter.isEmpty())
        ++n;
    if (!m_filters.statusFilter.isEmpty())
        ++n;
    if (!m_filters.schoolFilter.isEmpty())
        ++n;
    if (m_filters.showDeleted)
        ++n;
    return n;
}

int UsersApiController::activeFiltersCount() const
{
    return criteriaFiltersCount() + (m_filters.search.isEmpty() ? 0 : 1);
}

void UsersApiController::setTableView(bool table)
{
    if (table == m_tableView)
        return;
    m_tableView = table;
    Q_EMIT viewModeChanged(table);
    // The table shows one page: appended pages give way to the first.
    if (table && m_loadedPage > query().page)
        loadUsers(false);
}

// ---- Roles ---------------------------------------------------------------------------------

QCoro::Task<void> UsersApiController::loadRoles(bool force)
{
    Guard alive = guard();
    // Each call takes a number, and an answer whose number is no longer the latest is dropped, so
    // a slow early answer cannot replace a newer one. A failed read also leaves the present roles
    // as they are.
    const quint64 asked = m_roleLoads.next();
    UserApiService::RoleList list = co_await m_service.getRoles();
    // The last roles asked win.
    if (!alive || !m_roleLoads.isCurrent(asked) || !list.success)
        co_return;
    // An empty list of schools replaces the known one only on a forced read.
    if (!list.instances.isEmpty() || force)
        m_roleInstances = list.instances;
    QList<UserApiService::RoleOption> roles = list.roles;
    // Platform staff see roles of several schools, so theirs are ordered by school, then by name,
    // ignoring case. For other users the order received stays.
    if (isPlatformStaffUser()) {
        std::stable_sort(roles.begin(), roles.end(), [](const auto &a, const auto &b) {
            const QString ai = a.instanceNom.value_or(QString()).toLower();
            const QString bi = b.instanceNom.value_or(QString()).toLower();
            if (ai != bi)
                return ai < bi;
            return a.nom.toLower() < b.nom.toLower();
        });
    }
    // Roles are kept once per id, the first in the sorted order winning. m_roles and m_roleMaps
    // are filled together, because the list rules read the maps and the form reads the options.
    QSet<qint64> seen;
    m_roles.clear();
    m_roleMaps.clear();
    for (const UserApiService::RoleOption &role : std::as_const(roles)) {
        if (seen.contains(role.id))
            continue;
        seen.insert(role.id);
        m_roles << role;
        m_roleMaps << QVariantMap{{QStringLiteral("id"), role.id},
                                  {QStringLiteral("nom"), role.nom},
                                  {QStringLiteral("instance_id"), role.instanceId ? QVariant(*role.instanceId) : QVariant()},
                                  {QStringLiteral("instance_nom"), role.instanceNom ? QVariant(*role.instanceNom) : QVariant()}};
    }
    Q_EMIT rolesChanged();
    // Role names, and which accounts are staff, depend on the roles just read, so the rows are
    // made again.
    refilter();
    // The form may have been opened before the roles came. A role already chosen and a form in
    // editing are left alone.
    if (m_form->isOpen() && !m_form->isEditing() && m_form->roleId() == 0)
        presetRole();
}

void UsersApiController::ensureRolesLoaded()
{
    // An empty list is the sign that the roles are still to be read, so opening the form again
    // costs no request once they are there.
    if (m_roles.isEmpty())
        whenDone(loadRoles(false), []() {});
}

std::optional<UserApiService::RoleOption> UsersApiController::roleById(qint64 id) const
{
    for (const UserApiService::RoleOption &role : m_roles)
        if (role.id == id)
            return role;
    return std::nullopt;
}

QList<QPair<QString, QList<UserApiService::RoleOption>>> UsersApiController::rolesGroupedByInstance() const
{
    QList<QPair<QString, QList<UserApiService::RoleOption>>> groups;
    // Finds the group of that name or appends it. The reference it returns must be used at once,
    // since the next append may move the groups in memory.
    const auto groupOf = [&groups](const QString &name) -> QList<UserApiService::RoleOption> & {
        for (auto &group : groups)
            if (group.first == name)
                return group.second;
        groups.append({name, {}});
        return groups.last().second;
    };
    if (isPlatformStaffUser()) {
        QStringList names;
        for (const QVariant &item : m_roleInstances) {
            const QString name = item.toMap().value(QStringLiteral("nom")).toString().trimmed();
            if (!name.isEmpty() && !names.contains(name))
                names << name;
        }
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
        // Creating the groups first fixes their alphabetical order and keeps a school without any
        // role in the list, as an empty group.
        for (const QString &name : std::as_const(names))
            groupOf(name);
    }
    for (const UserApiService::RoleOption &role : m_roles) {
        // Roles without a school share one group under a translated heading. When the user is not
        // platform staff, groups stand in the order in which their first role appears.
        const QString name = role.instanceNom.value_or(QString()).trimmed();
        groupOf(name.isEmpty() ? t("users_role_no_school") : name).append(role);
    }
    return groups;
}

QString UsersApiController::roleSelectLabel(const UserApiService::RoleOption &role) const
{
    const QString name = role.nom.isEmpty() ? t("users_role_unknown") : role.nom;
    const QString school = role.instanceNom.value_or(QString()).trimmed();
    // The school is added for platform staff alone, who can meet the same role name in several
    // schools.
    if (isPlatformStaffUser() && !school.isEmpty())
        return name + QStringLiteral(" — ") + school;
    return name;
}

void UsersApiController::presetRole()
{
    const QString wanted = presetRoleName();
    if (wanted.isEmpty())
        return;
    for (const UserApiService::RoleOption &role : std::as_const(m_roles)) {
        // The first role whose name contains the word is taken, so "Enseignant principal" matches
        // "enseignant". With no match the role id stays as it is, and submitForm refuses the form
        // while it is 0.
        if (role.nom.toLower().contains(wanted)) {
            m_form->setRoleId(role.id);
            return;
        }
    }
}

// ---- Row actions -------------------------------------------------------------------------

bool UsersApiController::routeAvailable(const QString &route)
{
    Router *router = Router::current();
    // With no router there is no route, so the entries and openings that depend on one fall away.
    return router && router->hasRoute(route);
}

// Made afresh for each user, because the delete right depends on whether the target is the
// signed-in user.
UserRowActions::Context UsersApiController::actionContext(const User &user) const
{
    UserRowActions::Context c;
    c.mode = m_mode;
    c.canView = canView();
    c.canEdit = canEdit();
    c.canActivate = m_canActivate;
    c.canDeleteTarget = canDeleteTargetUser(user);
    c.timetableAvailable = routeAvailable(kTimetableRoute);
    c.childrenAvailable = ServiceRegistry::instance().isRegistered<ParentChildrenSource>();
    return c;
}

void UsersApiController::runAction(UserRowActions::Action action, const User &user)
{
    using A = UserRowActions::Action;
    switch (action) {
    case A::View:
        viewUserDetails(user);
        return;
    case A::Edit:
        editUser(user);
        return;
    case A::Timetable:
        openTimetable(user);
        return;
    case A::Children:
        openChildren(user);
        return;
    case A::Validate:
        askValidate(user);
        return;
    case A::ToggleStatus:
        askToggleStatus(user);
        return;
    case A::ResetPassword:
        askResetPassword(user);
        return;
    case A::Delete:
        // The menu has one entry for both, so the choice between restoring and deleting is made
        // here from the user's state.
        if (user.isDeleted)
            askRestore(user);
        else
            askDelete(user);
        return;
    }
}

void UsersApiController::notifyNoPermission()
{
    ui().notify(t("common_no_permission"), t("common_error"), WriteOutcome::Tone::Error);
}

void UsersApiController::notifyError(const QString &message)
{
    ui().notify(message, t("common_error"), WriteOutcome::Tone::Error);
}

// Reading the target id and telling the user when there is none belong together; a caller that
// gets nothing has only to stop.
std::optional<qint64> UsersApiController::targetOrNotify(const User &user)
{
    const std::optional<qint64> id = UserApiService::targetIdOf(user);
    if (!id)
        notifyError(t("users_invalid_id"));
    return id;
}

// True means the caller must stop, the notice having been given.
bool UsersApiController::refuseOffline()
{
    if (m_service.isOnline())
        return false;
    ui().notify(t("users_action_online_only"), t("common_info"), WriteOutcome::Tone::Warning);
    return true;
}

void UsersApiController::viewUserDetails(const User &user)
{
    if (!canView()) {
        notifyNoPermission();
        return;
    }
    Q_EMIT detailsRequested(user);
}

void UsersApiController::openChildren(const User &user)
{
    const std::optional<qint64> id = UserApiService::targetIdOf(user);
    if (!id) {
        notifyError(t("parents_invalid_id"));
        return;
    }
    Q_EMIT childrenRequested(user, *id);
}

void UsersApiController::openTimetable(const User &user)
{
    // Stricter than a test for presence: the route receives the id as it is, so 0 and negative ids
    // are turned away with a notice.
    if (!user.id || *user.id <= 0) {
        ui().notify(t("users_enseignant_invalid_id"), t("common_error"), WriteOutcome::Tone::Error);
        return;
    }
    if (!routeAvailable(kTimetableRoute))
        return;
    ui().navigate(kTimetableRoute, QVariantMap{{QStringLiteral("utilisateur_id"), *user.id},
                                               {QStringLiteral("nom"), user.fullName()}});
}

void UsersApiController::openCardGeneration(const User &user)
{
    // Without an id or the route nothing happens and no notice is given, unlike openTimetable with
    // an unusable id.
    if (!user.id || !routeAvailable(kCardRoute))
        return;
    ui().navigate(kCardRoute, QVariantMap{{QStringLiteral("personType"), QStringLiteral("personnel")},
                                          {QStringLiteral("personId"), QString::number(*user.id)},
                                          {QStringLiteral("personName"), user.fullName()},
                                          {QStringLiteral("fonctionCategorie"), QStringLiteral("enseignant")}});
}

void UsersApiController::askDelete(const User &user)
{
    // The right is tested again when the action runs, so it does not rest on the menu having
    // hidden the entry.
    if (!canDeleteTargetUser(user)) {
        notifyNoPermission();
        return;
    }
    const std::optional<qint64> id = targetOrNotify(user);
    if (!id)
        return;
    whenDone(runDelete(user, *id), []() {});
}

// Removes the user from the list before the back end answers, and puts it back on a refusal. The
// user is taken by value because the coroutine outlives the call that passed the reference.
QCoro::Task<void> UsersApiController::runDelete(User user, qint64 id)
{
    Guard alive = guard();
    const QString title = t("users_delete_title");
    const QString message = withName(t("users_delete_message_full"), user);
    const QString yes = t("common_delete");
    const QString no = t("common_cancel");
    const bool confirmed = co_await ui().confirm(title, message, yes, no);
    if (!alive || !confirmed)
        co_return;
    // Gone from the list at once; back in its place when the back end says no.
    const auto sameUser = [id](const User &u) { return u.id && *u.id == id; };
    // The place is looked up after the confirmation, since a load may have changed the list while
    // the dialog was open. An index of -1 means the user is not loaded, and then nothing is
    // removed or put back.
    const auto at = std::find_if(m_users.cbegin(), m_users.cend(), sameUser);
    const qsizetype index = at == m_users.cend() ? -1 : qsizetype(at - m_users.cbegin());
    if (index >= 0) {
        m_users.removeAt(index);
        refilter();
    }
    const UserApiService::UserWrite write = co_await m_service.deleteUser(id);
    if (!alive)
        co_return;
    const WriteOutcome &outcome = write.outcome;
    if (outcome.refused() || outcome.needsSignIn()) {
        // A load may have brought the user back while the request ran, so it is inserted only if
        // absent, or it would show twice.
        if (index >= 0 && std::none_of(m_users.cbegin(), m_users.cend(), sameUser)) {
            // The list may also have become shorter: with an old index of 5 and 3 users left, the
            // user goes to the end, at 3.
            m_users.insert(std::min(index, m_users.size()), write.user.value_or(user));
            refilter();
        }
        notifyError(outcome.message.isEmpty() ? t("users_delete_failed") : outcome.message);
        Q_EMIT actionFinished(QStringLiteral("delete"), false);
        co_return;
    }
    const QString text = outcome.message.isEmpty() ? t("users_delete_success") : outcome.message;
    // A deletion still pending is announced as information, not as a success.
    ui().notify(text, outcome.pending() ? t("common_info") : t("common_success"), outcome.tone());
    loadUsers(true);
    Q_EMIT actionFinished(QStringLiteral("delete"), true);
}

void UsersApiController::askRestore(const User &user)
{
    // Restoring hangs on the activation right, as in UserRowActions::offersDeleteOrRestore, and
    // not on the delete right.
    if (!m_canActivate) {
        notifyNoPermission();
        return;
    }
    [](QPointer<UsersApiController> self, User u) -> QCoro::Task<void> {
        if (!self)
            co_return;
        const QString title = t("users_restore_title");
        const QString message = withName(t("users_restore_message_full"), u);
        const QString yes = t("users_restore");
        const QString no = t("common_cancel");
        const bool confirmed = co_await self->ui().confirm(title, message, yes, no);
        if (self && confirmed)
            co_await self->runRestore();
    }(QPointer<UsersApiController>(this), user);
}

QCoro::Task<void> UsersApiController::runRestore()
{
    // No request restores an account: the user is told so.
    ui().notify(t("users_restore_unavailable"), t("common_info"), WriteOutcome::Tone::Warning);
    Q_EMIT actionFinished(QStringLiteral("restore"), false);
    co_return;
}

// The common gate of the password, status and validation actions: right, then id, then connection.
// Each failed step has already told the user why, so a caller without an id simply returns.
std::optional<qint64> UsersApiController::accountActionTarget(const User &user, bool allowed)
{
    if (!allowed) {
        notifyNoPermission();
        return std::nullopt;
    }
    const std::optional<qint64> id = targetOrNotify(user);
    if (!id || refuseOffline())
        return std::nullopt;
    return id;
}

void UsersApiController::askResetPassword(const User &user)
{
    const std::optional<qint64> id = accountActionTarget(user, canEdit());
    if (!id)
        return;
    whenDone(runResetPassword(user, *id), []() {});
}

QCoro::Task<void> UsersApiController::runResetPassword(User user, qint64 id)
{
    Guard alive = guard();
    const QString message = withName(t("users_reset_password_message_full"), user) + QStringLiteral("\n\n") +
                            t("users_reset_password_info");
    const QString title = t("users_reset_password_title");
    const QString yes = t("common_reset");
    const QString no = t("common_cancel");
    const bool confirmed = co_await ui().confirm(title, message, yes, no);
    if (!alive || !confirmed)
        co_return;
    // The request leaves only after the confirmation; the guard is tested again after each await.
    const UserApiService::AccountAction action = co_await m_service.resetPassword(id);
    if (!alive)
        co_return;
    if (!action.success) {
        notifyError(action.message.isEmpty() ? t("users_reset_password_failed") : action.message);
        Q_EMIT actionFinished(QStringLiteral("reset_password"), false);
        co_return;
    }
    // A temporary password takes precedence over the back end's message, because the user has to
    // be given it here.
    const QString text =
        action.temporaryPassword.isEmpty()
            ? (action.message.isEmpty() ? t("users_reset_password_success") : action.message)
            : AppTranslations::trParams(QStringLiteral("users_temporary_password"),
                                        {{QStringLiteral("password"), action.temporaryPassword}});
    ui().notify(text, t("common_success"), WriteOutcome::Tone::Success);
    Q_EMIT actionFinished(QStringLiteral("reset_password"), true);
}

void UsersApiController::askToggleStatus(const User &user)
{
    const std::optional<qint64> id = accountActionTarget(user, m_canActivate);
    if (!id)
        return;
    whenDone(runToggleStatus(user, *id), []() {});
}

QCoro::Task<void> UsersApiController::runToggleStatus(User user, qint64 id)
{
    Guard alive = guard();
    // The direction is fixed from the user as shown when the action was chosen; the dialog, the
    // request and the messages then speak of the same change.
    const bool activate = !user.statusCompte;
    const QString action = activate ? t("users_toggle_status_activate") : t("users_toggle_status_deactivate");
    const QString title = withAction(t("users_toggle_status_title"), action);
    // The action is filled in before the name, so a name that held the text "{action}" would not
    // be altered.
    const QString message = withName(withAction(t("users_toggle_message"), action), user);
    const QString yes = activate ? t("users_activate") : t("users_deactivate");
    const QString no = t("common_cancel");
    const bool confirmed = co_await ui().confirm(title, message, yes, no);
    if (!alive || !confirmed)
        co_return;
    const UserApiService::AccountAction answer = co_await m_service.toggleStatus(id, activate);
    if (!alive)
        co_return;
    if (!answer.success) {
        notifyError(answer.message.isEmpty() ? t("users_toggle_failed") : answer.message);
        Q_EMIT actionFinished(QStringLiteral("toggle_status"), false);
        co_return;
    }
    // The list is read again to show the new state. Unforced is enough, as the change was made on
    // the back end and there is no local write to send.
    loadUsers(false);
    const QString fallback = activate ? t("users_activate_success") : t("users_deactivate_success");
    ui().notify(answer.message.isEmpty() ? fallback : answer.message, t("common_success"), WriteOutcome::Tone::Success);
    Q_EMIT actionFinished(QStringLiteral("toggle_status"), true);
}

void UsersApiController::askValidate(const User &user)
{
    const std::optional<qint64> id = accountActionTarget(user, m_canActivate);
    if (!id)
        return;
    whenDone(runValidate(user, *id), []() {});
}

QCoro::Task<void> UsersApiController::runValidate(User user, qint64 id)
{
    Guard alive = guard();
    const QString title = t("users_validate_account_title");
    const QString message = withName(t("users_validate_account_message"), user);
    const QString yes = t("users_validate_account");
    const QString no = t("common_cancel");
    const bool confirmed = co_await ui().confirm(title, message, yes, no);
    if (!alive || !confirmed)
        co_return;
    // Follows the same pattern as the status change: confirm, ask the back end, then reload and
    // announce, or report the failure and leave the list as it is.
    const UserApiService::AccountAction answer = co_await m_service.validateAccount(id);
    if (!alive)
        co_return;
    if (!answer.success) {
        notifyError(answer.message.isEmpty() ? t("users_validate_failed") : answer.message);
        Q_EMIT actionFinished(QStringLiteral("validate_account"), false);
        co_return;
    }
    loadUsers(false);
    ui().notify(answer.message.isEmpty() ? t("users_validate_success") : answer.message, t("common_success"),
                WriteOutcome::Tone::Success);
    Q_EMIT actionFinished(QStringLiteral("validate_account"), true);
}

// ---- The form ------------------------------------------------------------------------------

bool UsersApiController::addUser()
{
    if (!canCreate()) {
        notifyNoPermission();
        return false;
    }
    // Opening empties the form, so the role must be preset after it. If the roles are not there
    // yet, presetRole finds nothing and loadRoles presets the role when they arrive.
    m_form->openForCreation();
    ensureRolesLoaded();
    presetRole();
    if (m_form->hasAssignments())
        loadFormLists(std::nullopt);
    return true;
}

bool UsersApiController::editUser(const User &user)
{
    if (!canEdit()) {
        notifyNoPermission();
        return false;
    }
    m_form->openForEdit(user);
    ensureRolesLoaded();
    // The record fills the fields at once; the assignments follow in the background, so the form
    // opens without waiting for them.
    if (m_form->hasAssignments())
        whenDone(prepareEditAssignments(user), []() {});
    return true;
}

void UsersApiController::resetForm()
{
    m_form->close();
}

void UsersApiController::loadFormLists(std::optional<qint64> instanceId)
{
    // The two lists load side by side for a new user, as neither needs the other.
    whenDone(loadAvailableClasses(instanceId), []() {});
    whenDone(loadAvailableGroupes(instanceId), []() {});
}

QCoro::Task<void> UsersApiController::loadAvailableClasses(std::optional<qint64> instanceId)
{
    Guard alive = guard();
    m_form->setLoadingClasses(true);
    QList<Classe> classes;
    try {
        const std::optional<qint64> instance = resolveInstanceId(instanceId);
        if (instance) {
            // Classes come from the local database, first page only, so the form offers 200 of
            // them at most.
            const ClasseDao dao(m_service.database());
            const PageResult<Classe> page = co_await dao.queryClassesPage(std::nullopt, instance, kFormListSize, 1);
            classes = page.items;
        }
    } catch (const std::exception &e) {
        logUsersScreen(QStringLiteral("⚠️ Utilisateurs: classes du formulaire - %1").arg(QString::fromUtf8(e.what())));
    }
    // Reached after an error or without a school too: the form then gets an empty list in place of
    // the one it was waiting for.
    if (alive)
        m_form->setAvailableClasses(std::move(classes));
}

QCoro::Task<void> UsersApiController::loadAvailableGroupes(std::optional<qint64> instanceId)
{
    // The number is taken before the service is looked up, so that even the early exit below makes
    // an older answer stale.
    Guard alive = guard();
    // A form opened again meanwhile asked later: its answer wins.
    const quint64 generation = m_groupeLoads.next();
    GroupeApiService *groupes = service<GroupeApiService>();
    if (!groupes) {
        logUsersScreen(QStringLiteral("⚠️ Utilisateurs: service des groupes absent"));
        m_form->setAvailableGroupes({});
        co_return;
    }
    m_form->setLoadingGroupes(true);
    QList<Groupe> offered;
    try {
        const std::optional<qint64> instance = resolveInstanceId(instanceId);
        if (instance) {
            GroupeApiService::ListQuery query;
            query.page = 1;
            query.pageSize = kFormListSize;
            query.sortField = QStringLiteral("nom");
            query.descending = false;
            query.instanceId = instance;
            // The back end's first page, else the local one.
            const Page<Groupe> page = co_await groupes->groupes(query);
            offered = page.items;
        }
    } catch (const std::exception &e) {
        logUsersScreen(QStringLiteral("⚠️ Utilisateurs: groupes du formulaire - %1").arg(QString::fromUtf8(e.what())));
    }
    // A stale answer is dropped here without touching the form; the later call delivers its own
    // list.
    if (alive && m_groupeLoads.isCurrent(generation))
        m_form->setAvailableGroupes(std::move(offered));
}

// Loads the lists on offer first, then the classes and groups stored for the user, one after the
// other.
QCoro::Task<void> UsersApiController::prepareEditAssignments(User user)
{
    Guard alive = guard();
    co_await loadAvailableClasses(user.instanceId);
    if (!alive)
        co_return;
    co_await loadAvailableGroupes(user.instanceId);
    if (!alive)
        co_return;
    if (!user.id) {
        // A user without an id has nothing stored to read, so both selections are handed over as
        // known and empty.
        m_form->setStoredClasses(QList<qint64>());
        m_form->setStoredGroupes(QList<qint64>());
        co_return;
    }
    const qint64 id = *user.id;
    // The form may be closed or opened for another user during an await; without this test, one
    // user's classes would land in another's form. It uses `this`, so `alive` must be tested
    // before it.
    const auto stillEditing = [this, id]() {
        return m_form->isEditing() && m_form->editingUser()->id == id;
    };
    std::optional<QList<qint64>> classes;
    std::optional<QList<qint64>> groupes;
    try {
        classes = co_await m_service.getClasseIdsForUser(id);
    } catch (const std::exception &e) {
        logUsersScreen(QStringLiteral("⚠️ Utilisateurs: classes de l'utilisateur - %1").arg(QString::fromUtf8(e.what())));
    }
    if (!alive || !stillEditing())
        co_return;
    // After a failed read this passes no value rather than an empty list: the form then knows the
    // classes were not read, and a save does not wipe them.
    m_form->setStoredClasses(classes);
    try {
        groupes = co_await m_service.getGroupeIdsForUser(id);
    } catch (const std::exception &e) {
        logUsersScreen(QStringLiteral("⚠️ Utilisateurs: groupes de l'utilisateur - %1").arg(QString::fromUtf8(e.what())));
    }
    if (!alive || !stillEditing())
        co_return;
    m_form->setStoredGroupes(groupes);
}

std::optional<qint64> UsersApiController::resolveCreateInstanceId() const
{
    // Platform staff create accounts in the school of the chosen role; a role without a school,
    // and other users, give the signed-in user's own school.
    if (isPlatformStaffUser() && m_form->roleId() != 0) {
        if (const auto role = roleById(m_form->roleId()); role && role->instanceId)
            return role->instanceId;
    }
    const std::optional<User> me = sessionUser();
    return me ? me->instanceId : std::nullopt;
}

// Runs the checks a save needs, in order, then starts runSubmit. The test for a running save comes
// first, so a second click does not create the user twice.
void UsersApiController::submitForm()
{
    if (m_form->isSubmitting() || !m_form->validate())
        return;
    const bool editing = m_form->isEditing();
    // A refused creation sent again is still a creation.
    const bool editRight = editing && !m_form->retriesCreation();
    if (editRight ? !canEdit() : !canCreate()) {
        notifyNoPermission();
        return;
    }
    // A role is needed in each mode, including those whose form offers no choice; there it comes
    // from presetRole or from the edited record.
    if (m_form->roleId() <= 0) {
        notifyError(t("users_role_required_error"));
        return;
    }
    if (editing && !UserApiService::targetIdOf(*m_form->editingUser())) {
        notifyError(t("users_invalid_id"));
        return;
    }
    // Marked before the coroutine starts and cleared in runSubmit once the answer or an exception
    // is there.
    m_form->setSubmitting(true);
    Q_EMIT loadingChanged();
    whileBusy(runSubmit(), []() {});
}

QCoro::Task<void> UsersApiController::runSubmit()
{
    Guard alive = guard();
    const bool editing = m_form->isEditing();
    // The input is copied from the form before the await; it is needed again after the form has
    // been closed. A school is resolved for a creation only.
    const UserApiService::UserInput input = m_form->input(editing ? std::nullopt : resolveCreateInstanceId());
    // submitForm has already turned away an edit without a target id, so the 0 is used for
    // creations, which do not read it.
    const qint64 target = editing ? UserApiService::targetIdOf(*m_form->editingUser()).value_or(0) : 0;
    UserApiService::UserWrite write;
    try {
        if (editing)
            write = co_await m_service.updateUser(target, input);
        else
            write = co_await m_service.createUser(input);
    } catch (const std::exception &e) {
        logUsersScreen(QStringLiteral("❌ Utilisateurs: enregistrement - %1").arg(QString::fromUtf8(e.what())));
        if (alive) {
            m_form->setSubmitting(false);
            notifyError(t("users_save_failed"));
            Q_EMIT submitted(false);
        }
        co_return;
    }
    if (!alive)
        co_return;
    m_form->setSubmitting(false);
    const WriteOutcome &outcome = write.outcome;
    if (outcome.refused()) {
        // The form gets the answer so that it can show the errors at its fields; it stays open
        // with what was typed.
        m_form->applyServerAnswer(outcome.toResultMap());
        // The refused creation stays stored (as an error): a corrected save
        // goes to that row instead of making a second one.
        if (!editing && write.user && write.user->id)
            m_form->continueAsRetryOf(*write.user);
        notifyError(refusalText(outcome));
        Q_EMIT submitted(false);
        co_return;
    }
    QString text = outcome.message;
    // The back end's message goes first; the general texts stand in when it sent none.
    if (text.isEmpty())
        text = editing ? t("users_update_success") : t("users_save_success");
    if (!write.temporaryPassword.isEmpty())
        text += QLatin1Char('\n') + AppTranslations::trParams(QStringLiteral("users_temporary_password"),
                                                              {{QStringLiteral("password"), write.temporaryPassword}});
    // From here on the form no longer knows what it edited, which is why `editing`, `target` and
    // `input` were taken earlier.
    m_form->close();
    loadUsers(true);
    User saved;
    saved.id = target;
    if (editing && isCurrentSessionUser(saved)) {
        // The signed-in user's own scope follows at once.
        if (auto *jwt = ServiceRegistry::instance().findOrNull<JwtApiService>()) {
            // Lists that were not part of the save are left alone in the session, since no value
            // means unchanged and not empty.
            if (input.classeIds)
                co_await jwt->replaceMyAssignedClasseIds(*input.classeIds);
            if (input.groupeIds && alive)
                co_await jwt->replaceMyAssignedGroupeIds(*input.groupeIds);
        }
    }
    if (!alive)
        co_return;
    // The notice comes after the session's scope is updated, so whoever reacts to `submitted`
    // finds the new classes and groups in place.
    ui().notify(text, outcome.pending() ? t("common_info") : t("common_success"), outcome.tone());
    Q_EMIT submitted(true);
}

} // namespace app
