#pragma once

#include "app/data/models/groupe.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The groupes table: an existing row is updated in place and keeps its uuid
// when the record brings none.
class GroupeDao : public SyncedDao<Groupe>
{
public:
    // The orders the group lists offer; nothing else reaches ORDER BY.
    enum class Order { NomAsc, CreatedDesc };

    explicit GroupeDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<bool> insertOrUpdate(Groupe groupe, bool synced, bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, Groupe groupe, bool synced, bool fromServer = false) const;
    QCoro::Task<QList<Groupe>> getGroupesByInstance(qint64 instanceId, Order order = Order::NomAsc) const;
    QCoro::Task<PageResult<Groupe>> queryGroupesPage(qint64 instanceId, int page, int pageSize,
                                                     std::optional<QString> search, QString sortDirection,
                                                     QString sortField) const;

    static Groupe fromRow(const QVariantMap &row);
    static QVariantMap toRow(const Groupe &groupe, bool synced);
};

} // namespace app
