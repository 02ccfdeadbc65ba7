#pragma once

#include "app/data/models/permission.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The permission catalogue (permissions): a cache of the back end's,
// replaced as a whole and never pending.
class PermissionDao : public SyncedDao<Permission>
{
public:
    explicit PermissionDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    // Merges the entries of one name, then replaces the whole catalogue in
    // one transaction.
    QCoro::Task<void> cachePermissionsCatalog(QList<Permission> permissions) const;
    QCoro::Task<QList<Permission>> getAllPermissions() const;

    static Permission fromRow(const QVariantMap &row);
    static QVariantMap toRow(const Permission &permission);
};

} // namespace app
