#pragma once

#include "app/data/models/classe.h"
#include "app/data/models/groupe_info.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace app {

// What the scope helpers ask of the session service. The session service
// installs itself (or an adapter) with setScopeSession; none installed means
// "no session": no establishment id and no class or group restriction.
class ScopeSession
{
public:
    virtual ~ScopeSession() = default;
    // The signed-in user's establishment id; none when nobody is signed in
    // or the user has none.
    virtual std::optional<qint64> signedInUserInstanceId() const = 0;
    // The signed-in user's id; none when nobody is signed in or it is not
    // known.
    virtual std::optional<qint64> signedInUserId() const { return std::nullopt; }
    // Ids of the classes the user may see; none when unrestricted.
    virtual QCoro::Task<std::optional<QList<qint64>>> scopedClasseIdsOrNull() = 0;
    // Ids of the groups the user may see; none when unrestricted.
    virtual QCoro::Task<std::optional<QList<qint64>>> scopedGroupeIdsOrNull() = 0;
};

// Installs the session (nullptr removes it). The caller keeps ownership and
// removes it before destroying it.
void setScopeSession(ScopeSession *session);
ScopeSession *scopeSession();

std::optional<qint64> currentUserInstanceId();
// The signed-in user's id, none without a session.
std::optional<qint64> currentUserId();
// The explicit establishment when given, else the signed-in user's.
std::optional<qint64> resolveInstanceId(std::optional<qint64> explicitInstanceId = std::nullopt);
bool hasScopedInstance();
// The class's establishment text, trimmed, parses to `instanceId`.
bool classBelongsToCurrentInstance(const Classe &classe, qint64 instanceId);
// The classes of the resolved establishment; none at all without one.
QList<Classe> filterClassesForCurrentInstance(const QList<Classe> &classes,
                                              std::optional<qint64> explicitInstanceId = std::nullopt);
bool belongsToInstance(const std::optional<QString> &instanceText, qint64 instanceId);

template<typename T>
QList<T> filterByInstance(const QList<T> &items, const std::function<std::optional<QString>(const T &)> &instanceOf,
                          qint64 instanceId)
{
    QList<T> out;
    for (const T &item : items)
        if (belongsToInstance(instanceOf(item), instanceId))
            out.append(item);
    return out;
}

QCoro::Task<std::optional<QList<qint64>>> currentUserScopedClasseIds();
// The classes a restricted user is assigned; the whole list otherwise.
QCoro::Task<QList<Classe>> filterClassesForScopedUser(QList<Classe> classes);
QCoro::Task<std::optional<QList<qint64>>> currentUserScopedGroupeIds();
QCoro::Task<QList<GroupeInfo>> filterGroupeInfosForScopedUser(QList<GroupeInfo> groupes);

} // namespace app
