/*
 * Serves users, their roles, class and group assignments and account actions, from the back end
 * when it answers and, for most reads, from SQLite otherwise. Creating, updating and deleting
 * store the change in a local transaction, end it, and then hand the row to pushStoredRow, so the
 * change is on disk before the network is tried. pushRequest turns such a row into a request, and
 * storeServerUserOn is the common path by which server users reach the tables. Account actions and
 * the connected-users list go straight to the back end and need it to answer.
 */
#include "app/services/users/user_api_service.h"

#include "app/core/service_registry.h"
#include "app/data/instance_scope.h"
#include "app/database/app_database.h"
#include "app/database/daos/role_dao.h"
#include "app/database/daos/school_dao.h"
#include "app/database/daos/user_dao.h"
#include "app/database/daos/utilisateur_classe_dao.h"
#include "app/database/daos/utilisateur_groupe_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_savepoint.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/database/temporary_ids.h"
#include "app/services/rest/row_pusher.h"
#include "app/services/session/jwt_api_service.h"
#include "app/services/users/user_json_reader.h"
#include "app/services/users/user_role_names.h"
#include "app/utils/json_reader.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>

#include <stdexcept>

namespace app {

namespace {

const QString kUsersNoEstablishment = QStringLiteral("Aucun établissement sélectionné");
const QString kUsersInvalidId = QStringLiteral("ID utilisateur invalide");
const QString kUsersConnectionError = QStringLiteral("Erreur de connexion");
const QString kUsersLocalReadError = QStringLiteral("Erreur lors de la lecture des données locales");

// noquote keeps Qt from putting the line in quotation marks and escaping its contents.
void logUserLine(const QString &line)
{
    qDebug().noquote() << line;
}

RestPolicy userPolicy()
{
    RestPolicy policy;
    policy.connectTimeout = std::chrono::milliseconds(10000);
    policy.receiveTimeout = std::chrono::milliseconds(10000);
    return policy;
}

// A NULL column becomes empty text, so a request body built from it carries an empty string rather
// than a JSON null.
QString userRowText(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    return value.isNull() ? QString() : value.toString();
}

QJsonArray userIdArray(const QList<qint64> &ids)
{
    QJsonArray out;
    for (qint64 id : ids)
        out.append(id);
    return out;
}

} // namespace

// ---------------------------------------------------------------------------

struct UserApiService::Reply
{
    // Stays false when no response came at all. The status is then 0 and the body empty, which
    // lets callers tell a lost connection from an answer that says no.
    bool answered = false;
    int status = 0;
    QJsonObject body;
    QJsonValue data;
    // A 2xx status is not enough: the body must also carry "success" as a JSON true. toBool()
    // gives false for another type, so a 1 or the text "true" does not count as accepted.
    bool accepted() const { return answered && status >= 200 && status < 300 && body.value(QStringLiteral("success")).toBool(); }
    QString message() const { return body.value(QStringLiteral("message")).toString(); }
};

// The user is left out of a refused write, so a caller does not take the stored row for the result
// of the change. The temporary password appears as a key only when there is one to show.
QVariantMap UserApiService::UserWrite::toResultMap() const
{
    QVariantMap result = outcome.toResultMap();
    if (user && !outcome.refused())
        result.insert(QStringLiteral("data"), userToApiFormat(*user));
    if (!temporaryPassword.isEmpty())
        result.insert(QStringLiteral("temporary_password"), temporaryPassword);
    return result;
}

// The DAOs are built on m_database, not on the constructor's argument, so that member has to be
// declared before them: members are initialised in declaration order, whatever the order written
// here.
UserApiService::UserApiService(RestContext context, AppDatabase *database, QObject *parent)
    : RestServiceBase(QStringLiteral("UserApiService"), userPolicy(), std::move(context), parent)
    , m_database(database ? *database : AppDatabase::instance())
    , m_users(std::make_unique<UserDao>(m_database))
    , m_roles(std::make_unique<RoleDao>(m_database))
    , m_schools(std::make_unique<SchoolDao>(m_database))
    , m_classes(std::make_unique<UtilisateurClasseDao>(m_database))
    , m_groupes(std::make_unique<UtilisateurGroupeDao>(m_database))
{
}

// Defined here because destroying the unique_ptr members needs the complete DAO types, which this
// source includes.
UserApiService::~UserApiService() = default;

// The flag makes repeated calls harmless: the first one asks for the client, later ones just
// return the service.
QCoro::Task<UserApiService *> UserApiService::onInit()
{
    if (!m_initialized) {
        m_initialized = true;
        client();
    }
    co_return this;
}

// Throws when the service is not registered, so callers get a reference and need no null check.
UserApiService &UserApiService::to()
{
    UserApiService *service = ServiceRegistry::instance().findOrNull<UserApiService>();
    if (!service)
        throw std::logic_error("UserApiService n'est pas enregistré");
    return *service;
}

// ---- Shared rules ----------------------------------------------------------

std::optional<qint64> UserApiService::targetIdOf(const User &user)
{
    // Zero is treated like an absent id. Negative ids pass, since they stand for users created
    // here that the back end has not numbered yet.
    if (!user.id || *user.id == 0)
        return std::nullopt;
    return user.id;
}

// Only 1 to 4 have a fixed meaning here. Another id gives none, which createUser stores as no
// role, while updateUser then keeps the role the user had.
std::optional<UserRole> UserApiService::roleOfId(qint64 roleId)
{
    switch (roleId) {
    case 1:
        return UserRole::admin;
    case 2:
        return UserRole::teacher;
    case 3:
        return UserRole::parent;
    case 4:
        return UserRole::student;
    default:
        return std::nullopt;
    }
}

// Builds the map in the shape of the back end's user objects, so readers can treat a local user
// like a fetched one. Absent optionals become null values under their key instead of leaving the
// key out; an absent id becomes 0.
QVariantMap UserApiService::userToApiFormat(const User &user)
{
    const auto opt = [](const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(); };
    const auto optId = [](const std::optional<qint64> &v) { return v ? QVariant(*v) : QVariant(); };
    QVariantMap out;
    out.insert(QStringLiteral("id"), user.id.value_or(0));
    out.insert(QStringLiteral("uuid"), opt(user.uuid));
    out.insert(QStringLiteral("code"), user.code);
    out.insert(QStringLiteral("nom"), user.nom);
    out.insert(QStringLiteral("prenom"), user.prenom);
    out.insert(QStringLiteral("email"), user.email);
    out.insert(QStringLiteral("telephone"), user.telephone);
    out.insert(QStringLiteral("photo"), opt(user.photo));
    out.insert(QStringLiteral("adresse"), opt(user.adresse));
    out.insert(QStringLiteral("genre"), user.genre);
    out.insert(QStringLiteral("profession"), opt(user.profession));
    out.insert(QStringLiteral("role_id"), optId(user.roleId));
    // The nested object depends on the role being known, not on its id: a user with role_id 9 and
    // no role gets a null "role" while "role_id" still says 9.
    out.insert(QStringLiteral("role"), user.role ? QVariant(QVariantMap{{QStringLiteral("id"), optId(user.roleId)},
                                                                         {QStringLiteral("nom"), userRoleName(*user.role)}})
                                                 : QVariant());
    out.insert(QStringLiteral("instance_id"), optId(user.instanceId));
    // The same name goes out under three keys, so a reader finds it whichever of them it looks up.
    for (const char *key : {"instance_nom", "instance_name", "ecole"})
        out.insert(QString::fromLatin1(key), opt(user.instanceName));
    // Depends on the id alone. A school with an id but no name still gives an object, with a null
    // "nom".
    out.insert(QStringLiteral("instance"),
               user.instanceId ? QVariant(QVariantMap{{QStringLiteral("id"), *user.instanceId},
                                                      {QStringLiteral("nom"), opt(user.instanceName)}})
                               : QVariant());
    out.insert(QStringLiteral("is_deleted"), user.isDeleted);
    out.insert(QStringLiteral("is_valide"), user.isValide);
    out.insert(QStringLiteral("status_compte"), user.statusCompte);
    out.insert(QStringLiteral("nbre_ecole"), optId(user.nbreEcole));
    out.insert(QStringLiteral("created_at"), user.createdAt.toIso());
    out.insert(QStringLiteral("updated_at"), user.updatedAt.toIso());
    return out;
}

// ---- Session -----------------------------------------------------------------

std::optional<QString> UserApiService::signedInRoleLabel() const
{
    // The label is known only to the JWT session. The cast gives null for another kind of session
    // and for no session at all, and both end as "no label".
    const auto *jwt = dynamic_cast<const JwtApiService *>(session());
    if (!jwt)
        return std::nullopt;
    const std::optional<User> user = jwt->user();
    if (!user)
        return std::nullopt;
    return user->roleLabel;
}

bool UserApiService::signedInIsPlatformUser() const
{
    return UserRoleNames::isPlatformStaffLabel(signedInRoleLabel());
}

// ---- Requests ----------------------------------------------------------------

QCoro::Task<UserApiService::Reply> UserApiService::call(HttpRequest request)
{
    // Reduces an exchange to a Reply without judging it: a response is recorded with its status
    // and body, and accepted() decides later. With no response the defaults stand, so callers can
    // read reply fields without testing the result first.
    const HttpResult result = co_await send(std::move(request));
    Reply reply;
    if (const HttpResponse *response = result.anyResponse()) {
        reply.answered = true;
        reply.status = response->status;
        reply.body = response->object();
        reply.data = reply.body.value(QStringLiteral("data"));
    }
    co_return reply;
}

// ---- Reads -------------------------------------------------------------------

std::optional<qint64> UserApiService::readInstance(const UserQuery &query) const
{
    // With allInstances the id is passed on as given, so none means no restriction by
    // establishment. Otherwise resolveInstanceId settles which one applies. serverPage and
    // localList both use this, which keeps the two sources on the same scope.
    if (query.allInstances)
        return query.instanceId;
    return resolveInstanceId(query.instanceId);
}

QStringList UserApiService::roleNamesOf(const UserQuery &query)
{
    // The list takes precedence and the single filter counts only when no usable name is left in
    // it. {" ", "parent "} with the filter "admin" gives just "parent"; {" "} with the same filter
    // gives "admin".
    QStringList names;
    for (const QString &name : query.roleNoms) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            names << trimmed;
    }
    if (names.isEmpty() && !query.roleFilter.trimmed().isEmpty())
        names << query.roleFilter.trimmed();
    return names;
}

