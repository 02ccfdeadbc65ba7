#pragma once

#include "app/database/daos/utilisateur_instance.h"

#include <QCoroFwd>
#include <QList>

namespace app {

class AppDatabase;

// The users of each establishment (utilisateur_instance), replaced as a whole.
class UtilisateurInstanceDao
{
public:
    explicit UtilisateurInstanceDao(AppDatabase &owner);

    QCoro::Task<QList<UtilisateurInstance>> getByInstance(qint64 instanceId) const;
    // In one transaction: the establishment's rows go and the given ones come
    // in under that establishment; a failure keeps the previous rows.
    QCoro::Task<void> replaceForInstance(qint64 instanceId, bool synced, QList<UtilisateurInstance> records) const;

private:
    AppDatabase &m_owner;
};

} // namespace app
