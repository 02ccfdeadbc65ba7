#pragma once

#include "app/data/models/salaire_personnel_list_item.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// One cached row per staff member and salary sheet (salaires_personnel):
// the whole list item as JSON, a few columns copied out.
class SalairePersonnelDao : public SyncedDao<SalairePersonnelListItem>
{
public:
    explicit SalairePersonnelDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    // Stored under the sheet's id, else the staff member's; nothing without
    // either.
    QCoro::Task<void> insertOrUpdate(SalairePersonnelListItem item, std::optional<qint64> instanceId, bool synced,
                                     bool fromServer = false) const;
    QCoro::Task<QList<SalairePersonnelListItem>> getAll(std::optional<qint64> instanceId) const
    {
        return ofInstance(instanceId);
    }
    // Within the current establishment only; none without one.
    QCoro::Task<std::optional<SalairePersonnelListItem>> getByUtilisateurId(QString utilisateurId) const;
    QCoro::Task<QList<SalairePersonnelListItem>> getUnsynced() const { return pending(false); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }
    QCoro::Task<void> deletePermanently(qint64 id) const { return m_table.deletePermanently(id); }

    static std::optional<qint64> rowIdOf(const SalairePersonnelListItem &item);
    static SalairePersonnelListItem fromRow(const QVariantMap &row);
    static QVariantMap toRow(const SalairePersonnelListItem &item, qint64 id, std::optional<qint64> instanceId,
                             bool synced);
};

} // namespace app