QCoro::Task<RestResult<Page<User>>> UserApiService::serverPage(UserQuery query)
{
    // Names, status and establishment are added only when set, so an absent filter is left out of
    // the address instead of being sent empty.
    QUrlQuery url = listQuery(query.page, query.perPage, query.search);
    const QStringList names = roleNamesOf(query);
    // One name and several names travel under different parameters: "parent" goes as role_filter,
    // "parent" and "teacher" together as role_noms "parent,teacher".
    if (names.size() == 1)
        url.addQueryItem(QStringLiteral("role_filter"), names.first());
    else if (names.size() > 1)
        url.addQueryItem(QStringLiteral("role_noms"), names.join(QLatin1Char(',')));
    if (!query.statusFilter.isEmpty())
        url.addQueryItem(QStringLiteral("status_filter"), query.statusFilter);
    if (const auto instance = readInstance(query))
        url.addQueryItem(QStringLiteral("instance_id"), QString::number(*instance));
    RestResult<ApiEnvelope> answer =
        co_await exchange(HttpRequest::get(kResource, url), QStringLiteral("le chargement des utilisateurs"));
    RestResult<Page<User>> out;
    // Copied before the test, so the early return below already carries the reason to the caller.
    out.failure = answer.failure;
    out.error = answer.error;
    if (!answer.ok())
        co_return out;
    // A page that does not read is a back-end error, never "offline", and
    // nothing of it is stored.
    if (auto refused = refusedPage(*answer.value, RowShape(), QStringLiteral("les utilisateurs"))) {
        out.failure = *refused;
        co_return out;
    }
    const QJsonArray items = answer.value->data().toArray();
    Page<User> page;
    for (const QJsonValue &item : items) {
        // The List policy is used for display, while storing reads the same objects again with the
        // Store policy. Unreadable entries, entries that are not objects and the platform's own
        // staff are skipped without failing the page.
        const std::optional<User> user = UserJsonReader::read(item.toObject(), UserJsonReader::Policy::List);
        if (!user || !item.isObject() || UserRoleNames::isPlatformStaffLabel(user->roleLabel))
            continue;
        page.items.append(*user);
    }
    // These values hold when the answer brings no pagination: the page asked for, with as many
    // users as were kept. When pagination is present its numbers replace them, so the total then
    // counts the whole result and not just this page.
    page.page = query.page;
    page.perPage = query.perPage;
    page.total = page.items.size();
    if (const auto pagination = answer.value->pagination()) {
        page.total = pagination->total;
        page.page = pagination->currentPage;
        page.perPage = pagination->perPage;
        page.lastPage = pagination->lastPage;
    }
    // The raw items are handed over, not the filtered page. Platform staff can therefore reach the
    // local table, which is why localList applies the same filter again when it reads.
    cachePageInBackground(items);
    out.value = std::move(page);
    co_return out;
}

QCoro::Task<Page<User>> UserApiService::localPage(UserQuery query)
{
    // A Page has no room for an error, so a failed local read becomes an exception here, where
    // getUsers and getLocalUsers return it in the list's message.
    const UserList list = co_await localList(std::move(query));
    if (!list.success)
        throw std::runtime_error(kUsersLocalReadError.toStdString());
    co_return list.page;
}

QCoro::Task<UserApiService::UserList> UserApiService::getUsers(UserQuery query)
{
    // Offline, the query goes straight to the local tables and no push is tried.
    if (!isOnline()) {
        UserList local = co_await localList(query);
        co_return local;
    }
    bool syncedBefore = false;
    if (!query.skipPendingSync) {
        // Waiting changes go out before the page is fetched, or the server's list would come back
        // without them. skipPendingSync leaves this out, for callers that do not want a push with
        // their read.
        const qint64 waiting = co_await m_users->countUnsynced();
        if (waiting > 0)
            co_await syncPendingLocalUsers();
        // Set once the check has been made, even when nothing was waiting, so it does not tell
        // whether something was actually sent.
        syncedBefore = true;
    }
    // A failure of the request or of reading its page leads to the local list for the same query.
    // fromServer is not set on that path, so the caller can tell the two sources apart.
    RestResult<Page<User>> server = co_await serverPage(query);
    if (!server.ok()) {
        UserList local = co_await localList(query);
        co_return local;
    }
    UserList list;
    list.success = true;
    list.fromServer = true;
    list.syncedBeforeLoad = syncedBefore;
    list.page = std::move(*server.value);
    co_return list;
}

QCoro::Task<UserApiService::UserList> UserApiService::getLocalUsers(UserQuery query)
{
    // Drops the list of role names, which would take precedence in roleNamesOf, so that the single
    // roleFilter decides here.
    query.roleNoms.clear();
    UserList local = co_await localList(std::move(query));
    co_return local;
}

// Answers a query from the tables alone, in the same form as the server path. Names of roles and
// schools are filled in after the page is read, each by its own lookup, and an error ends in a
// failed list with a message instead of an exception.
QCoro::Task<UserApiService::UserList> UserApiService::localList(UserQuery query)
{
    UserList list;
    try {
        UserDao::PageQuery local;
        local.allInstances = query.allInstances;
        local.instanceId = readInstance(query);
        // Page and size are raised to at least 1. The size is a divisor further down, so a 0 must
        // not get through.
        local.page = std::max(1, query.page);
        local.pageSize = std::max(1, query.perPage);
        const QList<qint64> roleIds = co_await localRoleIds(roleNamesOf(query));
        if (!roleIds.isEmpty())
            local.roleIds = roleIds;
        if (!query.search.isEmpty())
            local.search = query.search;
        if (!query.statusFilter.isEmpty())
            local.statusFilter = query.statusFilter;
        const PageResult<User> rows = co_await m_users->queryUsersPage(local);
        QList<User> users = co_await withLocalRoleNames(rows.items);
        users = co_await withLocalSchoolNames(std::move(users));
        // The staff test comes after withLocalRoleNames because it looks at the label, which that
        // step may have just filled in or replaced.
        for (const User &user : std::as_const(users))
            if (!UserRoleNames::isPlatformStaffLabel(user.roleLabel))
                list.page.items.append(user);
        list.page.total = rows.total;
        list.page.page = local.page;
        list.page.perPage = local.pageSize;
        // Rounds up: 41 rows at 20 a page give (41 + 19) / 20 = 3 pages, and 40 rows give 59 / 20
        // = 2. An empty result still counts as one page.
        list.page.lastPage = rows.total == 0 ? 1 : int((rows.total + local.pageSize - 1) / local.pageSize);
        list.success = true;
    } catch (const std::exception &e) {
        logUserLine(QStringLiteral("❌ UserApiService: lecture locale - %1").arg(QString::fromUtf8(e.what())));
        // Starts over from a fresh list, so users added before the error are not returned beside a
        // failure message.
        list = UserList{};
        list.message = kUsersLocalReadError;
    }
    co_return list;
}

