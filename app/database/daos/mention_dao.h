#pragma once

#include "app/data/models/mention.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The mention bands of the grading scales (mentions).
class MentionDao : public SyncedDao<Mention>
{
public:
    explicit MentionDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<bool> insertOrUpdate(Mention record, bool synced, bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, Mention record, bool synced, bool fromServer = false) const;

    static Mention fromRow(const QVariantMap &row);
    static QVariantMap toRow(const Mention &record, bool synced);
};

} // namespace app
