/*
 * Narrows lists to what the signed-in user may see, asking the one process-wide session that
 * setScopeSession installs. The establishment filter is synchronous and strict: without an
 * establishment id it returns nothing. The class and group filters are coroutines and work the
 * other way round: with no session, no restriction or a failed query, they hand back the whole
 * list.
 */
#include "app/data/instance_scope.h"

#include "app/utils/json_reader.h"

#include <QDebug>

#include <exception>

namespace app {

namespace {
// Borrowed pointer: nothing here deletes it, and null reads as "no session" in every helper below.
ScopeSession *g_session = nullptr;

// Rethrowing is the way to get at the stored exception's type and message. `error` must hold an
// exception, since rethrowing an empty exception_ptr is undefined.
QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("erreur inconnue");
    }
}
} // namespace

void setScopeSession(ScopeSession *session)
{
    g_session = session;
}

ScopeSession *scopeSession()
{
    return g_session;
}

std::optional<qint64> currentUserInstanceId()
{
    if (!g_session)
        return std::nullopt;
    // A session that throws counts as one without an establishment, so callers only have to handle
    // the empty optional.
    try {
        return g_session->signedInUserInstanceId();
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<qint64> currentUserId()
{
    if (!g_session)
        return std::nullopt;
    try {
        return g_session->signedInUserId();
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<qint64> resolveInstanceId(std::optional<qint64> explicitInstanceId)
{
    if (explicitInstanceId)
        return explicitInstanceId;
    return currentUserInstanceId();
}

bool hasScopedInstance()
{
    return currentUserInstanceId().has_value();
}

bool belongsToInstance(const std::optional<QString> &instanceText, qint64 instanceId)
{
    if (!instanceText)
        return false;
    // Text that does not parse matches no establishment, so a malformed id hides the item instead
    // of raising an error.
    const auto parsed = json::parseIntegerText(instanceText->trimmed());
    return parsed && *parsed == instanceId;
}

bool classBelongsToCurrentInstance(const Classe &classe, qint64 instanceId)
{
    return belongsToInstance(classe.instanceId.value_or(QString()), instanceId);
}

QList<Classe> filterClassesForCurrentInstance(const QList<Classe> &classes, std::optional<qint64> explicitInstanceId)
{
    // An explicit id wins over the session's: with 7 passed and a user of establishment 3, the
    // classes of 7 are kept, and no session is needed.
    const auto id = resolveInstanceId(explicitInstanceId);
    if (!id)
        return {};
    QList<Classe> out;
    for (const Classe &c : classes)
        if (classBelongsToCurrentInstance(c, *id))
            out.append(c);
    return out;
}

QCoro::Task<std::optional<QList<qint64>>> currentUserScopedClasseIds()
{
    // Only a bare pointer is held, so the session object must stay alive until the awaited call
    // completes.
    ScopeSession *session = g_session;
    if (!session)
        co_return std::nullopt;
    std::exception_ptr error;
    try {
        co_return co_await session->scopedClasseIdsOrNull();
    } catch (...) {
        error = std::current_exception();
    }
    // After a failure the caller gets the same nullopt as for an unrestricted user; this warning
    // is what tells the two apart.
    qWarning().noquote() << QStringLiteral("⚠️ Périmètre de classes indisponible - ") + describe(error);
    co_return std::nullopt;
}

// Taken by value so that the coroutine owns the list while it is suspended; a reference could
// outlive the caller's list.
QCoro::Task<QList<Classe>> filterClassesForScopedUser(QList<Classe> classes)
{
    const auto ids = co_await currentUserScopedClasseIds();
    if (!ids)
        co_return classes;
    // An empty id list is a real restriction and keeps nothing, unlike nullopt above. With ids {4,
    // 9}, a class whose id is " 9 " stays, while one with no id or an unreadable one is dropped.
    QList<Classe> out;
    for (const Classe &c : classes) {
        const auto id = c.id ? json::parseIntegerText(c.id->trimmed()) : std::nullopt;
        if (id && ids->contains(*id))
            out.append(c);
    }
    co_return out;
}

QCoro::Task<std::optional<QList<qint64>>> currentUserScopedGroupeIds()
{
    ScopeSession *session = g_session;
    if (!session)
        co_return std::nullopt;
    std::exception_ptr error;
    try {
        co_return co_await session->scopedGroupeIdsOrNull();
    } catch (...) {
        error = std::current_exception();
    }
    qWarning().noquote() << QStringLiteral("⚠️ Périmètre de groupes indisponible - ") + describe(error);
    co_return std::nullopt;
}

QCoro::Task<QList<GroupeInfo>> filterGroupeInfosForScopedUser(QList<GroupeInfo> groupes)
{
    const auto ids = co_await currentUserScopedGroupeIds();
    if (!ids)
        co_return groupes;
    QList<GroupeInfo> out;
    // Group ids are compared directly, without the text parsing that class ids need; a group
    // without an id is dropped for a restricted user.
    for (const GroupeInfo &g : groupes)
        if (g.id && ids->contains(*g.id))
            out.append(g);
    co_return out;
}

} // namespace app