// Translates role names into the ids of local roles, since the user query filters by id. A name is
// first matched exactly against its known spellings, and only when that finds nothing as a part of
// a role's name.
QCoro::Task<QList<qint64>> UserApiService::localRoleIds(QStringList names) const
{
    QList<qint64> ids;
    try {
        SqliteConnection *db = co_await m_database.database();
        for (const QString &name : std::as_const(names)) {
            const QStringList candidates = UserRoleNames::localCandidates(name);
            // One placeholder is made per spelling, so the names are bound as values and do not
            // become part of the SQL text. Two spellings give "IN (?, ?)".
            QStringList marks;
            QVariantList values;
            for (const QString &candidate : candidates) {
                marks << QStringLiteral("?");
                values << candidate;
            }
            // Bound last because its placeholder, the one for is_deleted, follows the list in the
            // statement. Moving it would shift the spellings by one place.
            values << 0;
            QList<QVariantMap> rows = db->query(
                QStringLiteral("SELECT id, nom FROM roles WHERE LOWER(nom) IN (%1) AND is_deleted = ?")
                    .arg(marks.join(QStringLiteral(", "))),
                values);
            // The looser search: "surveil" would find a role called "surveillant". It runs only
            // after the exact match failed, so that a precise name does not also bring in longer
            // names containing it.
            if (rows.isEmpty())
                rows = db->query(QStringLiteral("SELECT id, nom FROM roles WHERE LOWER(nom) LIKE ? AND is_deleted = ?"),
                                 {QStringLiteral("%") + name.trimmed().toLower() + QStringLiteral("%"), 0});
            for (const QVariantMap &row : std::as_const(rows)) {
                const std::optional<qint64> id = json::integerOrText(row.value(QStringLiteral("id")));
                // Two names can lead to the same role, and a loose match can bring several, so an
                // id already found is not added twice. Ids that cannot be read are passed over.
                if (id && !ids.contains(*id))
                    ids.append(*id);
            }
        }
    } catch (const std::exception &e) {
        logUserLine(QStringLiteral("⚠️ UserApiService: rôles locaux illisibles - %1").arg(QString::fromUtf8(e.what())));
        // Ids found before the error are dropped as well: a partial list would narrow the page to
        // some of the roles asked for.
        ids.clear();
    }
    co_return ids;
}

QCoro::Task<QList<User>> UserApiService::withLocalRoleNames(QList<User> users) const
{
    // Remembers the lookup for each role id, including those that found nothing, so a page of 50
    // users sharing 3 roles makes 3 lookups.
    QHash<qint64, std::optional<QString>> names;
    for (User &user : users) {
        if (!user.roleId)
            continue;
        if (!names.contains(*user.roleId)) {
            std::optional<QString> name;
            try {
                const std::optional<Role> role = co_await m_roles->byId(*user.roleId);
                if (role && !role->nom.trimmed().isEmpty())
                    name = role->nom;
            } catch (const std::exception &) {
            }
            // Stored outside the try block, so a role that is absent, unnamed or unreadable is
            // remembered as none and is not looked up again for the next user.
            names.insert(*user.roleId, name);
        }
        const std::optional<QString> name = names.value(*user.roleId);
        if (!name)
            continue;
        // The label from the roles table replaces the one the user came with. The role itself
        // changes only when the name can be classified; a custom name leaves the earlier value in
        // place.
        user.roleLabel = *name;
        if (const auto role = UserRoleNames::classify(*name))
            user.role = role;
    }
    co_return users;
}

// Fills in school names in two passes: the first collects names for the ids that need one, the
// second writes them into users whose name is blank. A name already present is kept, and a failed
// lookup leaves the user unnamed without failing the list.
QCoro::Task<QList<User>> UserApiService::withLocalSchoolNames(QList<User> users) const
{
    if (users.isEmpty())
        co_return users;
    QHash<qint64, QString> names;
    // Holds the ids already looked up, found or not. The names map alone would not do, since a
    // school that was not found leaves no entry there and would be asked for again.
    QSet<qint64> asked;
    for (const User &user : std::as_const(users)) {
        if (!user.instanceId || !user.instanceName.value_or(QString()).trimmed().isEmpty() ||
            asked.contains(*user.instanceId))
            continue;
        asked.insert(*user.instanceId);
        try {
            const std::optional<School> school = co_await m_schools->byId(*user.instanceId);
            if (school && !school->nom.trimmed().isEmpty())
                names.insert(*user.instanceId, school->nom.trimmed());
        } catch (const std::exception &) {
        }
    }
    // The signed-in user's own school may be absent from the local table, so its name is taken
    // from the session. It comes second and does not replace a name the table gave.
    if (const auto *jwt = dynamic_cast<const JwtApiService *>(session())) {
        if (const std::optional<User> me = jwt->user()) {
            const QString name = me->instanceName.value_or(QString()).trimmed();
            if (me->instanceId && !name.isEmpty() && !names.contains(*me->instanceId))
                names.insert(*me->instanceId, name);
        }
    }
    if (names.isEmpty())
        co_return users;
    for (User &user : users)
        if (user.instanceId && user.instanceName.value_or(QString()).trimmed().isEmpty() &&
            names.contains(*user.instanceId))
            user.instanceName = names.value(*user.instanceId);
    co_return users;
}

void UserApiService::cachePageInBackground(QJsonArray items)
{
    // The entries are taken out before the coroutine starts, keeping objects only, so what runs in
    // the background owns its data and does not depend on the caller's array.
    QList<QJsonObject> page;
    for (const QJsonValue &item : std::as_const(items))
        if (item.isObject())
            page << item.toObject();
    // Started now, not awaited: the list is shown as soon as it came.
    [](QPointer<UserApiService> self, QList<QJsonObject> rows) -> QCoro::Task<void> {
        // The service and the rows are parameters, not captures: the lambda object ends with this
        // statement, while the coroutine keeps its own copies of parameters. The QPointer turns
        // null if the service has been destroyed.
        if (!self || rows.isEmpty())
            co_return;
        try {
            const QStringList failures = co_await self->storeListedUsers(std::move(rows), true);
            for (const QString &failure : failures)
                if (!failure.isEmpty())
                    logUserLine(QStringLiteral("⚠️ UserApiService: %1").arg(failure));
        } catch (const std::exception &e) {
            // Nobody awaits this task, so an exception has to be dealt with here. A failed cache
            // write costs only a log line, because the page itself was already on its way to the
            // caller.
            logUserLine(QStringLiteral("❌ UserApiService: page non enregistrée - %1").arg(QString::fromUtf8(e.what())));
        }
    }(QPointer<UserApiService>(this), std::move(page));
}

// Stores one server user in a transaction of its own. False means either that the object could not
// be read or had no id, or that the local row was kept because of unsent changes; getUser uses
// this to choose which version to show.
QCoro::Task<bool> UserApiService::storeServerUser(QJsonObject json, bool fromServer) const
{
    const std::optional<User> user = UserJsonReader::read(json, UserJsonReader::Policy::Store);
    if (!user || !user->id)
        co_return false;
    // Found before the transaction opens, so between opening and commit there is nothing but
    // synchronous database work.
    const std::optional<qint64> fallback = currentUserInstanceId();
    SqliteConnection *db = co_await m_database.database();
    UnitOfWork unit(*db);
    const bool stored = storeServerUserOn(unit.db(), json, *user, fromServer, fallback);
    unit.commit();
    co_return stored;
}

// Writes the user, its role's name and its assignments on the caller's connection and leaves the
// commit to the caller. That is what lets a single user, a whole page and a pushed row share the
// same steps.
bool UserApiService::storeServerUserOn(SqliteConnection &db, const QJsonObject &json, const User &user,
                                       bool fromServer, std::optional<qint64> fallbackInstance) const
{
    // A user with unsent changes keeps them, and its assignments with them.
    if (!m_users->insertOrUpdateOn(db, user, true, fromServer))
        return false;
    // The user's own establishment comes first. The fallback, the signed-in user's, only fills a
    // gap, so that the role and the links below are not stored without one when it is known.
    const std::optional<qint64> instance = user.instanceId ? user.instanceId : fallbackInstance;
    // The role's name is noted so that local lists can show it later. The sources are tried in
    // order: the answer's "role" object, the label read with the user, then the name of the known
    // role. A teacher is noted as "enseignant" instead of the name userRoleName gives.
    if (user.roleId && *user.roleId > 0) {
        QString label;
        const QJsonValue role = json.value(QStringLiteral("role"));
        if (role.isObject())
            label = role.toObject().value(QStringLiteral("nom")).toVariant().toString().trimmed();
        if (label.isEmpty())
            label = user.roleLabel.value_or(QString()).trimmed();
        if (label.isEmpty() && user.role)
            label = *user.role == UserRole::teacher ? QStringLiteral("enseignant") : userRoleName(*user.role);
        if (!label.isEmpty())
            m_roles->noteRoleNameOn(db, *user.roleId, label, instance);
    }
    // An answer without the list leaves the stored assignments alone. A list that is present
    // replaces them, even when it is empty, so the two cases must not be merged.
    const UserJsonReader::Assignments classes = UserJsonReader::classesOf(json);
    if (classes.present)
        m_classes->links().replaceForOn(db, classes.ids, instance, true, *user.id, classes.names);
    const UserJsonReader::Assignments groupes = UserJsonReader::groupesOf(json);
    if (groupes.present)
        m_groupes->links().replaceForOn(db, groupes.ids, instance, true, *user.id, groupes.names);
    return true;
}

