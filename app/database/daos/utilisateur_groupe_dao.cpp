#include "app/database/daos/utilisateur_groupe_dao.h"

#include "app/database/daos/dao_values.h"

#include <QCoroTask>

namespace app {

using namespace daovalues;

UtilisateurGroupeDao::UtilisateurGroupeDao(AppDatabase &owner)
    : m_links(owner, QStringLiteral("utilisateur_groupe"), QStringLiteral("groupe_id"), QStringLiteral("groupe_nom"))
{
}

QCoro::Task<QList<UtilisateurGroupe>> UtilisateurGroupeDao::getByUtilisateur(qint64 utilisateurId) const
{
    QList<UtilisateurGroupe> out;
    for (const QVariantMap &row : co_await m_links.rowsOf(utilisateurId)) {
        UtilisateurGroupe link;
        link.id = truncatedInteger(row.value(QStringLiteral("id")));
        link.uuid = textOrNone(row.value(QStringLiteral("uuid")));
        link.groupeId = truncatedInteger(row.value(QStringLiteral("groupe_id"))).value_or(0);
        link.createdAt = dateOrNone(row.value(QStringLiteral("created_at")));
        link.updatedAt = dateOrNone(row.value(QStringLiteral("updated_at")));
        out.append(link);
    }
    co_return out;
}

QCoro::Task<QList<qint64>> UtilisateurGroupeDao::getGroupeIdsForUtilisateur(qint64 utilisateurId) const
{
    QList<qint64> ids;
    for (const UtilisateurGroupe &link : co_await getByUtilisateur(utilisateurId))
        ids.append(link.groupeId);
    co_return ids;
}

} // namespace app
