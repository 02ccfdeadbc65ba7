#pragma once

#include "app/data/models/depense_api_model.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The expenses (depenses), with the receipt that may exist only as a local
// file until it is uploaded.
class DepenseDao : public SyncedDao<DepenseApiModel>
{
public:
    explicit DepenseDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<bool> insertOrUpdate(DepenseApiModel item, std::optional<qint64> instanceId, bool synced,
                                     bool fromServer = false,
                                     std::optional<QString> justificatifLocalPath = std::nullopt) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, DepenseApiModel item, std::optional<qint64> instanceId, bool synced,
                                     bool fromServer = false,
                                     std::optional<QString> justificatifLocalPath = std::nullopt) const;
    // Also forgets the local receipt path: the file is on the back end now.
    QCoro::Task<void> markAsSynced(qint64 id) const;
    void markSyncedOn(SqliteConnection &db, qint64 id) const;
    QCoro::Task<std::optional<QString>> getJustificatifLocalPath(qint64 id) const;
    QCoro::Task<QList<DepenseApiModel>> getAll(std::optional<QString> dateDebut, std::optional<QString> dateFin,
                                               std::optional<qint64> instanceId) const;

    static DepenseApiModel fromRow(const QVariantMap &row);
    static QVariantMap toRow(const DepenseApiModel &item, std::optional<qint64> instanceId, bool synced);
};

} // namespace app
