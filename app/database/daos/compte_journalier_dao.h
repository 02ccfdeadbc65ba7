#pragma once

#include "app/data/models/compte_journalier.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The daily accounts (comptes_journaliers).
class CompteJournalierDao : public SyncedDao<CompteJournalier>
{
public:
    explicit CompteJournalierDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    // The record's own establishment is written; a record without a usable
    // id becomes a new row.
    QCoro::Task<bool> insertOrUpdate(CompteJournalier item, bool synced, bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, CompteJournalier item, bool synced, bool fromServer = false) const;

    static CompteJournalier fromRow(const QVariantMap &row);
    static QVariantMap toRow(const CompteJournalier &item, bool synced);
};

} // namespace app
