/*
 * Serves the roles of an establishment from two places, the back end and the local table. The page
 * and single-role reads store what the back end answers, while `localPage` filters, sorts and cuts
 * the stored rows itself. Creations and renames are committed locally as waiting rows first, and
 * only then does `pushStored` try to send them. `syncConfig` gives the synchronisation step what
 * it needs to build requests and store answers, and the pending and reconcile methods run that
 * machinery again for rows left waiting. `m_pushing` keeps two runs over the waiting rows from
 * overlapping.
 */
#include "app/services/roles/role_api_service.h"

#include "app/database/app_database.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/role_dao.h"
#include "app/database/daos/role_permission_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/database/temporary_ids.h"
#include "app/services/rest/local_first_writes.h"
#include "app/services/rest/row_pusher.h"
#include "app/services/session/jwt_api_service.h"
#include "app/services/sync/sync_push_plans.h"
#include "app/services/users/user_role_names.h"

#include <QDebug>

#include <algorithm>
#include <exception>

namespace app {

namespace {

// The bodies of a creation and a rename hold the name alone.
std::optional<PushPlan> rolePlan(const QVariantMap &row, PushKind kind)
{
    // Stays empty for a deletion, where the id in the plan is enough.
    QJsonObject body;
    if (kind != PushKind::Deletion)
        body.insert(QStringLiteral("nom"), syncplans::columnText(row, "nom").trimmed());
    return syncplans::jsonPlan(kind, RoleApiService::kResource, syncplans::rowId(row), body,
                               syncplans::columnText(row, "nom"));
}

// The plan needs no waiting, but `planPush` must hand back a task. The row comes by value so that
// it lives in the coroutine's own frame.
QCoro::Task<std::optional<PushPlan>> planRolePush(QVariantMap row, PushKind kind)
{
    co_return rolePlan(row, kind);
}

// The JSON is taken by value because the insert may suspend. The DAO is only borrowed and must
// live until the task ends.
QCoro::Task<void> storeServerRole(const RoleDao *dao, QJsonObject json, bool fromServer)
{
    co_await dao->insertOrUpdate(Role::fromJson(json), true, fromServer);
}

// A role the back end lists or answers without an establishment is the
// one the row (or the run) belongs to.
QJsonObject roleWithInstance(const QVariantMap &row, QJsonObject data)
{
    return syncplans::withRowInstance(row, std::move(data));
}

} // namespace

RoleApiService::RoleApiService(RestContext context, AppDatabase *database, QObject *parent)
    : RestServiceBase(QStringLiteral("RoleApiService"), LocalFirstWrites::policy(), std::move(context), parent)
    , m_database(database ? *database : AppDatabase::instance())
{
    // Made here and not in the initialiser list: both members are declared before `m_database`, so
    // at their turn in that list the reference would not be bound yet.
    m_dao = std::make_unique<RoleDao>(m_database);
    m_grants = std::make_unique<RolePermissionDao>(m_database);
}

// Defined where `RoleDao` and `RolePermissionDao` are complete types; the header only declares
// them, and `unique_ptr` needs the full type to delete one.
RoleApiService::~RoleApiService() = default;

QCoro::Task<RoleApiService *> RoleApiService::onInit()
{
    if (!m_initialized) {
        m_initialized = true;
        client();
    }
    co_return this;
}

RoleApiService &RoleApiService::ensureRegistered()
{
    return LocalFirstWrites::registered<RoleApiService>();
}

std::optional<qint64> RoleApiService::establishment() const
{
    return resolveInstanceId();
}

bool RoleApiService::signedInIsPlatformStaff() const
{
    // The cast gives null for no session and for a session of another kind, and both count as not
    // being staff. So does a session without a user.
    const auto *jwt = dynamic_cast<const JwtApiService *>(session());
    if (!jwt)
        return false;
    const std::optional<User> user = jwt->user();
    return user && UserRoleNames::isPlatformStaffLabel(user->roleLabel);
}

QCoro::Task<RestResult<Page<Role>>> RoleApiService::page(ListQuery query)
{
    if (!isOnline()) {
        // Known to be away: no request, the caller reads the local page.
        RestResult<Page<Role>> away;
        // Holds no status code, which tells a back end that was never reached from one that
        // refused.
        away.failure = {{QStringLiteral("success"), false},
                        {QStringLiteral("message"), QStringLiteral("Serveur injoignable")}};
        co_return away;
    }
    // For anyone but the staff `query.instanceId` is ignored. Staff who choose none send no
    // `instance_id`, so the request covers no establishment in particular.
    std::optional<qint64> instanceId = signedInIsPlatformStaff() ? query.instanceId : establishment();
    if (!signedInIsPlatformStaff() && !instanceId) {
        // Nobody but the platform's staff reads roles outside an establishment.
        RestResult<Page<Role>> none;
        Page<Role> empty;
        // Given as a value, not as a failure: the caller sees a successful read with no rows.
        empty.page = query.page;
        empty.perPage = query.pageSize;
        none.value = empty;
        co_return none;
    }
    QUrlQuery url = listQuery(query.page, query.pageSize, query.search);
    if (instanceId)
        url.addQueryItem(QStringLiteral("instance_id"), QString::number(*instanceId));
    HttpRequest request = HttpRequest::get(kResource, url);
    RestResult<ApiEnvelope> answer = co_await exchange(std::move(request), QStringLiteral("la récupération des rôles"));
    RestResult<Page<Role>> out = LocalFirstWrites::failureOf<Page<Role>>(answer);
    if (!answer.ok())
        co_return out;
    // A page that does not read is refused whole: nothing of it is stored.
    if (auto refused = refusedPage(*answer.value, RowShape(), QStringLiteral("les rôles"))) {
        out.failure = *refused;
        co_return out;
    }
    Page<Role> page;
    for (const QJsonValue &item : answer.value->data().toArray()) {
        if (!item.isObject())
            continue;
        Role role = Role::fromJson(item.toObject());
        if (!role.instanceId)
            role.instanceId = instanceId;
        // Added to the page before the store is tried, so a role without an id, or one the table
        // rejects, is still shown.
        page.items.append(role);
        if (!role.id)
            continue;
        try {
            co_await m_dao->insertOrUpdate(role, true, true);
        } catch (const std::exception &) {
            // An unreadable row is skipped; the others are still stored.
        }
    }
    const auto pagination = answer.value->pagination();
    // Without a pagination block the page and size asked for are given back, with 1 as the last
    // page and 0 as the total.
    page.page = pagination ? pagination->currentPage : query.page;
    page.lastPage = pagination ? pagination->lastPage : 1;
    page.perPage = pagination ? pagination->perPage : query.pageSize;
    page.total = pagination ? pagination->total : 0;
    out.value = std::move(page);
    co_return out;
}

QCoro::Task<Page<Role>> RoleApiService::localPage(ListQuery query)
{
    // At least 1, since the page count below divides by it.
    const int size = std::max(1, query.pageSize);
    Page<Role> page;
    page.page = query.page;
    page.perPage = size;
    const bool platform = signedInIsPlatformStaff();
    const std::optional<qint64> instanceId = platform ? query.instanceId : establishment();
    if (!platform && !instanceId)
        co_return page;
    // Must run before the read, which filters on the establishment. The early return above
    // guarantees that `instanceId` holds a value here.
    if (!platform)
        co_await m_dao->backfillNullInstanceIds(*instanceId);
    // The first argument is true only for staff who chose no establishment; everybody else reads
    // one establishment's rows.
    const QList<Role> all = co_await m_dao->getAllRoles(platform && !instanceId, instanceId);
    const QString search = query.search.trimmed().toLower();
    QList<Role> kept;
    for (const Role &role : all) {
        if (!search.isEmpty() && !role.nom.toLower().contains(search))
            continue;
        kept << role;
    }
    // Plain `QString` order compares code units, so capitals come before small letters: "Zone"
    // sorts before "admin". Equal names keep the order of the read.
    std::stable_sort(kept.begin(), kept.end(), [](const Role &a, const Role &b) { return a.nom < b.nom; });
    // With 70 roles and a size of 30, page 3 starts at 60 and holds rows 60 to 69. A page of 0
    // reads as the first, and one past the end starts at the count and stays empty. The product is
    // made in `qsizetype` so that a large page number does not overflow an int.
    const qsizetype first = std::min<qsizetype>(qsizetype(size) * std::max(0, query.page - 1), kept.size());
    for (qsizetype i = first; i < kept.size() && i < first + size; ++i)
        page.items.append(kept.at(i));
    page.total = kept.size();
    // Rounds up: 70 roles by 30 give 99 / 30 = 3 pages, 60 give 89 / 30 = 2. An empty list still
    // counts one page.
    page.lastPage = page.total == 0 ? 1 : int((page.total + size - 1) / size);
    co_return page;
}

QCoro::Task<std::optional<Role>> RoleApiService::role(qint64 id)
{
    if (isOnline()) {
        RestResult<Role> server = co_await get<Role>(kResource, id, QStringLiteral("la récupération du rôle"));
        if (server.ok() && server.value->id) {
            Role found = *server.value;
            if (!found.instanceId)
                found.instanceId = establishment();
            try {
                co_await m_dao->insertOrUpdate(found, true, true);
            } catch (const std::exception &) {
                // Shown all the same.
            }
            co_return found;
        }
    }
    // Reached when offline, when the request failed and when the answer held no id.
    std::optional<Role> local = co_await m_dao->byId(QVariant(id));
    co_return local;
}

QCoro::Task<WriteResult<Role>> RoleApiService::createRole(QString nom)
{
    WriteResult<Role> result;
    const auto instanceId = establishment();
    if (!instanceId) {
        result.outcome = LocalFirstWrites::refusedHere(
            QStringLiteral("Impossible d'enregistrer le rôle : école courante introuvable"));
        co_return result;
    }
    SqliteConnection *db = co_await m_database.database();
    qint64 id = 0;
    {
        UnitOfWork unit(*db);
        // The temporary id is taken in the same unit of work as the insert, so the two are
        // committed together or not at all.
        id = TemporaryIds::take(unit.db());
        Role role;
        role.id = id;
        role.uuid = QStringLiteral("local-%1").arg(id);
        role.nom = nom.trimmed();
        role.instanceId = instanceId;
        role.createdAt = PreciseDateTime::now();
        role.updatedAt = role.createdAt;
        m_dao->insertOrUpdateOn(unit.db(), role, false);
        // Committed, and the unit closed, before the push: `pushStored` is given the id alone and
        // finds the role through the table.
        unit.commit();
    }
    result = co_await pushStored(id);
    co_return result;
}

QCoro::Task<WriteResult<Role>> RoleApiService::updateRole(qint64 id, QString nom)
{
    WriteResult<Role> result;
    // Deleted rows are looked up too, because a role waiting for its deletion may be renamed.
    std::optional<Role> stored = co_await m_dao->byIdIncludingDeleted(QVariant(id));
    if (!stored) {
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Rôle non trouvé localement"));
        co_return result;
    }
    Role role = *stored;
    if (!role.instanceId)
        role.instanceId = establishment();
    if (!role.instanceId) {
        result.outcome = LocalFirstWrites::refusedHere(LocalFirstWrites::kNoEstablishment);
        co_return result;
    }
    role.nom = nom.trimmed();
    role.updatedAt = PreciseDateTime::now();
    SqliteConnection *db = co_await m_database.database();
    {
        UnitOfWork unit(*db);
        // Stored as not synced, in one unit with the cleared deletion mark. Were they apart, a
        // stop between them could leave the new name on a row still due for deletion.
        m_dao->insertOrUpdateOn(unit.db(), role, false);
        // A renamed role is live again: the push renames it, not deletes it.
        SyncedTable::updateRow(unit.db(), kTable, {{QStringLiteral("is_deleted"), 0}}, QVariant(id));
        unit.commit();
    }
    result = co_await pushStored(id);
    co_return result;
}

QCoro::Task<WriteOutcome> RoleApiService::deleteRole(qint64 id)
{
    LocalFirstWrites::DeletionTexts texts;
    texts.notFound = QStringLiteral("Rôle non trouvé");
    texts.removedHere = QStringLiteral("Rôle supprimé localement");
    texts.findsDeleted = false;
    WriteOutcome outcome = co_await LocalFirstWrites::deleteStored<Role>(*this, *m_dao, kTable, id, texts);
    co_return outcome;
}

QCoro::Task<WriteResult<Role>> RoleApiService::pushStored(qint64 id)
{
    const bool online = isOnline();
    WriteResult<Role> result = co_await LocalFirstWrites::pushStored<Role>(*m_dao, kTable, id, online);
    co_return result;
}

QCoro::Task<void> RoleApiService::syncPendingLocalRoles()
{
    // No suspension lies between this test and setting the flag, so a second call on the same
    // thread cannot slip in.
    if (m_pushing || !isOnline())
        co_return;
    m_pushing = true;
    try {
        const auto instanceId = establishment();
        QList<Role> waiting;
        if (instanceId) {
            // Another user's changes wait for them.
            waiting = co_await m_dao->pending(true, instanceId, WaitingAuthor::signedIn());
            waiting += co_await m_dao->pending(false, instanceId, WaitingAuthor::signedIn());
        }
        for (const Role &role : std::as_const(waiting)) {
            if (!role.id || (role.instanceId && role.instanceId != instanceId))
                continue;
            // The connection is asked again for each row, as it may drop while earlier rows are
            // sent.
            co_await pushStoredRow(kTable, QVariant(*role.id), isOnline());
        }
    } catch (...) {
        // Cleared before the exception goes on; left set, it would make later calls return at once
        // without sending anything.
        m_pushing = false;
        throw;
    }
    m_pushing = false;
}

QCoro::Task<bool> RoleApiService::reconcileLocalRolesWithServer()
{
    RowPusher *pusher = RowPusher::current();
    if (!pusher || !isOnline())
        co_return false;
    const bool ran = co_await pusher->runStep(kStep);
    co_return ran;
}

TableSyncConfig RoleApiService::syncConfig() const
{
    // The lambdas below keep this raw pointer, so the configuration must not be used after the
    // service is gone.
    const RoleDao *dao = m_dao.get();
    TableSyncConfig c;
    c.key = QStringLiteral("roles");
    c.resource = kResource;
    c.label = QStringLiteral("rôles");
    c.table = &dao->table();
    c.store = [dao](QJsonObject json, bool fromServer) { return storeServerRole(dao, std::move(json), fromServer); };
    // The JSON is parsed once, outside the write. The returned function only inserts, on the
    // connection it is handed, and so joins whatever transaction is open there.
    c.serverRowWriter = [dao](QJsonObject json) {
        const Role role = Role::fromJson(json);
        return readyWrite([dao, role](SqliteConnection &db) { dao->insertOrUpdateOn(db, role, true, false); });
    };
    // The reconciliation lists and stores every role: no separate pull.
    c.pull = false;
    c.reconcile = true;
    c.reconcilePageSize = kReconcilePageSize;
    c.stopsRun = true;
    c.recordFailures = true;
    c.planPush = [](QVariantMap row, PushKind kind) { return planRolePush(std::move(row), kind); };
    c.serverRow = roleWithInstance;
    return c;
}

} // namespace app
