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
    QCoro::Task<bool> insertOrUpdate(SalairePersonnelListItem item, std::optional<qint64> instanceId, bool synced,
                                     bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, SalairePersonnelListItem item, std::optional<qint64> instanceId, bool synced,
                                     bool fromServer = false) const;
    // Within the current establishment only; none without one.
    QCoro::Task<std::optional<SalairePersonnelListItem>> getByUtilisateurId(QString utilisateurId) const;

    static std::optional<qint64> rowIdOf(const SalairePersonnelListItem &item);
    static SalairePersonnelListItem fromRow(const QVariantMap &row);
    static QVariantMap toRow(const SalairePersonnelListItem &item, qint64 id, std::optional<qint64> instanceId,
                             bool synced);
};

} // namespace app
