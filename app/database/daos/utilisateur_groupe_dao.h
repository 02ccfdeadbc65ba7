/*
 * Gives group links a typed interface over a shared link table object, forwarding writes to it and
 * building records on reads. Writes on a connection already held by the caller go through the
 * exposed link table, which leaves commit and rollback to that caller.
 */
#pragma once

#include "app/database/daos/user_link_table.h"
#include "app/database/daos/utilisateur_groupe.h"

#include <QCoroTask>

namespace app {

// The groups assigned to each user.
class UtilisateurGroupeDao
{
public:
    explicit UtilisateurGroupeDao(AppDatabase &owner);

    QCoro::Task<QList<UtilisateurGroupe>> getByUtilisateur(qint64 utilisateurId) const;
    QCoro::Task<QList<qint64>> getGroupeIdsForUtilisateur(qint64 utilisateurId) const;
    // Replaces the whole set, so groupes left out of groupeIds lose their link. An id without an
    // entry in groupeNoms gets a NULL name.
    QCoro::Task<void> replaceForUtilisateur(QList<qint64> groupeIds, std::optional<qint64> instanceId, bool synced,
                                            qint64 utilisateurId, QHash<qint64, QString> groupeNoms = {}) const
    {
        return m_links.replaceFor(std::move(groupeIds), instanceId, synced, utilisateurId, std::move(groupeNoms));
    }
    QCoro::Task<void> markSyncedForUtilisateur(qint64 utilisateurId) const { return m_links.markSyncedFor(utilisateurId); }
    QCoro::Task<void> remapUtilisateurId(qint64 oldId, qint64 newId) const { return m_links.remapUtilisateurId(oldId, newId); }
    QCoro::Task<void> deleteForUtilisateur(qint64 utilisateurId) const { return m_links.deleteFor(utilisateurId); }

    // The link statements, for writes on a held connection.
    const UserLinkTable &links() const { return m_links; }

private:
    // Tasks returned above run on this member, so the DAO must outlive them.
    UserLinkTable m_links;
};

} // namespace app
