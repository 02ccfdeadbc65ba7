/*
 * Stores the users of the establishments locally, finds them by e-mail or telephone, and lists
 * them in filtered pages. Writes go through the shared table's conflict rule, either on a
 * connection fetched here or on one the caller already holds. Two flags on the row record that a
 * user's class or group lists still have to be sent: they are raised by a separate call after the
 * user is written, and lowered when a synced copy is stored. The lookups and the page build their
 * SQL piece by piece, with values bound in the order of the placeholders.
 */
#include "app/database/daos/user_dao.h"
#include "app/database/daos/paged_select.h"

#include "app/utils/json_reader.h"
#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"

namespace app {

using namespace daovalues;

using cachevalues::digitsOnly;

const SyncedTableConfig &UserDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("users");
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        // A plain insert: OR REPLACE would delete whichever live user of the
        // establishment shares the e-mail or telephone (empty ones included).
        c.insertVerb = QStringLiteral("INSERT");
        // A local edit that has no uuid or role keeps the stored one. A server copy is taken as it
        // is, so an empty value there clears the column.
        c.carried = {{QStringLiteral("uuid"), SyncedTableConfig::Carry::OnLocalEdit},
                     {QStringLiteral("role_id"), SyncedTableConfig::Carry::OnLocalEdit}};
        c.pendingOrder = QStringLiteral("created_at DESC");
        c.pendingDeletedOrder = QStringLiteral("created_at DESC");
        c.localOnly = SyncedTableConfig::LocalOnly::NoOrLocalUuid;
        c.listOrder = QStringLiteral("created_at DESC");
        c.searchColumns = {QStringLiteral("nom"), QStringLiteral("prenom"), QStringLiteral("email"),
                           QStringLiteral("telephone"), QStringLiteral("code")};
        c.sortFields = {QStringLiteral("created_at")};
        // A row with a negative id cannot appear in the server's listing, and without this the
        // reconciliation could take its absence for a deletion.
        c.reconcileSkipsNegativeIds = true;
        // An e-mail names one user of an establishment, here and on the
        // back end: a creation whose answer was lost is found by it.
        c.createMatch.naturalKey = {QStringLiteral("email")};
        return c;
    }();
    return config;
}

UserDao::UserDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &UserDao::fromRow)
{
}

QVariantMap UserDao::toRow(const User &user, bool synced)
{
    // The password and token columns are mapped as null rather than left out, because an in-place
    // update would keep the stored value of a column missing from the map. A local write also maps
    // synced_at to null; the stored time survives through carrySyncedAt, which this table leaves
    // on.
    QVariantMap row{
        {QStringLiteral("id"), orNull(user.id)},
        {QStringLiteral("uuid"), nonEmptyOrNull(user.uuid)},
        {QStringLiteral("code"), user.code},
        {QStringLiteral("nom"), user.nom},
        {QStringLiteral("prenom"), user.prenom},
        {QStringLiteral("telephone"), user.telephone},
        {QStringLiteral("email"), user.email},
        {QStringLiteral("photo"), orNull(user.photo)},
        {QStringLiteral("adresse"), orNull(user.adresse)},
        {QStringLiteral("profession"), orNull(user.profession)},
        {QStringLiteral("genre"), user.genre},
        {QStringLiteral("password"), QVariant()},
        {QStringLiteral("remember_token"), QVariant()},
        {QStringLiteral("token_update_password"), QVariant()},
        {QStringLiteral("email_verified_at"), isoOrNull(user.emailVerifiedAt)},
        {QStringLiteral("role_id"), orNull(user.roleId)},
        {QStringLiteral("is_root"), user.isRoot ? 1 : 0},
        {QStringLiteral("instance_id"), orNull(user.instanceId)},
        {QStringLiteral("instance_name"), orNull(user.instanceName)},
        {QStringLiteral("is_deleted"), user.isDeleted ? 1 : 0},
        {QStringLiteral("is_valide"), user.isValide ? 1 : 0},
        {QStringLiteral("status_compte"), user.statusCompte ? 1 : 0},
        {QStringLiteral("date_validated_token_password"), isoOrNull(user.dateValidatedTokenPassword)},
        {QStringLiteral("nbre_ecole"), orNull(user.nbreEcole)},
        {QStringLiteral("created_at"), isoText(user.createdAt)},
        {QStringLiteral("updated_at"), isoText(user.updatedAt)},
        {QStringLiteral("synced_at"), synced ? QVariant(nowText()) : QVariant()},
        {QStringLiteral("sync_status"), synced ? QStringLiteral("synced") : QStringLiteral("pending")},
    };
    // The back end's copy holds whatever lists were sent.
    if (synced) {
        // A local write leaves both flags out of the map, so an in-place update does not lose a
        // mark that is still waiting.
        row.insert(QStringLiteral("classe_ids_pending"), 0);
        row.insert(QStringLiteral("groupe_ids_pending"), 0);
    }
    return row;
}

