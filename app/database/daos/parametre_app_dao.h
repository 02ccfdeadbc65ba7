#pragma once

#include "app/data/models/parametre_app.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The settings of each establishment (parametre_app): one row per
// establishment holding the whole record as JSON.
class ParametreAppDao : public SyncedDao<ParametreApp>
{
public:
    explicit ParametreAppDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    // A record without id takes over the row of its establishment.
    QCoro::Task<void> insertOrUpdate(ParametreApp settings, bool synced, bool fromServer = false) const;
    QCoro::Task<QList<ParametreApp>> getUnsyncedByInstanceId(qint64 instanceId) const;
    QCoro::Task<QList<ParametreApp>> getUnsynced() const;
    QCoro::Task<std::optional<ParametreApp>> getByInstanceId(qint64 instanceId) const;
    QCoro::Task<std::optional<ParametreApp>> getFirst() const;

    // Throws when payload_json is not a JSON object.
    static ParametreApp fromRow(const QVariantMap &row);
    static QVariantMap toRow(const ParametreApp &settings, bool synced);
};

} // namespace app
