/*
 * Gives class links their own typed interface over a shared link table object. Reads that build
 * records are coroutines defined in the source file, while writes and the grouped read hand back
 * the link table's own task. Writes that must join a wider transaction go through the exposed link
 * table instead.
 */
#pragma once

#include "app/database/daos/user_link_table.h"
#include "app/database/daos/utilisateur_classe.h"

#include <QCoroTask>

namespace app {

// The classes assigned to each user: a teacher's or a parent's scope.
class UtilisateurClasseDao
{
public:
    explicit UtilisateurClasseDao(AppDatabase &owner);

    QCoro::Task<QList<UtilisateurClasse>> getByUtilisateur(qint64 utilisateurId) const;
    QCoro::Task<QList<qint64>> getClasseIdsForUtilisateur(qint64 utilisateurId) const;
    QCoro::Task<QHash<qint64, QList<qint64>>> getClasseIdsGrouped() const { return m_links.idsGrouped(); }
    // Class names are optional: an id without an entry in classeNoms is stored with a NULL name.
    // The ids and names are moved on, as the task takes them by value.
    QCoro::Task<void> replaceForUtilisateur(QList<qint64> classeIds, std::optional<qint64> instanceId, bool synced,
                                            qint64 utilisateurId, QHash<qint64, QString> classeNoms = {}) const
    {
        return m_links.replaceFor(std::move(classeIds), instanceId, synced, utilisateurId, std::move(classeNoms));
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