User UserDao::fromRow(const QVariantMap &row)
{
    const auto text = [&row](const char *column) { return textOrNone(row.value(QString::fromLatin1(column))); };
    const auto flag = [&row](const char *column) { return json::flagNonZero(row.value(QString::fromLatin1(column))); };
    User user;
    user.id = integerOrNone(row.value(QStringLiteral("id")));
    user.uuid = text("uuid");
    user.code = text("code").value_or(QString());
    user.nom = text("nom").value_or(QString());
    user.prenom = text("prenom").value_or(QString());
    user.telephone = text("telephone").value_or(QString());
    user.email = text("email").value_or(QString());
    user.photo = text("photo");
    user.adresse = text("adresse");
    user.profession = text("profession");
    // The default for a row that stores no gender.
    user.genre = text("genre").value_or(QStringLiteral("Masculin"));
    user.emailVerifiedAt = dateOrNone(row.value(QStringLiteral("email_verified_at")));
    user.roleId = integerOrNone(row.value(QStringLiteral("role_id")));
    // Any other role id, or none, leaves `role` as a new User has it; roleId still holds the
    // stored number.
    if (user.roleId == 1)
        user.role = UserRole::admin;
    else if (user.roleId == 2)
        user.role = UserRole::teacher;
    else if (user.roleId == 3)
        user.role = UserRole::parent;
    user.isRoot = flag("is_root");
    user.instanceId = integerOrNone(row.value(QStringLiteral("instance_id")));
    user.instanceName = text("instance_name");
    user.isDeleted = flag("is_deleted");
    user.isValide = flag("is_valide");
    user.statusCompte = flag("status_compte");
    user.dateValidatedTokenPassword = dateOrNone(row.value(QStringLiteral("date_validated_token_password")));
    user.nbreEcole = integerOrNone(row.value(QStringLiteral("nbre_ecole")));
    // A missing date becomes the moment of reading and is not written back, so two reads of the
    // same row can give different times.
    user.createdAt = dateOrNone(row.value(QStringLiteral("created_at"))).value_or(PreciseDateTime::now());
    user.updatedAt = dateOrNone(row.value(QStringLiteral("updated_at"))).value_or(PreciseDateTime::now());
    return user;
}

QCoro::Task<bool> UserDao::insertOrUpdate(User user, bool synced, bool fromServer) const
{
    co_return co_await m_table.upsert(orNull(user.id), toRow(user, synced), QVariant::fromValue(user.updatedAt), synced,
                            fromServer);
}

// Does not suspend, so a user and its assignment marks can be written in one transaction on the
// same connection.
bool UserDao::insertOrUpdateOn(SqliteConnection &db, const User &user, bool synced, bool fromServer) const
{
    return m_table.upsert(db, orNull(user.id), toRow(user, synced), QVariant::fromValue(user.updatedAt), synced,
                          fromServer);
}

