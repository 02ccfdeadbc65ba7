#pragma once

#include "app/data/models/type_prime.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The bonus types (types_prime).
class TypePrimeDao : public SyncedDao<TypePrime>
{
public:
    explicit TypePrimeDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<bool> insertOrUpdate(TypePrime record, bool synced, bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, TypePrime record, bool synced, bool fromServer = false) const;

    static TypePrime fromRow(const QVariantMap &row);
    static QVariantMap toRow(const TypePrime &record, bool synced);
};

} // namespace app
