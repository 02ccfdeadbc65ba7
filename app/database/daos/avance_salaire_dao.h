/*
 * Declares the access to salary advances on top of the generic SyncedDao: writes go through
 * insertOrUpdate or its variant for a held connection, and lists come from getAll. The static
 * fromRow and toRow define how an item maps to its columns and must change together.
 */
#pragma once

#include "app/data/models/avance_salaire_item.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The salary advances (avances_salaire).
class AvanceSalaireDao : public SyncedDao<AvanceSalaireItem>
{
public:
    explicit AvanceSalaireDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<bool> insertOrUpdate(AvanceSalaireItem item, std::optional<qint64> instanceId, bool synced,
                                     bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, AvanceSalaireItem item, std::optional<qint64> instanceId, bool synced,
                                     bool fromServer = false) const;
    // An unset argument after the first, or an empty search or statut, leaves that filter out.
    QCoro::Task<QList<AvanceSalaireItem>> getAll(std::optional<qint64> instanceId, std::optional<QString> search,
                                                 std::optional<QString> statut,
                                                 std::optional<qint64> utilisateurId) const;

    static AvanceSalaireItem fromRow(const QVariantMap &row);
    static QVariantMap toRow(const AvanceSalaireItem &item, std::optional<qint64> instanceId, bool synced);
};

} // namespace app