// Looks the user up on the back end first and stores what came, then falls back to the local row
// when offline or when the answer was not usable. Deleted rows are found too, so callers have to
// look at isDeleted themselves.
QCoro::Task<UserApiService::UserRead> UserApiService::getUser(qint64 id)
{
    UserRead read;
    try {
        bool answeredWithError = false;
        QString errorMessage;
        if (isOnline()) {
            const Reply reply = co_await call(HttpRequest::get(itemPath(kResource, id)));
            // Requires 200 itself, so another 2xx status goes on to the local row even though
            // accepted() would take it.
            if (reply.accepted() && reply.status == 200) {
                read.success = true;
                read.fromServer = true;
                if (reply.data.isObject()) {
                    read.serverObject = reply.data.toObject();
                    read.user = UserJsonReader::read(read.serverObject, UserJsonReader::Policy::Store);
                    if (read.user) {
                        // Stored before returning, because callers rely on it:
                        // getClasseIdsForUser, getGroupeIdsForUser and updateUser call getUser and
                        // then read the tables again.
                        const bool stored = co_await storeServerUser(read.serverObject, true);
                        // Kept under the conflict rule: the local version,
                        // with its unsent changes, is the one to edit.
                        std::optional<User> local;
                        if (!stored)
                            local = co_await m_users->byIdIncludingDeleted(id);
                        if (local)
                            read.user = local;
                    }
                }
                co_return read;
            }
            // Covers no response and statuses outside 2xx. A 2xx answer that was not usable is not
            // counted, so without a local row the message is then "not found" rather than the
            // answer's own text.
            answeredWithError = !reply.answered || reply.status < 200 || reply.status >= 300;
            errorMessage = reply.message();
        }
        const std::optional<User> local = co_await m_users->byIdIncludingDeleted(id);
        if (local) {
            read.success = true;
            read.user = local;
            co_return read;
        }
        // Reached only without a local row. After an error the back end's own message is
        // preferred, with the general connection text standing in when it sent none.
        read.message = answeredWithError ? (errorMessage.isEmpty() ? kUsersConnectionError : errorMessage)
                                         : QStringLiteral("Utilisateur non trouvé");
    } catch (const std::exception &e) {
        logUserLine(QStringLiteral("❌ UserApiService: lecture de l'utilisateur %1 - %2").arg(id).arg(QString::fromUtf8(e.what())));
        // Reset as a whole, so a server object read before the exception is not returned together
        // with the failure.
        read = UserRead{};
        read.message = QStringLiteral("Erreur inattendue");
    }
    co_return read;
}

QCoro::Task<QList<qint64>> UserApiService::getClasseIdsForUser(qint64 id)
{
    // An empty local list can mean "no classes" or "not loaded yet", and the table cannot tell
    // which. When online, getUser is therefore called for its side effect of storing the
    // assignments, and the table is read a second time.
    QList<qint64> ids = co_await m_classes->getClasseIdsForUtilisateur(id);
    if (ids.isEmpty() && isOnline()) {
        const UserRead read = co_await getUser(id);
        if (read.success)
            ids = co_await m_classes->getClasseIdsForUtilisateur(id);
    }
    co_return ids;
}

QCoro::Task<QList<qint64>> UserApiService::getGroupeIdsForUser(qint64 id)
{
    // The same two steps as for classes: the local links first, then a fetch that stores them and
    // a second read. A failed fetch leaves the empty list.
    QList<qint64> ids = co_await m_groupes->getGroupeIdsForUtilisateur(id);
    if (ids.isEmpty() && isOnline()) {
        const UserRead read = co_await getUser(id);
        if (read.success)
            ids = co_await m_groupes->getGroupeIdsForUtilisateur(id);
    }
    co_return ids;
}

QCoro::Task<std::optional<QString>> UserApiService::localRoleLabel(qint64 roleId) const
{
    // Ids of zero or below have no role to look up.
    if (roleId <= 0)
        co_return std::nullopt;
    try {
        const std::optional<Role> role = co_await m_roles->byId(roleId);
        // A blank name counts as no label. A read error ends the same way, because the label is an
        // extra: createUser then stores none and updateUser keeps the earlier one, and neither
        // write is stopped by it.
        if (role && !role->nom.trimmed().isEmpty())
            co_return role->nom.trimmed();
    } catch (const std::exception &) {
    }
    co_return std::nullopt;
}

// Offers the roles a user may be given, from the back end when its answer can be used and from the
// local table otherwise. The signed-in user's kind and establishment are read once at the start,
// so one view of them governs the filter, the caching and the local fallback.
QCoro::Task<UserApiService::RoleList> UserApiService::getRoles()
{
    const bool platform = signedInIsPlatformUser();
    const std::optional<qint64> own = currentUserInstanceId();
    if (isOnline()) {
        try {
            const Reply reply = co_await call(HttpRequest::get(kResource + QStringLiteral("/roles")));
            const QJsonValue data = reply.body.value(QStringLiteral("data"));
            const QJsonValue instances = reply.body.value(QStringLiteral("instances"));
            // An absent or null list is taken as empty, but a value of another type makes the
            // whole answer unusable and leads to the local roles.
            const bool dataUsable = data.isArray() || data.isUndefined() || data.isNull();
            const bool instancesUsable = instances.isArray() || instances.isUndefined() || instances.isNull();
            if (reply.accepted() && reply.status == 200 && dataUsable && instancesUsable) {
                RoleList list;
                list.success = true;
                list.fromServer = true;
                list.instances = instances.toArray().toVariantList();
                QList<QJsonObject> items;
                for (const QJsonValue &item : data.toArray()) {
                    if (!item.isObject())
                        continue;
                    const QJsonObject object = item.toObject();
                    // Collected before the filters below, so the cache receives the roles this
                    // user is not shown as well.
                    items << object;
                    const QVariantMap map = json::toVariantMap(object);
                    RoleOption option;
                    option.id = json::wholeNumber(json::at(map, QStringLiteral("id"))).value_or(0);
                    // Catches ids that are absent or not whole numbers too, since those became 0
                    // just above. Such a role could not be sent back as a choice.
                    if (option.id <= 0)
                        continue;
                    option.uuid = json::text(json::at(map, QStringLiteral("uuid")));
                    option.nom = json::textOr(json::at(map, QStringLiteral("nom")));
                    option.instanceId = json::wholeNumber(json::at(map, QStringLiteral("instance_id")));
                    option.instanceNom = json::text(json::at(map, QStringLiteral("instance_nom")));
                    // Outside the platform's own staff: the establishment's
                    // roles only, and never the platform's role.
                    if (!platform && (UserRoleNames::isPlatformStaffLabel(option.nom) ||
                                      (option.instanceId && option.instanceId != own)))
                        continue;
                    list.roles << option;
                }
                [](QPointer<UserApiService> self, QList<QJsonObject> roles,
                   std::optional<qint64> instance) -> QCoro::Task<void> {
                    // As in the page cache, the values are passed as parameters so that they
                    // outlive the lambda, and the service is checked before use. Errors are caught
                    // per role inside the function called.
                    if (self)
                        co_await self->cacheRolesInBackground(std::move(roles), instance);
                }(QPointer<UserApiService>(this), items, own);
                co_return list;
            }
        } catch (const std::exception &e) {
            logUserLine(QStringLiteral("⚠️ UserApiService: rôles du serveur illisibles - %1").arg(QString::fromUtf8(e.what())));
        }
    }
    RoleList local = co_await localRoles(platform);
    co_return local;
}

