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
        UtilisateurClasse link;
        link.id = truncatedInteger(row.value(QStringLiteral("id")));
        link.uuid = textOrNone(row.value(QStringLiteral("uuid")));
        link.classeId = truncatedInteger(row.value(QStringLiteral("classe_id"))).value_or(0);
        link.classeNom = textOrNone(row.value(QStringLiteral("classe_nom")));
        link.createdAt = dateOrNone(row.value(QStringLiteral("created_at")));
        link.updatedAt = dateOrNone(row.value(QStringLiteral("updated_at")));
        out.append(link);
    }
    co_return out;
}

QCoro::Task<QList<qint64>> UtilisateurClasseDao::getClasseIdsForUtilisateur(qint64 utilisateurId) const
{
    QList<qint64> ids;
    for (const UtilisateurClasse &link : co_await getByUtilisateur(utilisateurId))
        ids.append(link.classeId);
    co_return ids;
}

} // namespace app