// Only raises flags: passing false leaves a flag as it was, and it is a synced write that sets
// both back to 0. Call this after the user's row is written, because an UPDATE for an id not yet
// in the table changes nothing and reports no error.
void UserDao::markAssignmentsPendingOn(SqliteConnection &db, qint64 id, bool classes, bool groupes) const
{
    if (classes)
        db.execute(QStringLiteral("UPDATE users SET classe_ids_pending = 1 WHERE id = ?"), {id});
    if (groupes)
        db.execute(QStringLiteral("UPDATE users SET groupe_ids_pending = 1 WHERE id = ?"), {id});
}

QCoro::Task<std::optional<User>> UserDao::getUserByEmail(QString email, std::optional<qint64> excludeId,
                                                         qint64 instanceId) const
{
    QString sql = QStringLiteral("SELECT * FROM users WHERE email = ? AND is_deleted = ? AND instance_id = ?");
    // The e-mail given is trimmed, the stored one is compared as it stands.
    QVariantList values{email.trimmed(), 0, instanceId};
    // Lets a form check an edited user's e-mail without finding that same user.
    if (excludeId) {
        sql += QStringLiteral(" AND id != ?");
        values << *excludeId;
    }
    SqliteConnection *db = co_await m_table.connection();
    const auto rows = db->query(sql + QStringLiteral(" LIMIT 1"), values);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return fromRow(rows.first());
}

QCoro::Task<bool> UserDao::emailExistsInInstance(QString email, std::optional<qint64> excludeId,
                                                 qint64 instanceId) const
{
    const auto found = co_await getUserByEmail(email, excludeId, instanceId);
    co_return found.has_value();
}

QCoro::Task<std::optional<User>> UserDao::findByTelephone(QString telephone, std::optional<qint64> instanceId) const
{
    // Numbers are compared by their last nine digits, so a country prefix does not matter: "+99
    // 123 456 789" becomes 99123456789 and then 123456789. With fewer than nine digits the search
    // gives up, as a short ending could match unrelated users.
    QString key = digitsOnly(telephone);
    if (key.size() < 9)
        co_return std::nullopt;
    key = key.right(9);
    QString sql = QStringLiteral("SELECT * FROM users WHERE is_deleted = ?");
    QVariantList values{0};
    if (instanceId) {
        sql += QStringLiteral(" AND instance_id = ?");
        values << *instanceId;
    }
    // Newest first, so the first match kept below is the most recently updated user. The role
    // preference further down chooses among these five rows at most.
    sql += QStringLiteral(" AND telephone LIKE ? ORDER BY updated_at DESC LIMIT 5");
    values << QStringLiteral("%") + key;
    SqliteConnection *db = co_await m_table.connection();
    const auto rows = db->query(sql, values);
    std::optional<QVariantMap> first;
    for (const QVariantMap &row : rows) {
        const QString stored = digitsOnly(json::textForm(row.value(QStringLiteral("telephone"))));
        if (!stored.endsWith(key))
            continue;
        // A user with role 5 wins over more recently updated ones: if the matches have roles 2, 5
        // and 3 in that order, the second is returned. When none has role 5, the first match is.
        if (json::textForm(row.value(QStringLiteral("role_id"))) == QLatin1String("5"))
            co_return fromRow(row);
        if (!first)
            first = row;
    }
    if (!first)
        co_return std::nullopt;
    co_return fromRow(*first);
}

QCoro::Task<bool> UserDao::telephoneExistsInInstance(QString telephone, std::optional<qint64> excludeId,
                                                     qint64 instanceId) const
{
    const auto found = co_await findByTelephone(telephone, instanceId);
    co_return found && (!excludeId || found->id != excludeId);
}