// The local counterpart of the server's role list. Platform staff get the roles of all
// establishments, others those of their own. Someone with no establishment gets an empty list that
// still counts as a success, because nothing failed.
QCoro::Task<UserApiService::RoleList> UserApiService::localRoles(bool platformUser) const
{
    RoleList list;
    try {
        const std::optional<qint64> own = currentUserInstanceId();
        QList<Role> roles;
        if (platformUser)
            roles = co_await m_roles->getAllRoles(true);
        else if (own)
            roles = co_await m_roles->getAllRoles(false, own);
        for (const Role &role : std::as_const(roles)) {
            // Reserved names are left out for platform staff as well, and a role without an id
            // could not be chosen.
            if (!role.id || UserRoleNames::isReservedRoleName(role.nom))
                continue;
            RoleOption option;
            option.id = *role.id;
            option.uuid = role.uuid;
            option.nom = role.nom;
            option.instanceId = role.instanceId;
            option.instanceNom = role.instanceNom;
            list.roles << option;
        }
        list.success = true;
    } catch (const std::exception &e) {
        logUserLine(QStringLiteral("❌ UserApiService: rôles locaux - %1").arg(QString::fromUtf8(e.what())));
        // Discards the roles gathered so far, so a failure does not come with half a list.
        list = RoleList{};
        list.message = QStringLiteral("Erreur lors de la récupération des rôles");
    }
    co_return list;
}

QCoro::Task<void> UserApiService::cacheRolesInBackground(QList<QJsonObject> items, std::optional<qint64> instanceId)
{
    for (const QJsonObject &item : std::as_const(items)) {
        // The try block sits inside the loop, so a role that cannot be read or stored is logged
        // and the next ones are still written.
        try {
            Role role = Role::fromJson(item);
            if (role.nom.trimmed().isEmpty())
                continue;
            // A role that names no establishment is stored under the signed-in user's, which is
            // how localRoles, asking by establishment, can find it later.
            if (!role.instanceId)
                role.instanceId = instanceId;
            co_await m_roles->insertOrUpdate(role, true, true);
        } catch (const std::exception &e) {
            logUserLine(QStringLiteral("⚠️ UserApiService: rôle non enregistré - %1").arg(QString::fromUtf8(e.what())));
        }
    }
}

// Asks the back end who was active within the given window. There is no local fallback, since the
// tables hold no live presence: being offline is reported as a failure with its own message.
QCoro::Task<UserApiService::ConnectedUsers> UserApiService::getConnectedUsers(ConnectedUsersQuery query)
{
    ConnectedUsers out;
    out.windowMinutes = query.windowMinutes;
    if (!isOnline()) {
        out.message = QStringLiteral("Connexion requise pour voir les utilisateurs connectés");
        co_return out;
    }
    QUrlQuery url;
    url.addQueryItem(QStringLiteral("window"), QString::number(query.windowMinutes));
    // The same rule as readInstance, written out because this query has its own type: with
    // allInstances the id is used as given, and none sends no restriction.
    const std::optional<qint64> instance =
        query.allInstances ? query.instanceId : resolveInstanceId(query.instanceId);
    if (instance)
        url.addQueryItem(QStringLiteral("instance_id"), QString::number(*instance));
    const Reply reply = co_await call(HttpRequest::get(kResource + QStringLiteral("/connected"), url));
    if (reply.accepted()) {
        out.success = true;
        out.users = reply.body.value(QStringLiteral("data")).toArray().toVariantList();
        const QVariant count = reply.body.value(QStringLiteral("count")).toVariant();
        // The back end's count is used when it is a whole number; otherwise the number of users
        // received stands in. The window works alike and falls back to the one asked for.
        out.count = int(json::wholeNumber(count).value_or(out.users.size()));
        const QVariant window = reply.body.value(QStringLiteral("window_minutes")).toVariant();
        out.windowMinutes = int(json::wholeNumber(window).value_or(query.windowMinutes));
        co_return out;
    }
    // The back end's own words come first. Without them, an answer that said no and a connection
    // that gave none get different texts.
    const QString message = reply.message();
    if (!message.isEmpty())
        out.message = message;
    else if (reply.answered)
        out.message = QStringLiteral("Impossible de charger les utilisateurs connectés");
    else
        out.message = kUsersConnectionError;
    co_return out;
}

// ---- Writes ------------------------------------------------------------------

QCoro::Task<std::optional<QString>> UserApiService::uniquenessRefusal(const QString &email, const QString &telephone,
                                                                      std::optional<qint64> excludeId,
                                                                      qint64 instanceId) const
{
    // E-mail is tested first and ends the check, so when both values are taken only "email" is
    // reported. excludeId leaves out the user being edited, who would otherwise clash with their
    // own row; createUser passes none.
    const bool emailUsed = co_await m_users->emailExistsInInstance(email.trimmed(), excludeId, instanceId);
    if (emailUsed)
        co_return QStringLiteral("email");
    const bool phoneUsed = co_await m_users->telephoneExistsInInstance(telephone.trimmed(), excludeId, instanceId);
    if (phoneUsed)
        co_return QStringLiteral("telephone");
    co_return std::nullopt;
}

namespace {

// Builds the refusal for a local check, with status 0 because no HTTP answer is involved. The
// message is also filed under the field's name, so a form can show it beside the right input. A
// field other than "email" gets the telephone text.
WriteOutcome userFieldRefusal(const QString &field)
{
    const QString message = field == QLatin1String("email")
                                ? QStringLiteral("Cet email est déjà utilisé dans cette école")
                                : QStringLiteral("Ce téléphone est déjà utilisé dans cette école");
    QMap<QString, QStringList> errors;
    errors.insert(field, {message});
    return WriteOutcome::refusedOutcome(0, message, errors);
}

} // namespace

// Turns the result of a push into what the caller receives: a final message, the id the row now
// has, and the row as it stands after the push. createUser and updateUser pass their own texts for
// saved, refused and kept.
QCoro::Task<UserApiService::UserWrite> UserApiService::finishWrite(qint64 localId, WriteOutcome outcome,
                                                                   QString savedText, QString failedText,
                                                                   QString keptText, bool online)
{
    UserWrite write;
    qint64 storedId = localId;
    if (outcome.saved()) {
        // After a creation the row may have a new id from the back end. With localId -3 and an
        // outcome id of 57, the user is read and reported under 57. An id that is absent, not a
        // whole number or 0 leaves the local one.
        if (const std::optional<qint64> server = json::wholeNumber(outcome.id); server && *server != 0)
            storedId = *server;
        if (outcome.message.isEmpty())
            outcome.message = savedText;
    } else if (outcome.refused()) {
        if (outcome.message.isEmpty())
            outcome.message = failedText;
    } else {
        // Neither saved nor refused: the change stays in the local table for a later push. Text
        // already in the outcome is replaced, and the ending depends on whether the push was tried
        // online.
        outcome.message = keptText + (online ? QStringLiteral(" (sera synchronisé plus tard)")
                                             : QStringLiteral(" (sera synchronisé quand en ligne)"));
    }
    outcome.id = storedId;
    // Read after the push, not taken from the values given, so it includes what storing the
    // server's answer changed.
    write.user = co_await m_users->byIdIncludingDeleted(storedId);
    write.outcome = std::move(outcome);
    co_return write;
}

