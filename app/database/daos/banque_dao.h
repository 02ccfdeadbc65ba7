#pragma once

#include "app/data/models/banque.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The banks (banques).
class BanqueDao : public SyncedDao<Banque>
{
public:
    explicit BanqueDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<bool> insertOrUpdate(Banque record, bool synced, bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, Banque record, bool synced, bool fromServer = false) const;
    // A page of records in one unit of work, each as insertOrUpdate writes it.
    QCoro::Task<QList<SyncedTable::UpsertOutcome>> insertOrUpdatePage(QList<Banque> records, bool synced,
                                                                      bool fromServer = false) const;
    static SyncedTable::Upsert upsertOf(const Banque &record, bool synced);

    static Banque fromRow(const QVariantMap &row);
    static QVariantMap toRow(const Banque &record, bool synced);
};

} // namespace app
