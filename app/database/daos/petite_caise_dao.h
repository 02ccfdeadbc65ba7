/*
 * Declares the store of petty-cash entries: row conversion, an upsert in an awaiting and a
 * non-suspending form, and a listing by date range and establishment.
 */
#pragma once

#include "app/data/models/petite_caise_api_model.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The petty-cash funding entries (petites_caisses).
class PetiteCaiseDao : public SyncedDao<PetiteCaiseApiModel>
{
public:
    explicit PetiteCaiseDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    // An item without id is not written, and the result is then false.
    QCoro::Task<bool> insertOrUpdate(PetiteCaiseApiModel item, std::optional<qint64> instanceId, bool synced,
                                     bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, PetiteCaiseApiModel item, std::optional<qint64> instanceId, bool synced,
                                     bool fromServer = false) const;
    QCoro::Task<QList<PetiteCaiseApiModel>> getAll(std::optional<QString> dateDebut, std::optional<QString> dateFin,
                                                   std::optional<qint64> instanceId) const;

    static PetiteCaiseApiModel fromRow(const QVariantMap &row);
    // `instanceId` becomes the row's establishment; fromRow does not read that column back into
    // the item.
    static QVariantMap toRow(const PetiteCaiseApiModel &item, std::optional<qint64> instanceId, bool synced);
};

} // namespace app