// Creates the user locally and then tries to send it. Refusals known without the back end, no
// establishment or a value already in use, return before something is written. After that the row
// exists whatever the network does, and finishWrite reports which way the push went.
QCoro::Task<UserApiService::UserWrite> UserApiService::createUser(UserInput input)
{
    UserWrite write;
    const std::optional<qint64> instance = resolveInstanceId(input.instanceId);
    if (!instance) {
        write.outcome = WriteOutcome::refusedOutcome(0, kUsersNoEstablishment);
        co_return write;
    }
    const std::optional<QString> used = co_await uniquenessRefusal(input.email, input.telephone, std::nullopt, *instance);
    if (used) {
        write.outcome = userFieldRefusal(*used);
        co_return write;
    }
    // Fetched ahead of the transaction, because the lookup has to be awaited and nothing may be
    // awaited while the transaction is open.
    const std::optional<QString> label = co_await localRoleLabel(input.roleId);
    const QList<qint64> classeIds = input.classeIds.value_or(QList<qint64>());
    // Groups hang on classes.
    const QList<qint64> groupeIds = classeIds.isEmpty() ? QList<qint64>() : input.groupeIds.value_or(QList<qint64>());

    SqliteConnection *db = co_await m_database.database();
    qint64 id = 0;
    {
        // The id, the row and its assignments in one transaction, ended
        // before anything is awaited.
        UnitOfWork unit(*db);
        // Taken on the transaction's own connection, so the id and the row that uses it are stored
        // together.
        id = TemporaryIds::take(unit.db());
        User user;
        user.id = id;
        // The uuid and code are derived from the temporary id: an id of -3 gives "local--3" and
        // "-3". They keep the row distinct until the back end's values arrive.
        user.uuid = QStringLiteral("local-%1").arg(id);
        user.code = QString::number(id);
        user.nom = input.nom;
        user.prenom = input.prenom;
        user.email = input.email;
        user.telephone = input.telephone;
        user.adresse = input.adresse;
        user.profession = input.profession;
        user.genre = QStringLiteral("Masculin");
        user.roleId = input.roleId;
        user.role = roleOfId(input.roleId);
        user.roleLabel = label;
        user.instanceId = instance;
        user.nbreEcole = input.nbreEcole;
        // The false passed here and to the two link calls marks local work, where storing a server
        // user passes true.
        m_users->insertOrUpdateOn(unit.db(), user, false);
        m_classes->links().replaceForOn(unit.db(), classeIds, instance, false, id, {});
        m_groupes->links().replaceForOn(unit.db(), groupeIds, instance, false, id, {});
        unit.commit();
    }
    // Read once after the commit and used for both the push and the closing message, so the two
    // cannot disagree if the connection changes in between.
    const bool online = isOnline();
    // Must come before the push: acceptedAnswer keeps a temporary password only for ids in this
    // set. It is taken out again right after, so a later background push does not leave a password
    // behind that no caller will fetch.
    m_awaitedCreations.insert(id);
    const WriteOutcome outcome = co_await pushStoredRow(kTable, id, online);
    m_awaitedCreations.remove(id);
    // take() removes the entry as it reads it, so the password does not stay in the service. It is
    // looked up by the local id, the key acceptedAnswer used, even if the row has another id by
    // now.
    const QString password = m_temporaryPasswords.take(id);
    write = co_await finishWrite(id, outcome, QStringLiteral("Utilisateur créé avec succès"),
                                 QStringLiteral("Erreur lors de la création"), QStringLiteral("Utilisateur créé localement"),
                                 online);
    if (write.outcome.saved())
        write.temporaryPassword = password;
    co_return write;
}

// Changes the stored row and then tries to send it. The edit is laid over the full local row, so
// one must exist first, fetched from the back end if needed. When the user was never sent, the
// same push creates it, and the result is worded as a creation.
QCoro::Task<UserApiService::UserWrite> UserApiService::updateUser(qint64 id, UserInput input)
{
    UserWrite write;
    if (id == 0) {
        write.outcome = WriteOutcome::refusedOutcome(0, kUsersInvalidId);
        co_return write;
    }
    std::optional<User> stored = co_await m_users->byIdIncludingDeleted(id);
    // Asked only for positive ids, since a negative one was given out here and means nothing to
    // the back end.
    if (!stored && id > 0 && isOnline()) {
        // Known to the back end only: read it first.
        const UserRead read = co_await getUser(id);
        // The row is read back from the table instead of using what getUser returned: the edit
        // below needs a row that was really stored. If it was not, the write is refused.
        if (read.success && read.fromServer)
            stored = co_await m_users->byIdIncludingDeleted(id);
    }
    if (!stored) {
        write.outcome = WriteOutcome::refusedOutcome(0, QStringLiteral("Utilisateur non trouvé localement"));
        co_return write;
    }
    // The user's own establishment decides and the one in the input is not looked at, so an edit
    // does not move a user between establishments.
    const std::optional<qint64> instance = stored->instanceId ? stored->instanceId : currentUserInstanceId();
    if (!instance) {
        write.outcome = WriteOutcome::refusedOutcome(0, kUsersNoEstablishment);
        co_return write;
    }
    // The user's id is passed as the exclusion, so keeping one's own e-mail or telephone is not a
    // clash.
    const std::optional<QString> used = co_await uniquenessRefusal(input.email, input.telephone, id, *instance);
    if (used) {
        write.outcome = userFieldRefusal(*used);
        co_return write;
    }
    const std::optional<QString> label = co_await localRoleLabel(input.roleId);
    // Starting from the stored user keeps the fields the form does not offer, such as uuid, photo
    // and genre. Name, e-mail, telephone, address and role id are overwritten even when empty.
    User copy = *stored;
    copy.nom = input.nom;
    copy.prenom = input.prenom;
    copy.email = input.email;
    copy.telephone = input.telephone;
    copy.adresse = input.adresse;
    copy.roleId = input.roleId;
    // For a role id outside 1 to 4 the earlier role stays in place, while roleId already holds the
    // new value. The label follows when the local roles know it.
    if (const auto role = roleOfId(input.roleId))
        copy.role = role;
    if (label)
        copy.roleLabel = label;
    // Absence means "not given" for these two fields, so the stored value is kept. The address
    // above differs: an absent one clears it.
    if (input.nbreEcole)
        copy.nbreEcole = input.nbreEcole;
    if (input.profession)
        copy.profession = input.profession;
    copy.instanceId = instance;
    copy.updatedAt = PreciseDateTime::now();
    // Without the class list nothing of the assignments is known: neither
    // list is touched or sent.
    const bool classesGiven = input.classeIds.has_value();
    // Groups depend on classes, so a group list given without a class list is ignored.
    const bool groupesGiven = classesGiven && input.groupeIds.has_value();
    const QList<qint64> classeIds = input.classeIds.value_or(QList<qint64>());
    // A class list that is given but empty also empties the groups: classes {} with groups {4}
    // store no class and no group.
    const QList<qint64> groupeIds = classeIds.isEmpty() ? QList<qint64>() : input.groupeIds.value_or(QList<qint64>());

    SqliteConnection *db = co_await m_database.database();
    {
        UnitOfWork unit(*db);
        m_users->insertOrUpdateOn(unit.db(), copy, false);
        if (classesGiven)
            m_classes->links().replaceForOn(unit.db(), classeIds, instance, false, id, {});
        if (groupesGiven)
            m_groupes->links().replaceForOn(unit.db(), groupeIds, instance, false, id, {});
        // Records which lists this edit gave, in the same transaction as the lists themselves.
        // pushRequest reads the pending flags from the row and sends an assignment list in a
        // change only where its flag is 1.
        m_users->markAssignmentsPendingOn(unit.db(), id, classesGiven, groupesGiven);
        unit.commit();
    }
    const bool online = isOnline();
    // A negative id settles it without a query. A positive id can still belong to a row that was
    // never sent, which is what isLocalOnly is asked about.
    bool neverSent = id < 0;
    if (!neverSent)
        neverSent = co_await m_users->isLocalOnly(id);
    // Only a creation can bring a temporary password meant for this caller, so an ordinary change
    // is not registered. The remove after the push does nothing for an id that is not in the set.
    if (neverSent)
        m_awaitedCreations.insert(id);
    const WriteOutcome outcome = co_await pushStoredRow(kTable, id, online);
    m_awaitedCreations.remove(id);
    const QString password = m_temporaryPasswords.take(id);
    if (neverSent) {
        // A user the back end never saw is created by this push.
        write = co_await finishWrite(id, outcome, QStringLiteral("Utilisateur créé avec succès"),
                                     QStringLiteral("Erreur lors de la création"),
                                     QStringLiteral("Utilisateur créé localement"), online);
        if (write.outcome.saved())
            write.temporaryPassword = password;
        co_return write;
    }
    write = co_await finishWrite(id, outcome, QStringLiteral("Utilisateur modifié avec succès"),
                                 QStringLiteral("Erreur lors de la modification"),
                                 QStringLiteral("Utilisateur modifié localement"), online);
    co_return write;
}

