#pragma once

#include "app/data/models/type_compte_journalier.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The daily-account types (types_compte_journalier). The uuid is written
// as the record holds it, also when that clears the stored one.
class TypeCompteJournalierDao : public SyncedDao<TypeCompteJournalier>
{
public:
    explicit TypeCompteJournalierDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<bool> insertOrUpdate(TypeCompteJournalier record, bool synced, bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, TypeCompteJournalier record, bool synced, bool fromServer = false) const;

    static TypeCompteJournalier fromRow(const QVariantMap &row);
    static QVariantMap toRow(const TypeCompteJournalier &record, bool synced);
};

} // namespace app
