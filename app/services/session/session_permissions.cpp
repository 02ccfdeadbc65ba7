/*
 * Holds the permission keys and the full-access flag in memory, fills them from the back end or
 * from the secure store, and reports changes by signal. Fetched and cached values both go through
 * set(), which is the one place that changes the two members. Role questions are handed to
 * RoleRules with the store's current user. Assigned classes and groups are not held here: they are
 * read from and written to the assignment store under the user's id.
 */
#include "app/services/session/session_permissions.h"

#include "app/services/http/http_client.h"
#include "app/services/session/role_rules.h"
#include "app/services/session/secure_storage.h"
#include "app/services/session/session_answer.h"
#include "app/services/session/session_backend.h"
#include "app/services/session/session_store.h"
#include "app/services/session/user_assignment_store.h"
#include "app/utils/json_reader.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace app {

namespace {

const QString kPermissionsTag = QStringLiteral("JWT API:");

} // namespace

SessionPermissions::SessionPermissions(SessionStore &store, SecureStorage &storage, SessionBackend &backend,
                                       UserAssignmentStore *assignments, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_storage(storage)
    , m_backend(backend)
    , m_assignments(assignments)
{
}

QStringList SessionPermissions::storageKeys()
{
    return {QString::fromLatin1(kPermissionKeysKey), QString::fromLatin1(kFullAccessKey)};
}

bool SessionPermissions::has(const QString &key) const
{
    if (key.isEmpty())
        return false;
    // The held flag does not decide alone: RoleRules weighs it together with the current user.
    if (RoleRules::hasPrivilegedFullAccess(m_store.userOrNull(), m_fullAccess))
        return true;
    return m_keys.contains(key);
}

void SessionPermissions::set(const QStringList &keys, bool fullAccess)
{
    // Lists compare in order, so the same keys in another order count as a change. keysChanged
    // goes out before the flag is updated, so a directly connected slot that reads fullAccess()
    // still sees the old flag.
    if (m_keys != keys) {
        m_keys = keys;
        Q_EMIT keysChanged(keys);
    }
    if (m_fullAccess != fullAccess) {
        m_fullAccess = fullAccess;
        Q_EMIT fullAccessChanged(fullAccess);
    }
}

void SessionPermissions::reset()
{
    set({}, false);
}

QCoro::Task<void> SessionPermissions::resetAndRefresh()
{
    // Cleared before the first wait, so has() does not answer from the previous keys while the
    // store and the back end are being asked.
    reset();
    const auto deleted = co_await m_storage.remove(QString::fromLatin1(kPermissionKeysKey));
    if (deleted)
        co_await m_storage.remove(QString::fromLatin1(kFullAccessKey));
    co_await refreshFromApi();
}

QCoro::Task<void> SessionPermissions::refreshFromApi()
{
    // Compared again once the answer is in. If the store's epoch has moved in the meantime, the
    // answer is dropped, so that permissions asked for in one epoch are not applied in another.
    const quint64 epoch = m_store.epoch();
    if (!m_backend.isOnline()) {
        // Offline, permissions already held stay as they are; the cache fills in only when there
        // are none.
        if (knowsNothing())
            co_await loadCached();
        co_return;
    }
    HttpClient *client = m_backend.sessionClient();
    // This policy lets answers other than 200 arrive as a result that is ok, hence the status test
    // further down.
    const HttpResult result = co_await client->send(
        HttpRequest::get(QStringLiteral("/auth/me/permissions")).withAccept(AcceptPolicy::Below500));
    if (epoch != m_store.epoch())
        co_return;
    if (!result.ok()) {
        const HttpError &error = result.error();
        qDebug().noquote() << "⚠️" << kPermissionsTag << "permissions non chargées:" << error.describe();
        // After a network failure the cache is read even when keys are held; after another error,
        // only when no key is held.
        if (isNetworkError(error) || m_keys.isEmpty())
            co_await loadCached();
        co_return;
    }
    const HttpResponse &response = result.response();
    const QJsonObject answer = response.object();
    if (response.status == 200 && SessionAnswer::isTrue(answer.value(QStringLiteral("success")))) {
        const QJsonValue data = answer.value(QStringLiteral("data"));
        // A success without a data object changes nothing, neither the held permissions nor the
        // cache.
        if (!data.isObject())
            co_return;
        const QJsonObject d = data.toObject();
        // The flag is dropped for a parent or teacher even when the back end sends true, and
        // loadCached() applies the same rule to the stored flag.
        const bool full = SessionAnswer::isTrue(d.value(QStringLiteral("full_access")))
                          && !RoleRules::currentRoleIsNonPrivileged(m_store.userOrNull());
        // Empty texts and duplicates are dropped and the rest sorted: ["b", "a", "", "b"] becomes
        // ["a", "b"]. Sorting keeps a mere change of order in the answer from raising keysChanged.
        // If "permissions" is not an array, the list stays empty and the held keys are cleared.
        QStringList keys;
        const QJsonValue permissions = d.value(QStringLiteral("permissions"));
        if (permissions.isArray()) {
            for (const QJsonValue &v : permissions.toArray()) {
                const QString text = v.isString() ? v.toString() : v.toVariant().toString();
                if (!text.isEmpty() && !keys.contains(text))
                    keys << text;
            }
            // QString's ordering compares UTF-16 code units.
            std::sort(keys.begin(), keys.end());
        }
        set(keys, full);
        co_await saveCached();
        co_return;
    }
    if (knowsNothing())
        co_await loadCached();
}

QCoro::Task<void> SessionPermissions::saveCached()
{
    const QByteArray keys = QJsonDocument(QJsonArray::fromStringList(m_keys)).toJson(QJsonDocument::Compact);
    // Copied, like the keys above, before the first wait, so both entries describe the same moment
    // even if the members change while the first write runs.
    const bool full = m_fullAccess;
    const bool keysSaved = co_await m_storage.write(QString::fromLatin1(kPermissionKeysKey), QString::fromUtf8(keys));
    const QString flag = full ? QStringLiteral("1") : QStringLiteral("0");
    const bool flagSaved = co_await m_storage.write(QString::fromLatin1(kFullAccessKey), flag);
    // A failed write needs no retry here, since SecureStorage then serves the value from memory
    // for this run.
    if (!keysSaved || !flagSaved)
        qDebug().noquote() << "⚠️" << kPermissionsTag << "permissions gardées en mémoire seulement";
}

QCoro::Task<void> SessionPermissions::loadCached()
{
    const SecureRead keysRead = co_await m_storage.read(QString::fromLatin1(kPermissionKeysKey));
    const SecureRead flagRead = co_await m_storage.read(QString::fromLatin1(kFullAccessKey));
    // Both entries must be readable. If either read fails, the held permissions stay untouched; a
    // missing entry is not a failure.
    if (!keysRead.ok || !flagRead.ok) {
        qDebug().noquote() << "⚠️" << kPermissionsTag << "permissions enregistrées illisibles";
        co_return;
    }
    // A missing flag reads as an empty text and so as no full access.
    const bool full = flagRead.value.value_or(QString()) == QLatin1String("1")
                      && !RoleRules::currentRoleIsNonPrivileged(m_store.userOrNull());
    // Starts from the held keys, so a missing entry or one that is not a JSON array leaves them in
    // place, while a stored "[]" clears them. The flag is replaced in both cases.
    QStringList keys = m_keys;
    const QString text = keysRead.value.value_or(QString());
    if (!text.isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (doc.isArray()) {
            keys.clear();
            for (const QJsonValue &v : doc.array()) {
                const QString k = v.isString() ? v.toString() : v.toVariant().toString();
                if (!k.isEmpty())
                    keys << k;
            }
        }
    }
    set(keys, full);
}

// ---------------------------------------------------------------------------
// Roles.

bool SessionPermissions::isParentRole() const
{
    return RoleRules::isParentRole(m_store.userOrNull());
}

bool SessionPermissions::isEnseignantRole() const
{
    return RoleRules::isEnseignantRole(m_store.userOrNull());
}

QString SessionPermissions::homeRoute() const
{
    return RoleRules::homeRoute(m_store.userOrNull());
}

bool SessionPermissions::restrictsElevesToAssignedClasses() const
{
    return RoleRules::restrictsElevesToAssignedClasses(m_store.userOrNull());
}

std::optional<qint64> SessionPermissions::scopedParentUserId() const
{
    if (!isParentRole())
        return std::nullopt;
    // Relies on isParentRole() being false when there is no user. The id is optional too, so a
    // parent without one yields none.
    return m_store.userOrNull()->id;
}

// ---------------------------------------------------------------------------
// Scopes.

QList<qint64> SessionPermissions::positiveIds(const QVariant &value)
{
    QList<qint64> ids;
    const auto list = json::list(value);
    if (!list)
        return ids;
    for (const QVariant &v : *list) {
        // Takes integers and texts that parse as integers, in the order they came: [3, "7", " 3 ",
        // 0, "x"] gives [3, 7]. Here " 3 " is a duplicate, 0 is not positive and "x" does not
        // parse.
        qint64 id = 0;
        if (json::isInteger(v)) {
            id = v.toLongLong();
        } else {
            bool ok = false;
            id = json::textForm(v).trimmed().toLongLong(&ok);
            if (!ok)
                continue;
        }
        if (id > 0 && !ids.contains(id))
            ids << id;
    }
    return ids;
}

QCoro::Task<void> SessionPermissions::cacheAssignments(User user, QVariantMap userObject)
{
    // Assignments are filed under the user's id, so without an id or an assignment store there is
    // nothing to do.
    if (!user.id || !m_assignments)
        co_return;
    const QVariant classes = userObject.value(QStringLiteral("classe_ids"));
    // A missing or non-list value leaves the saved classes alone, whereas an empty list replaces
    // them with none. Groups follow the same rule.
    if (json::isList(classes)) {
        const auto saved = co_await m_assignments->replaceClasseIds(*user.id, positiveIds(classes), user.instanceId, true);
        if (!saved)
            qDebug().noquote() << "⚠️" << kPermissionsTag << "classes assignées non enregistrées";
    }
    const QVariant groups = userObject.value(QStringLiteral("groupe_ids"));
    if (json::isList(groups)) {
        const auto saved = co_await m_assignments->replaceGroupeIds(*user.id, positiveIds(groups), user.instanceId, true);
        if (!saved)
            qDebug().noquote() << "⚠️" << kPermissionsTag << "groupes assignés non enregistrés";
    }
}

QCoro::Task<QList<qint64>> SessionPermissions::assignedClasseIds()
{
    const User *user = m_store.userOrNull();
    // An empty list stands for no user, no id, no assignment store or a failed read, as well as
    // for no assigned class; callers cannot tell these apart.
    if (!user || !user->id || !m_assignments)
        co_return QList<qint64>();
    const auto ids = co_await m_assignments->classeIds(*user->id);
    if (!ids) {
        qDebug().noquote() << "⚠️" << kPermissionsTag << "classes assignées illisibles";
        co_return QList<qint64>();
    }
    co_return *ids;
}

QCoro::Task<QList<qint64>> SessionPermissions::assignedGroupeIds()
{
    const User *user = m_store.userOrNull();
    if (!user || !user->id || !m_assignments)
        co_return QList<qint64>();
    const auto ids = co_await m_assignments->groupeIds(*user->id);
    if (!ids) {
        qDebug().noquote() << "⚠️" << kPermissionsTag << "groupes assignés illisibles";
        co_return QList<qint64>();
    }
    co_return *ids;
}

QCoro::Task<std::optional<QList<qint64>>> SessionPermissions::scopedClasseIdsOrNull()
{
    if (!restrictsElevesToAssignedClasses())
        co_return std::nullopt;
    auto ids = co_await assignedClasseIds();
    // An empty list is passed on as it is, not turned into none: a restricted user without classes
    // gets a filter that matches nothing, unlike the groups below.
    co_return ids;
}

QCoro::Task<std::optional<QList<qint64>>> SessionPermissions::scopedGroupeIdsOrNull()
{
    if (!restrictsElevesToAssignedClasses())
        co_return std::nullopt;
    const QList<qint64> ids = co_await assignedGroupeIds();
    if (ids.isEmpty())
        co_return std::nullopt;
    co_return ids;
}

QCoro::Task<void> SessionPermissions::replaceAssignedClasseIds(QList<qint64> ids)
{
    const std::optional<User> user = m_store.user();
    if (!user || !user->id || !m_assignments)
        co_return;
    // Drops zero and negative ids but, unlike positiveIds(), keeps duplicates: [5, 0, -2, 5]
    // becomes [5, 5].
    ids.removeIf([](qint64 id) { return id <= 0; });
    const auto saved = co_await m_assignments->replaceClasseIds(*user->id, ids, user->instanceId, true);
    if (!saved)
        qDebug().noquote() << "⚠️" << kPermissionsTag << "classes assignées non enregistrées";
}

QCoro::Task<void> SessionPermissions::replaceAssignedGroupeIds(QList<qint64> ids)
{
    const std::optional<User> user = m_store.user();
    if (!user || !user->id || !m_assignments)
        co_return;
    ids.removeIf([](qint64 id) { return id <= 0; });
    // A failed save is logged and not reported to the caller.
    const auto saved = co_await m_assignments->replaceGroupeIds(*user->id, ids, user->instanceId, true);
    if (!saved)
        qDebug().noquote() << "⚠️" << kPermissionsTag << "groupes assignés non enregistrés";
}

} // namespace app