// Marks the user as deleted, sends the deletion, and settles the local row according to the
// answer. A user the back end never saw is removed at once without a request. Offline the mark
// stays in place for a later push.
QCoro::Task<UserApiService::UserWrite> UserApiService::deleteUser(qint64 id)
{
    UserWrite write;
    if (id == 0) {
        write.outcome = WriteOutcome::refusedOutcome(0, kUsersInvalidId);
        co_return write;
    }
    const std::optional<User> stored = co_await m_users->byIdIncludingDeleted(id);
    bool localOnly = id < 0;
    if (!localOnly)
        localOnly = co_await m_users->isLocalOnly(id);
    const std::optional<QString> status = co_await m_users->syncStatus(id);
    // Remembered before the row is marked pending, so that a refusal can restore it. A user who
    // had unsent changes goes back to that state; an absent or empty status becomes "synced".
    const QString previous = status.value_or(QString()).isEmpty() ? QStringLiteral("synced") : *status;
    if (localOnly) {
        // Never sent: nothing to tell the back end.
        co_await removeLocalUser(id);
        write.outcome = WriteOutcome::savedOutcome(id, QStringLiteral("Utilisateur supprimé localement"));
        co_return write;
    }
    SqliteConnection *db = co_await m_database.database();
    {
        UnitOfWork unit(*db);
        if (!stored) {
            // Known to the back end only: a stand-in row, marked as the back
            // end's (so the deletion is sent, not dropped as local work),
            // carries the deletion.
            User placeholder;
            placeholder.id = id;
            placeholder.code = QString::number(id);
            placeholder.genre = QStringLiteral("Masculin");
            placeholder.instanceId = currentUserInstanceId();
            placeholder.isDeleted = true;
            m_users->insertOrUpdateOn(unit.db(), placeholder, true);
        }
        // The row is marked, not removed: the push needs it to send the deletion, and a refusal
        // needs it to bring the user back.
        unit.db().execute(QStringLiteral("UPDATE users SET is_deleted = 1, updated_at = ?, sync_status = 'pending' "
                                         "WHERE id = ?"),
                          {PreciseDateTime::now().toIso(), id});
        unit.commit();
    }
    const bool online = isOnline();
    WriteOutcome outcome = co_await pushStoredRow(kTable, id, online);
    // Tested before refused(), so that a user the back end no longer has does not reach the branch
    // that restores the row.
    if (outcome.status == 404) {
        // Gone from the back end already: the deletion holds.
        outcome = WriteOutcome::savedOutcome(id, QStringLiteral("Utilisateur déjà absent sur le serveur"));
    } else if (outcome.refused()) {
        // Refused: the user is back as it was.
        db = co_await m_database.database();
        if (stored)
            db->execute(QStringLiteral("UPDATE users SET is_deleted = 0, sync_status = ?, updated_at = ? WHERE id = ?"),
                        {previous, stored->updatedAt.toIso(), id});
        else
            db->execute(QStringLiteral("DELETE FROM users WHERE id = ?"), {id});
        if (outcome.message.isEmpty())
            outcome.message = QStringLiteral("Erreur lors de la suppression");
    } else if (outcome.saved()) {
        if (outcome.message.isEmpty())
            outcome.message = QStringLiteral("Utilisateur supprimé avec succès");
    } else {
        // Neither accepted nor refused: the row keeps its deletion mark and pending status, and
        // syncPendingLocalUsers sends deletions first.
        outcome.message = QStringLiteral("Utilisateur supprimé localement (sera synchronisé plus tard)");
    }
    outcome.id = id;
    write.outcome = std::move(outcome);
    write.user = co_await m_users->byIdIncludingDeleted(id);
    co_return write;
}

// Sends an account request and sorts the reply into a result for the screen. These actions are not
// queued: no row is marked, so when the request fails nothing is left to be sent later. Exceptions
// become a general failure message.
QCoro::Task<UserApiService::AccountAction> UserApiService::accountAction(QString path, QJsonObject body,
                                                                        QString savedText, QString failedText)
{
    AccountAction action;
    try {
        const Reply reply = co_await call(HttpRequest::post(path, body));
        action.status = reply.status;
        const QString message = reply.message();
        if (reply.accepted()) {
            action.success = true;
            action.message = message.isEmpty() ? savedText : message;
            // Data that is not an object gives an empty map, so callers can look up keys without
            // testing first.
            action.data = reply.data.toObject().toVariantMap();
        } else if (reply.answered && reply.status >= 200 && reply.status < 300) {
            // A 2xx answer without "success" means the back end got the request but did not carry
            // it out, so the action's own failure text stands in for an absent message, not the
            // connection text.
            action.message = message.isEmpty() ? failedText : message;
        } else {
            // Error statuses and no response share this branch. 401 alone sets needsSignIn; with
            // no response the status is 0, so a lost connection does not send the user to sign in.
            action.needsSignIn = reply.status == 401;
            action.message = message.isEmpty() ? kUsersConnectionError : message;
        }
    } catch (const std::exception &e) {
        logUserLine(QStringLiteral("❌ UserApiService: action de compte - %1").arg(QString::fromUtf8(e.what())));
        action = AccountAction{};
        action.message = QStringLiteral("Erreur inattendue");
    }
    co_return action;
}

UserApiService::AccountAction UserApiService::invalidUserAction()
{
    AccountAction action;
    action.message = kUsersInvalidId;
    return action;
}

QCoro::Task<UserApiService::AccountAction> UserApiService::resetPassword(qint64 id)
{
    // Only 0 is turned away before the request. The account actions share this test and the same
    // ready-made failure.
    if (id == 0)
        co_return invalidUserAction();
    AccountAction action = co_await accountAction(itemPath(kResource, id) + QStringLiteral("/reset-password"), {},
                                                  QStringLiteral("Mot de passe réinitialisé avec succès"),
                                                  QStringLiteral("Erreur lors de la réinitialisation"));
    // Lifted out of the data for the caller. It is empty when the action failed or the back end
    // did not send one under this name.
    action.temporaryPassword = action.data.value(QStringLiteral("temporary_password")).toString();
    co_return action;
}

QCoro::Task<UserApiService::AccountAction> UserApiService::toggleStatus(qint64 id, bool status)
{
    if (id == 0)
        co_return invalidUserAction();
    QJsonObject body;
    // The body carries the state wanted, so the caller passes the new value and not the present
    // one.
    body.insert(QStringLiteral("status"), status);
    AccountAction action = co_await accountAction(itemPath(kResource, id) + QStringLiteral("/toggle-status"), body,
                                                  QStringLiteral("Statut modifié avec succès"),
                                                  QStringLiteral("Erreur lors de la modification du statut"));
    co_return action;
}

QCoro::Task<UserApiService::AccountAction> UserApiService::validateAccount(qint64 id)
{
    if (id == 0)
        co_return invalidUserAction();
    AccountAction action = co_await accountAction(itemPath(kResource, id) + QStringLiteral("/validate"), {},
                                                  QStringLiteral("Compte validé avec succès"),
                                                  QStringLiteral("Erreur lors de la validation"));
    co_return action;
}

// ---- Synchronisation -------------------------------------------------------------

QCoro::Task<void> UserApiService::syncPendingLocalUsers()
{
    // A second call during a running push returns at once and does not wait for it. The flag is
    // needed because other code can run while a row is being awaited, and the same rows would
    // otherwise be sent twice.
    if (!isOnline() || m_pushing)
        co_return;
    m_pushing = true;
    // The service can be destroyed while a request is awaited. Through this pointer the code after
    // an await can tell, before it touches a member.
    QPointer<UserApiService> self(this);
    try {
        // Deletions first, then creations and changes, each through the step.
        for (const bool deleted : {true, false}) {
            // Another user's changes wait for them.
            const QList<User> users = co_await m_users->pending(deleted, std::nullopt, WaitingAuthor::signedIn());
            for (const User &user : users) {
                // Tested for each user, since the previous turn of the loop ended in an await.
                // Once the service is gone there is no flag left to reset.
                if (!self)
                    co_return;
                if (!user.id || *user.id == 0)
                    continue;
                const QVariant id(*user.id);
                // The outcome is not looked at: a refused or unsent row does not keep the next
                // ones from being tried.
                co_await pushStoredRow(kTable, id, true);
            }
        }
    } catch (...) {
        // The flag has to be released on failure too, or the guard at the top would turn away
        // later calls for as long as the service lives. The exception still goes on to the caller.
        if (self)
            m_pushing = false;
        throw;
    }
    if (self)
        m_pushing = false;
}

// Leaves the work to the common row pusher, which runs the step named for users. Offline or
// without a current pusher nothing happens, and a step that did not run is only logged.
QCoro::Task<void> UserApiService::reconcileLocalUsersWithServer()
{
    if (!isOnline())
        co_return;
    RowPusher *pusher = RowPusher::current();
    if (!pusher)
        co_return;
    const bool ran = co_await pusher->runStep(kSyncStep);
    if (!ran)
        logUserLine(QStringLiteral("⚠️ UserApiService: réconciliation des utilisateurs non lancée"));
}

