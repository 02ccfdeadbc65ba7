/*
 * Reads and changes the permission keys granted to a role, writing the local database first and
 * asking the back end afterwards. A toggle checks the caller's rights, stores the change as
 * waiting, posts it when online, then confirms, undoes or keeps the row according to the answer. A
 * read can push the waiting changes first, then fetches the role's keys, caches them and merges in
 * what still waits here; offline or after a failed request it answers from the database. Toggles
 * and the pending push go through the same post method, so both judge an answer alike.
 */
#include "app/services/roles/permission_api_service.h"

#include "app/database/app_database.h"
#include "app/database/daos/permission_dao.h"
#include "app/database/daos/role_dao.h"
#include "app/database/daos/role_permission_dao.h"
#include "app/services/permissions/permission_keys.h"
#include "app/services/permissions/permission_service.h"
#include "app/services/rest/local_first_writes.h"
#include "app/services/session/jwt_api_service.h"
#include "app/services/users/user_role_names.h"

#include <QDebug>
#include <QJsonArray>

#include <exception>

namespace app {

namespace {

QString togglePath(qint64 roleId)
{
    return QStringLiteral("/roles/%1/permissions/toggle").arg(roleId);
}

// Keeps the order of the answer while dropping blanks and repeats: ["a", " a ", "", "b"] gives a,
// b. A value that is not an array gives an empty list.
QStringList grantedKeysOf(const QJsonValue &value)
{
    QStringList keys;
    for (const QJsonValue &item : value.toArray()) {
        const QString key = item.toVariant().toString().trimmed();
        if (!key.isEmpty() && !keys.contains(key))
            keys << key;
    }
    return keys;
}

} // namespace

PermissionApiService::PermissionApiService(RestContext context, AppDatabase *database, QObject *parent)
    : RestServiceBase(QStringLiteral("PermissionApiService"), LocalFirstWrites::policy(), std::move(context), parent)
    , m_database(database ? *database : AppDatabase::instance())
{
    // The three DAOs are built on the same database, the one passed in or else the shared
    // instance, so what one writes the others can read.
    m_catalogue = std::make_unique<PermissionDao>(m_database);
    m_grants = std::make_unique<RolePermissionDao>(m_database);
    m_roles = std::make_unique<RoleDao>(m_database);
}

// Defined here, where the DAO types are complete, because unique_ptr needs the full type to delete
// them.
PermissionApiService::~PermissionApiService() = default;

QCoro::Task<PermissionApiService *> PermissionApiService::onInit()
{
    // Repeated calls do nothing more; the first one builds the HTTP client ahead of the first
    // request.
    if (!m_initialized) {
        m_initialized = true;
        client();
    }
    co_return this;
}

PermissionApiService &PermissionApiService::ensureRegistered()
{
    return LocalFirstWrites::registered<PermissionApiService>();
}

bool PermissionApiService::mayAssign() const
{
    return PermissionService().has(QString::fromUtf8(permission::kAssigner));
}

bool PermissionApiService::signedInIsPlatformStaff() const
{
    // A missing session, or one of another type, makes the cast null and counts as not being
    // platform staff, as does a session with no user.
    const auto *jwt = dynamic_cast<const JwtApiService *>(session());
    if (!jwt)
        return false;
    const std::optional<User> user = jwt->user();
    return user && UserRoleNames::isPlatformStaffLabel(user->roleLabel);
}

QCoro::Task<std::optional<PermissionApiService::RoleKeys>> PermissionApiService::localRolePermissions(qint64 roleId)
{
    // Temporary (negative) ids and zero are turned away here, although toggleRolePermission
    // accepts negative ones.
    if (roleId < 1)
        co_return std::nullopt;
    RoleKeys keys;
    keys.roleId = roleId;
    keys.catalogue = co_await m_catalogue->getAllPermissions();
    keys.assigned = co_await m_grants->getAssignedPermissionKeys(roleId);
    keys.role = co_await m_roles->byIdIncludingDeleted(QVariant(roleId));
    keys.fromLocal = true;
    co_return keys;
}

// Caches one answer in the order role, catalogue, grants. An exception ends the remaining steps
// and is only logged, so a failed cache does not fail the read: rolePermissions still builds its
// result from the answer itself.
QCoro::Task<void> PermissionApiService::storeAnswer(qint64 roleId, QJsonObject data)
{
    try {
        const QJsonValue role = data.value(QStringLiteral("role"));
        if (role.isObject()) {
            Role stored = Role::fromJson(role.toObject());
            // The id that was asked for fills in when the answer's role carries none.
            if (!stored.id)
                stored.id = roleId;
            co_await m_roles->insertOrUpdate(stored, true, true);
        } else {
            co_await ensureRoleExists(roleId, std::nullopt);
        }
        const QJsonValue catalogue = data.value(QStringLiteral("permissions"));
        // An answer without a catalogue array leaves the stored catalogue as it is.
        if (catalogue.isArray()) {
            QList<Permission> groups;
            for (const QJsonValue &item : catalogue.toArray())
                if (item.isObject())
                    groups << Permission::fromJson(item.toObject());
            co_await m_catalogue->cachePermissionsCatalog(groups);
        }
        co_await m_grants->replaceSyncedAssignments(roleId, grantedKeysOf(data.value(QStringLiteral("assigned_permissions"))));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("⚠️ PermissionApiService: cache - %1").arg(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<std::optional<PermissionApiService::RoleKeys>> PermissionApiService::rolePermissions(qint64 roleId,
                                                                                                 bool pushFirst)
{
    if (roleId < 1)
        co_return std::nullopt;
    if (!isOnline()) {
        auto local = co_await localRolePermissions(roleId);
        co_return local;
    }
    // Waiting changes go out before the read, so that the answer already reflects those the back
    // end accepts.
    if (pushFirst)
        co_await syncPendingLocalRolePermissions(resolveInstanceId(), roleId);
    const QString path = QStringLiteral("/roles/%1/permissions").arg(roleId);
    HttpRequest request = HttpRequest::get(path);
    RestResult<ApiEnvelope> answer = co_await exchange(std::move(request), QStringLiteral("la lecture des permissions"));
    // A refused or failed request, or data that is not an object, falls back to the stored keys,
    // which stay marked as local.
    if (!answer.ok() || !answer.value->data().isObject()) {
        auto local = co_await localRolePermissions(roleId);
        co_return local;
    }
    const QJsonObject data = answer.value->data().toObject();
    co_await storeAnswer(roleId, data);
    std::optional<RoleKeys> keys = co_await localRolePermissions(roleId);
    if (!keys)
        co_return keys;
    // The back end's catalogue in its own order; the stored one (by name)
    // when the answer holds none.
    const QJsonArray answered = data.value(QStringLiteral("permissions")).toArray();
    if (!answered.isEmpty()) {
        QList<Permission> groups;
        for (const QJsonValue &item : answered)
            if (item.isObject())
                groups << Permission::fromJson(item.toObject());
        keys->catalogue = groups;
    }
    // The server's keys, the grants waiting here, less the withdrawals
    // waiting here.
    QStringList assigned = keys->assigned;
    for (const QString &key : grantedKeysOf(data.value(QStringLiteral("assigned_permissions"))))
        if (!assigned.contains(key))
            assigned << key;
    // A waiting key survives only if it is still assigned locally, which tells a waiting grant
    // from a waiting withdrawal. With A stored, D granted and B withdrawn here, and A, B, C from
    // the server, the union is A, D, B, C and the result A, D, C.
    const QSet<QString> waiting = co_await m_grants->getPendingPermissionKeys(roleId);
    const QStringList stillAssigned = co_await m_grants->getAssignedPermissionKeys(roleId);
    QStringList merged;
    for (const QString &key : std::as_const(assigned))
        if (!waiting.contains(key) || stillAssigned.contains(key))
            merged << key;
    keys->assigned = merged;
    // Set only on this path, since localRolePermissions marks its result as local.
    keys->fromLocal = false;
    co_return keys;
}

// Makes sure a role row is there before grants are written for it. Failures are logged and
// swallowed, so the caller goes on to its own write.
QCoro::Task<void> PermissionApiService::ensureRoleExists(qint64 roleId, std::optional<Role> role)
{
    try {
        // Deleted rows count as present, so a role deleted here is not made again by a change to
        // its permissions.
        const std::optional<Role> stored = co_await m_roles->byIdIncludingDeleted(QVariant(roleId));
        if (stored)
            co_return;
        Role made = role.value_or(Role());
        // The id passed in wins over any id inside `role`. Without a `role` the row gets a
        // placeholder name, such as "Role 12" for id 12.
        made.id = roleId;
        if (!role)
            made.nom = QStringLiteral("Role %1").arg(roleId);
        if (!made.createdAt)
            made.createdAt = PreciseDateTime::now();
        if (!made.updatedAt)
            made.updatedAt = PreciseDateTime::now();
        co_await m_roles->insertOrUpdate(made, true);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("⚠️ PermissionApiService: rôle local - %1").arg(QString::fromUtf8(e.what()));
    }
}

// Stores a grant either as waiting to be sent (`synced` false) or as agreed with the back end
// (`synced` true). Exceptions reach the caller.
QCoro::Task<void> PermissionApiService::writeGrant(qint64 roleId, QString key, bool synced)
{
    RolePermission grant;
    grant.roleId = roleId;
    grant.permission = key;
    grant.createdAt = PreciseDateTime::now();
    grant.updatedAt = grant.createdAt;
    co_await m_grants->insertOrUpdate(grant, synced);
}

// Undoes a local change the back end refused. `assigned` is the state that change asked for, so
// true takes the grant away and false writes it back as synced. A failure here is logged and not
// passed on.
QCoro::Task<void> PermissionApiService::rollback(qint64 roleId, QString key, bool assigned)
{
    try {
        if (assigned)
            co_await m_grants->markPendingDelete(roleId, key);
        else
            co_await writeGrant(roleId, key, true);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("⚠️ PermissionApiService: annulation - %1").arg(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<PermissionApiService::Sent> PermissionApiService::postToggle(qint64 roleId, QString key, bool assign)
{
    HttpRequest request =
        HttpRequest::post(togglePath(roleId), QJsonObject{{QStringLiteral("permission"), key},
                                                          {QStringLiteral("assign"), assign}});
    // Error statuses must come back as responses too: the status and body are what separate a
    // refusal from a change that should stay waiting.
    request.withAccept(AcceptPolicy::Below600);
    const HttpResult result = co_await send(std::move(request));
    const HttpResponse *response = result.anyResponse();
    Sent sent;
    // No response at all means the back end gave no verdict, so the change is kept rather than
    // refused.
    if (!response) {
        sent.outcome = WriteOutcome::keptOutcome(QStringLiteral("Réseau indisponible"));
        co_return sent;
    }
    const ApiEnvelope envelope = ApiEnvelope::fromResponse(*response);
    // Both conditions are needed: a 200 whose envelope reports failure is not accepted, nor is any
    // other status, even with a success flag.
    const bool accepted = response->status == 200 && envelope.successFlag();
    sent.outcome = WriteOutcome::fromAnswer(true, response->status, accepted, envelope.body().toVariantMap());
    if (accepted) {
        sent.assigned = envelope.body().value(QStringLiteral("assigned")).toBool();
        if (sent.outcome.message.isEmpty())
            sent.outcome.message = QStringLiteral("Opération réussie");
    }
    co_return sent;
}

// Works in a fixed order: check, store locally, send, then settle the stored row. The checks
// return before anything is written, so a change refused by them needs no rollback.
QCoro::Task<PermissionApiService::Toggle> PermissionApiService::toggleRolePermission(qint64 roleId, QString key,
                                                                                     bool assign,
                                                                                     std::optional<Role> role)
{
    Toggle toggle;
    key = key.trimmed();
    // Starts as the state before the change, so each early refusal reports the old position: a
    // refused grant shows false, a refused withdrawal true.
    toggle.assigned = !assign;
    // A role made offline (a temporary id) takes keys too: they go out once
    // the role has its server id.
    if (roleId == 0 || key.isEmpty()) {
        toggle.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Paramètres invalides"));
        co_return toggle;
    }
    if (!mayAssign()) {
        toggle.outcome = LocalFirstWrites::refusedHere(
            QStringLiteral("Vous n'avez pas la permission de modifier les permissions des rôles"));
        co_return toggle;
    }
    // Applies to withdrawals as well as grants, since `assign` is not looked at.
    if (kPlatformOnlyKeys.contains(key) && !signedInIsPlatformStaff()) {
        toggle.outcome = LocalFirstWrites::refusedHere(
            QStringLiteral("Permission réservée à Brindel. Seuls les administrateurs Brindel peuvent autoriser la "
                           "création ou la suppression d'écoles."));
        co_return toggle;
    }
    if (roleId < 0) {
        // A temporary id names a role made here: without its row there is
        // nothing the change could ever be sent for.
        const std::optional<Role> local = co_await m_roles->byIdIncludingDeleted(QVariant(roleId));
        if (!local) {
            toggle.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Paramètres invalides"));
            co_return toggle;
        }
    }
    // Stored before any request, so the change is still there to be sent later if the network
    // fails. If the local write itself throws, nothing is posted.
    try {
        co_await ensureRoleExists(roleId, role);
        if (assign)
            co_await writeGrant(roleId, key, false);
        else
            co_await m_grants->markPendingDelete(roleId, key);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("❌ PermissionApiService: %1").arg(QString::fromUtf8(e.what()));
        toggle.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Impossible d'enregistrer localement la permission"));
        co_return toggle;
    }
    const QString keptText = assign ? QStringLiteral("Permission assignée localement (en attente de synchronisation)")
                                    : QStringLiteral("Permission retirée localement (en attente de synchronisation)");
    toggle.assigned = assign;
    // A temporary id means nothing to the back end and cannot go into the request path, so the
    // change waits even when online.
    if (!isOnline() || roleId < 0) {
        toggle.outcome = WriteOutcome::keptOutcome(keptText);
        co_return toggle;
    }
    const Sent sent = co_await postToggle(roleId, key, assign);
    toggle.outcome = sent.outcome;
    // The row follows the state the server reports, not the one requested: after a grant answered
    // with `assigned` false, the local row is deleted.
    if (sent.outcome.saved()) {
        toggle.assigned = sent.assigned;
        if (sent.assigned)
            co_await writeGrant(roleId, key, true);
        else
            co_await m_grants->deleteRolePermission(roleId, key);
    } else if (sent.outcome.refused()) {
        co_await rollback(roleId, key, assign);
        toggle.assigned = !assign;
        if (toggle.outcome.message.isEmpty())
            toggle.outcome.message = QStringLiteral("Erreur lors de l'opération");
    } else if (sent.outcome.keptLocally()) {
        // Replaces the outcome's own text, so a failed connection reads the same as working
        // offline.
        toggle.outcome.message = keptText;
    }
    co_return toggle;
}

// Sends the waiting grants and withdrawals of one instance, limited to `roleId` when given. If a
// push is already running it returns at once without waiting for it, so a caller cannot assume its
// rows have gone out.
QCoro::Task<void> PermissionApiService::syncPendingLocalRolePermissions(std::optional<qint64> instanceId,
                                                                        std::optional<qint64> roleId,
                                                                        std::optional<SyncFence> fence)
{
    if (m_pushing || !isOnline() || !instanceId)
        co_return;
    // Set before the first co_await, because another call can enter while this one is suspended.
    m_pushing = true;
    try {
        // Withdrawals go out in a first pass, grants in a second, and each pass reads its rows
        // afresh.
        for (const bool withdrawals : {true, false}) {
            // Another user's changes wait for them.
            const WaitingAuthor author = fence ? fence->sendable() : WaitingAuthor::signedIn();
            const QList<RolePermission> rows = co_await m_grants->unsyncedOf(withdrawals, instanceId, author);
            for (const RolePermission &row : rows) {
                const qint64 rowRole = row.roleId.value_or(0);
                const QString key = row.permission.value_or(QString()).trimmed();
                // A role still under its temporary id is sent first by the
                // roles' push, which moves its grants.
                if (rowRole < 1 || key.isEmpty() || (roleId && *roleId != rowRole))
                    continue;
                const Sent sent = co_await postToggle(rowRole, key, !withdrawals);
                // Checked between the answer and the local writes: if it throws, this answer is
                // not applied and the remaining rows are not sent.
                if (fence)
                    fence->ensureValid();
                // An outcome neither saved nor refused leaves the row untouched, still waiting for
                // the next push.
                if (sent.outcome.saved()) {
                    if (withdrawals)
                        co_await m_grants->deleteRolePermission(rowRole, key);
                    else
                        co_await writeGrant(rowRole, key, true);
                } else if (sent.outcome.refused()) {
                    // Not sent again: the back end keeps its own state.
                    co_await rollback(rowRole, key, !withdrawals);
                }
            }
        }
    } catch (...) {
        // Without this reset an exception would leave the flag set and block every later push from
        // this object.
        m_pushing = false;
        throw;
    }
    m_pushing = false;
}

// Sends a role's waiting changes, rereads its keys and sums up the result in a message for the
// screen. Offline, it only reads the database.
QCoro::Task<PermissionApiService::RoleSync> PermissionApiService::syncRolePermissions(qint64 roleId)
{
    RoleSync sync;
    if (roleId < 1) {
        sync.message = QStringLiteral("Rôle invalide");
        co_return sync;
    }
    sync.offline = !isOnline();
    if (sync.offline) {
        sync.keys = co_await localRolePermissions(roleId);
    } else {
        co_await syncPendingLocalRolePermissions(resolveInstanceId(), roleId);
        // The push has just been done, so `false` avoids a second one.
        sync.keys = co_await rolePermissions(roleId, false);
    }
    // Counted after the push and the read, so the number covers only what is still waiting: with
    // five changes and three accepted, the message says 2.
    sync.pendingCount = co_await countPendingForRole(roleId);
    if (sync.offline)
        sync.message = sync.pendingCount > 0
                           ? QStringLiteral("Hors ligne — %1 modification(s) en attente").arg(sync.pendingCount)
                           : QStringLiteral("Hors ligne — données locales affichées");
    else
        sync.message = sync.pendingCount > 0
                           ? QStringLiteral("Synchronisation partielle (%1 en attente)").arg(sync.pendingCount)
                           : QStringLiteral("Permissions synchronisées");
    co_return sync;
}

// As in localRolePermissions, an id below 1 is answered without a database query;
// countPendingForRole does the same and gives 0.
QCoro::Task<QSet<QString>> PermissionApiService::pendingPermissionKeys(qint64 roleId)
{
    if (roleId < 1)
        co_return QSet<QString>();
    QSet<QString> keys = co_await m_grants->getPendingPermissionKeys(roleId);
    co_return keys;
}

QCoro::Task<qint64> PermissionApiService::countPendingForRole(qint64 roleId)
{
    if (roleId < 1)
        co_return 0;
    const qint64 count = co_await m_grants->countUnsyncedForRole(roleId);
    co_return count;
}

} // namespace app
