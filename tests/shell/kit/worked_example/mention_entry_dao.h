#pragma once

#include "tests/shell/kit/worked_example/mention_entry.h"

#include "app/database/daos/synced_dao.h"

namespace example {

// The local table of the example (the schema's `mentions`), through the
// synchronised-row pattern: only the configuration and the typed writes
// are its own.
class MentionEntryDao : public app::SyncedDao<MentionEntry>
{
public:
    explicit MentionEntryDao(app::AppDatabase &owner);
    static const app::SyncedTableConfig &tableConfig();

    // The same write on a connection the caller holds, without suspending
    // (inside a UnitOfWork, or the id swap after a creation).
    bool insertOrUpdateOn(app::SqliteConnection &db, const MentionEntry &record, bool synced,
                          bool fromServer = false) const;
    QCoro::Task<bool> insertOrUpdate(MentionEntry record, bool synced, bool fromServer = false) const;
};

} // namespace example