// Builds the request that carries a stored row: DELETE, POST or PUT according to the pass. None
// means that the row cannot be sent as it is. The row is read afresh from its columns, so the
// request shows its latest state and not the one at the time of the edit.
QCoro::Task<std::optional<HttpRequest>> UserApiService::pushRequest(QVariantMap row, RowPass pass) const
{
    const qint64 id = json::integerOrText(row.value(QStringLiteral("id"))).value_or(0);
    // Decided before the role is looked at, so a user without a valid role can still be deleted on
    // the back end.
    if (pass == RowPass::Deletion)
        co_return HttpRequest::del(itemPath(kResource, id));
    const qint64 roleId = json::integerOrText(row.value(QStringLiteral("role_id"))).value_or(0);
    // Creations and changes both need a role. The row is not altered here, so it can be sent once
    // a role has been set.
    if (roleId <= 0) {
        logUserLine(QStringLiteral("⚠️ SyncService: utilisateur #%1 sans rôle valide, non envoyé").arg(id));
        co_return std::nullopt;
    }
    // These fields go out in both a creation and a change. The column is role_id, but the request
    // names it "role".
    QJsonObject body{{QStringLiteral("nom"), userRowText(row, "nom")},
                     {QStringLiteral("prenom"), userRowText(row, "prenom")},
                     {QStringLiteral("email"), userRowText(row, "email")},
                     {QStringLiteral("telephone"), userRowText(row, "telephone")},
                     {QStringLiteral("adresse"), userRowText(row, "adresse")},
                     {QStringLiteral("role"), roleId}};
    const std::optional<qint64> nbreEcole = json::integerOrText(row.value(QStringLiteral("nbre_ecole")));
    const QVariant profession = row.value(QStringLiteral("profession"));
    // For a new user, an unset number of schools, a zero and an empty profession are left out, as
    // there is no earlier value to clear. Both assignment lists are sent in any case, even empty.
    if (pass == RowPass::Creation) {
        if (nbreEcole && *nbreEcole > 0)
            body.insert(QStringLiteral("nbre_ecole"), *nbreEcole);
        if (!profession.isNull() && !profession.toString().isEmpty())
            body.insert(QStringLiteral("profession"), profession.toString());
        const QList<qint64> classeIds = co_await m_classes->getClasseIdsForUtilisateur(id);
        const QList<qint64> groupeIds = co_await m_groupes->getGroupeIdsForUtilisateur(id);
        body.insert(QStringLiteral("classe_ids"), userIdArray(classeIds));
        body.insert(QStringLiteral("groupe_ids"), userIdArray(groupeIds));
        co_return HttpRequest::post(kResource, body);
    }
    // Unlike in a creation, a 0 and an empty profession are sent: they are how an edit clears the
    // earlier value. A NULL column is still left out.
    if (nbreEcole)
        body.insert(QStringLiteral("nbre_ecole"), *nbreEcole);
    if (!profession.isNull())
        body.insert(QStringLiteral("profession"), profession.toString());
    // Only the lists an edit gave: a list never loaded is not sent as empty.
    if (row.value(QStringLiteral("classe_ids_pending")).toInt() == 1) {
        const QList<qint64> classeIds = co_await m_classes->getClasseIdsForUtilisateur(id);
        body.insert(QStringLiteral("classe_ids"), userIdArray(classeIds));
    }
    // Has its own flag because an edit can give the classes without the groups; the groups then
    // stay unmentioned and the back end is not told to empty them.
    if (row.value(QStringLiteral("groupe_ids_pending")).toInt() == 1) {
        const QList<qint64> groupeIds = co_await m_groupes->getGroupeIdsForUtilisateur(id);
        body.insert(QStringLiteral("groupe_ids"), userIdArray(groupeIds));
    }
    co_return HttpRequest::put(itemPath(kResource, id), body);
}

// Stores one listed user in its own transaction, through storeServerUser, and turns both an
// unreadable object and a database error into a log line. A caller going through a list can
// therefore continue after it.
QCoro::Task<void> UserApiService::storeListedUser(QJsonObject json, bool fromServer) const
{
    try {
        const std::optional<User> user = UserJsonReader::read(json, UserJsonReader::Policy::Store);
        if (!user || !user->id) {
            logUserLine(QStringLiteral("⚠️ UserApiService: utilisateur illisible ignoré (ID: %1)")
                            .arg(json.value(QStringLiteral("id")).toVariant().toString()));
            co_return;
        }
        co_await storeServerUser(json, fromServer);
    } catch (const std::exception &e) {
        logUserLine(QStringLiteral("❌ UserApiService: utilisateur %1 non enregistré - %2")
                        .arg(json.value(QStringLiteral("id")).toVariant().toString(), QString::fromUtf8(e.what())));
    }
}

QCoro::Task<QStringList> UserApiService::storeListedUsers(QList<QJsonObject> page, bool fromServer) const
{
    // Holds one entry per object, in the order of the page, so the caller can match them by
    // position. An empty entry means no error was recorded; it is also what an unreadable object
    // leaves, which is only logged.
    QStringList failures;
    const std::optional<qint64> fallback = currentUserInstanceId();
    SqliteConnection *db = co_await m_database.database();
    // One transaction for the whole page instead of one per user. The connection is awaited before
    // it opens, and nothing is awaited until the commit.
    UnitOfWork unit(*db);
    for (const QJsonObject &json : std::as_const(page)) {
        failures << QString();
        const std::optional<User> user = UserJsonReader::read(json, UserJsonReader::Policy::Store);
        if (!user || !user->id) {
            logUserLine(QStringLiteral("⚠️ UserApiService: utilisateur illisible ignoré (ID: %1)")
                            .arg(json.value(QStringLiteral("id")).toVariant().toString()));
            continue;
        }
        // One user's failure (a value another user holds) leaves the others.
        SqliteSavepoint one(unit.db(), QStringLiteral("listed_user"));
        try {
            storeServerUserOn(unit.db(), json, *user, fromServer, fallback);
            // Reached only when the user, the role name and the links were all written. After an
            // exception the savepoint is not released, and the error is recorded under this user's
            // entry.
            one.release();
        } catch (const std::exception &e) {
            failures.last() = QStringLiteral("utilisateur %1: %2").arg(*user->id).arg(QString::fromUtf8(e.what()));
        }
    }
    unit.commit();
    co_return failures;
}

// Prepares the writing of a server user but does not carry it out: the returned function does that
// on the connection it is given. Reading and checking come first, so an unreadable user throws
// before the caller has anything to write.
QCoro::Task<UserApiService::RowWrite> UserApiService::serverRowWrite(QJsonObject json) const
{
    const std::optional<User> user = UserJsonReader::read(json, UserJsonReader::Policy::Store);
    if (!user || !user->id)
        throw std::runtime_error("utilisateur du serveur illisible");
    const std::optional<qint64> fallback = currentUserInstanceId();
    const UserApiService *self = this;
    const User written = *user;
    // The values are captured by copy because the function runs after this coroutine has ended.
    // The service is held as a plain pointer, so it has to outlive the function returned.
    co_return [self, json, written, fallback](SqliteConnection &db) {
        self->storeServerUserOn(db, json, written, false, fallback);
        // The lists sent are the back end's now, whether it lists them or not.
        self->m_classes->links().markSyncedForOn(db, *written.id);
        self->m_groupes->links().markSyncedForOn(db, *written.id);
    };
}

// Completes the back end's answer with the establishment and role of the local row. With role_id 2
// stored, an answer without role_id gets 2, while an answer saying 3 keeps its 3.
QJsonObject UserApiService::serverRowOf(const QVariantMap &row, QJsonObject answer)
{
    // What the answer leaves out stays as it was stored here.
    for (const char *column : {"instance_id", "role_id"}) {
        const QString key = QString::fromLatin1(column);
        const QJsonValue value = answer.value(key);
        // A null in the answer counts as left out. If the row has no value either, nothing is
        // added and the answer stays as it came.
        if ((value.isUndefined() || value.isNull()) && !row.value(key).isNull())
            answer.insert(key, QJsonValue::fromVariant(row.value(key)));
    }
    return answer;
}

// Removes the user together with its class and group links in one transaction, so no link is left
// pointing to a user that is gone. The row is really deleted, not marked, so no deletion will be
// sent for it.
QCoro::Task<void> UserApiService::removeLocalUser(qint64 id) const
{
    SqliteConnection *db = co_await m_database.database();
    UnitOfWork unit(*db);
    m_classes->links().deleteForOn(unit.db(), id);
    m_groupes->links().deleteForOn(unit.db(), id);
    unit.db().execute(QStringLiteral("DELETE FROM users WHERE id = ?"), {id});
    unit.commit();
}

void UserApiService::acceptedAnswer(qint64 localId, const QJsonObject &body)
{
    // Only creations that createUser or updateUser is waiting on are of interest. For other rows
    // nobody would fetch the password, and it would stay in memory.
    if (!m_awaitedCreations.contains(localId))
        return;
    // Looked for at the top of the answer first, then inside "data". When neither has it, nothing
    // is stored and the waiting caller takes an empty text, which toResultMap leaves out.
    QString password = body.value(QStringLiteral("temporary_password")).toString();
    if (password.isEmpty())
        password = body.value(QStringLiteral("data")).toObject().value(QStringLiteral("temporary_password")).toString();
    if (!password.isEmpty())
        m_temporaryPasswords.insert(localId, password);
}

} // namespace app
