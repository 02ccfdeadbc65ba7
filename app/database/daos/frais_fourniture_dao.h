#pragma once

#include "app/data/models/frais_fourniture.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The supplies fees (frais_fournitures).
class FraisFournitureDao : public SyncedDao<FraisFourniture>
{
public:
    explicit FraisFournitureDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    // Writes the whole row; a local edit keeps the stored synced_at so that
    // a row the back end knows is pushed as an update.
    QCoro::Task<bool> insertOrUpdate(FraisFourniture item, bool synced, bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, FraisFourniture item, bool synced, bool fromServer = false) const;
    // Ordered by name; `statut` none gives active and inactive fees.
    QCoro::Task<QList<FraisFourniture>> getAll(std::optional<qint64> anneeId, std::optional<qint64> instanceId,
                                               std::optional<bool> statut = std::nullopt) const;

    static FraisFourniture fromRow(const QVariantMap &row);
    static QVariantMap toRow(const FraisFourniture &item, bool synced);
};

} // namespace app
