/*
 * Binds the shared link table to the class columns and turns its rows into class link records,
 * with order and filtering decided by that table.
 */
#include "app/database/daos/utilisateur_classe_dao.h"

#include "app/database/daos/dao_values.h"

#include <QCoroTask>

namespace app {

using namespace daovalues;

UtilisateurClasseDao::UtilisateurClasseDao(AppDatabase &owner)
    : m_links(owner, QStringLiteral("utilisateur_classe"), QStringLiteral("classe_id"), QStringLiteral("classe_nom"))
{
}

QCoro::Task<QList<UtilisateurClasse>> UtilisateurClasseDao::getByUtilisateur(qint64 utilisateurId) const
{
    QList<UtilisateurClasse> out;
    for (const QVariantMap &row : co_await m_links.rowsOf(utilisateurId)) {
        // linkOf fills the columns common to both kinds of link and writes the target id through
        // the member pointer; the class name is added afterwards.
        UtilisateurClasse link = m_links.linkOf(row, &UtilisateurClasse::classeId);
        link.classeNom = textOrNone(row.value(QStringLiteral("classe_nom")));
        out.append(link);
    }
    co_return out;
}

QCoro::Task<QList<qint64>> UtilisateurClasseDao::getClasseIdsForUtilisateur(qint64 utilisateurId) const
{
    co_return co_await m_links.targetIdsOf(utilisateurId);
}

} // namespace app
