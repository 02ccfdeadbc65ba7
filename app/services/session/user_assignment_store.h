#pragma once

#include <QList>

#include <QCoroTask>

#include <optional>

namespace app {

// Where the signed-in user's assigned classes and groups are kept locally
// (the utilisateur_classe and utilisateur_groupe tables). Operations fail by
// returning false or none; the session service logs and goes on.
class UserAssignmentStore {
public:
    virtual ~UserAssignmentStore() = default;
    // Replaces every row of the user by the given ids (> 0, distinct).
    virtual QCoro::Task<bool> replaceClasseIds(qint64 utilisateurId, const QList<qint64> &classeIds,
                                               std::optional<qint64> instanceId, bool markSynced) = 0;
    virtual QCoro::Task<bool> replaceGroupeIds(qint64 utilisateurId, const QList<qint64> &groupeIds,
                                               std::optional<qint64> instanceId, bool markSynced) = 0;
    // None when the read failed.
    virtual QCoro::Task<std::optional<QList<qint64>>> classeIds(qint64 utilisateurId) = 0;
    virtual QCoro::Task<std::optional<QList<qint64>>> groupeIds(qint64 utilisateurId) = 0;
};

} // namespace app
