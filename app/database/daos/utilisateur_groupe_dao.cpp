/*
 * Binds the shared link table to the group columns and maps its rows to group link records, in the
 * order that table returns them.
 */
#include "app/database/daos/utilisateur_groupe_dao.h"

#include <QCoroTask>

namespace app {

UtilisateurGroupeDao::UtilisateurGroupeDao(AppDatabase &owner)
    : m_links(owner, QStringLiteral("utilisateur_groupe"), QStringLiteral("groupe_id"), QStringLiteral("groupe_nom"))
{
}

QCoro::Task<QList<UtilisateurGroupe>> UtilisateurGroupeDao::getByUtilisateur(qint64 utilisateurId) const
{
    QList<UtilisateurGroupe> out;
    // The name column still sorts these rows, but the group record has no field for it, so linkOf
    // alone fills the record.
    for (const QVariantMap &row : co_await m_links.rowsOf(utilisateurId))
        out.append(m_links.linkOf(row, &UtilisateurGroupe::groupeId));
    co_return out;
}

QCoro::Task<QList<qint64>> UtilisateurGroupeDao::getGroupeIdsForUtilisateur(qint64 utilisateurId) const
{
    co_return co_await m_links.targetIdsOf(utilisateurId);
}

} // namespace app
