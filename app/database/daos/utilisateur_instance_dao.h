#pragma once

#include "app/database/daos/utilisateur_instance.h"
#include "app/database/daos/waiting_author.h"

#include <QCoroFwd>
#include <QList>
#include <QString>

#include <optional>

namespace app {

class AppDatabase;

// The users of each establishment (utilisateur_instance), replaced as a whole.
class UtilisateurInstanceDao
{
public:
    explicit UtilisateurInstanceDao(AppDatabase &owner);

    QCoro::Task<QList<UtilisateurInstance>> getByInstance(qint64 instanceId) const;
    // In one transaction: the establishment's rows go and the given ones come
    // in under that establishment; a failure keeps the previous rows. The
    // set's mark goes with them: pending (an empty set too), or gone once
    // synced.
    QCoro::Task<void> replaceForInstance(qint64 instanceId, bool synced, QList<UtilisateurInstance> records) const;

    // The set's state: "pending", "error" (the back end refused it; not sent
    // again until saved again), none when it is the back end's.
    QCoro::Task<std::optional<QString>> setStatus(qint64 instanceId) const;
    // Establishments whose set waits to be sent by `author`, oldest first.
    QCoro::Task<QList<qint64>> pendingSetInstances(WaitingAuthor author = WaitingAuthor::anyone()) const;
    QCoro::Task<void> markSetRefused(qint64 instanceId, QString message) const;
    // The rows and the mark of an establishment that is gone for good.
    QCoro::Task<void> removeForInstance(qint64 instanceId) const;

private:
    AppDatabase &m_owner;
};

} // namespace app