QCoro::Task<PageResult<User>> UserDao::queryUsersPage(PageQuery query) const
{
    // Listing across establishments has to be asked for with allInstances; a missing establishment
    // alone gives an empty page.
    if (!query.instanceId && !query.allInstances)
        co_return PageResult<User>{};
    QStringList conditions;
    QVariantList values;
    // Keeps a condition and its single value in step. Conditions with several placeholders are
    // added by hand below, and must append their values before the next condition is added.
    const auto add = [&](const QString &condition, const QVariant &value) {
        conditions << condition;
        values << value;
    };
    const QString filter = query.statusFilter.value_or(QString());
    // Deleted users are listed whatever their account status. The other filters want live users,
    // and an unknown or absent filter lists all live ones.
    if (filter == QLatin1String("Supprimer")) {
        add(QStringLiteral("is_deleted = ?"), 1);
    } else if (filter == QLatin1String("Desactive")) {
        add(QStringLiteral("is_deleted = ?"), 0);
        add(QStringLiteral("status_compte = ?"), 0);
    } else if (filter == QLatin1String("Valide") || filter == QLatin1String("En attente")) {
        // Both filters mean an active account; they differ only in is_valide, 1 for "Valide" and 0
        // for "En attente".
        add(QStringLiteral("is_deleted = ?"), 0);
        add(QStringLiteral("status_compte = ?"), 1);
        add(QStringLiteral("is_valide = ?"), filter == QLatin1String("Valide") ? 1 : 0);
    } else {
        add(QStringLiteral("is_deleted = ?"), 0);
    }
    if (query.instanceId)
        add(QStringLiteral("instance_id = ?"), *query.instanceId);
    // Repeated roles are dropped first, keeping their order: 3, 3 becomes a plain "role_id = ?",
    // while 2, 3, 2 becomes "role_id IN (?, ?)" with 2 and 3 bound. An empty list adds no role
    // condition.
    QList<qint64> roleIds;
    for (qint64 id : query.roleIds.value_or(QList<qint64>()))
        if (!roleIds.contains(id))
            roleIds.append(id);
    if (roleIds.size() == 1) {
        add(QStringLiteral("role_id = ?"), roleIds.first());
    } else if (roleIds.size() > 1) {
        QStringList marks;
        for (qint64 id : roleIds) {
            marks << QStringLiteral("?");
            values << id;
        }
        conditions << QStringLiteral("role_id IN (%1)").arg(marks.join(QStringLiteral(", ")));
    }
    const QString search = query.search.value_or(QString()).trimmed();
    if (!search.isEmpty()) {
        conditions << QStringLiteral(
            "(nom LIKE ? OR prenom LIKE ? OR email LIKE ? OR telephone LIKE ? OR code LIKE ?)");
        // One value for each of the five LIKE placeholders above; a column added to the search
        // needs this count raised too.
        for (int i = 0; i < 5; ++i)
            values << QStringLiteral("%") + search + QStringLiteral("%");
    }
    SqliteConnection *db = co_await m_table.connection();
    // Users of the platform operator's role are never listed from here.
    try {
        QStringList marks;
        QVariantList platformIds;
        for (const QVariantMap &row :
             db->query(QStringLiteral("SELECT id FROM roles WHERE LOWER(nom) = 'brindel' AND is_deleted = ?"), {0})) {
            if (const auto id = integerOrNone(row.value(QStringLiteral("id")))) {
                marks << QStringLiteral("?");
                platformIds << *id;
            }
        }
        if (!platformIds.isEmpty()) {
            // The IS NULL test keeps users without a role: in SQL, NULL NOT IN (...) is not true,
            // so they would otherwise vanish from the list.
            conditions << QStringLiteral("(role_id IS NULL OR role_id NOT IN (%1))").arg(marks.join(QStringLiteral(", ")));
            // Added last, matching the place of this condition at the end of the WHERE clause.
            values << platformIds;
        }
    } catch (...) {
    }
    const QString where = conditions.join(QStringLiteral(" AND "));
    PagedSelect select;
    select.table = QStringLiteral("users");
    select.where = where;
    select.values = values;
    select.order = QStringLiteral("created_at DESC");
    select.page = query.page;
    select.pageSize = query.pageSize;
    const Page<QVariantMap> rows = select.run(*db);
    PageResult<User> result;
    result.items = records(rows.items);
    // The total and the page figures come from the select that ran, not from the numbers the
    // caller asked for.
    result.total = rows.total;
    result.page = rows.page;
    result.perPage = rows.perPage;
    result.lastPage = rows.lastPage;
    co_return result;
}

} // namespace app
