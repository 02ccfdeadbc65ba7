/*
 * Stores mentions in their local table. The configuration describes the table to the shared base,
 * which reads rows back through MentionEntry::fromRow, while the two typed writes end in one
 * upsert.
 */
#include "tests/shell/kit/worked_example/mention_entry_dao.h"

#include "app/database/daos/dao_values.h"

#include <QCoroTask>

namespace example {

const app::SyncedTableConfig &MentionEntryDao::tableConfig()
{
    static const app::SyncedTableConfig config = [] {
        app::SyncedTableConfig c;
        c.table = QStringLiteral("mentions");
        c.write = app::SyncedTableConfig::Write::UpdateInPlace;
        c.negativeIdSkipsLookup = true;
        c.listOrder = QStringLiteral("libelle ASC");
        c.searchColumns = {QStringLiteral("libelle")};
        c.sortFields = {QStringLiteral("libelle"), QStringLiteral("created_at")};
        return c;
    }();
    return config;
}

MentionEntryDao::MentionEntryDao(app::AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &MentionEntry::fromRow)
{
}

bool MentionEntryDao::insertOrUpdateOn(app::SqliteConnection &db, const MentionEntry &record, bool synced,
                                       bool fromServer) const
{
    // A record without an id passes a null variant, not 0, which would read as a real id.
    const QVariant id = record.id ? QVariant(*record.id) : QVariant();
    return m_table.upsert(db, id, app::daovalues::withSyncState(record.toRow(), synced),
                          QVariant::fromValue(record.updatedAt), synced, fromServer);
}

// The record is taken by value because the coroutine may suspend while it waits for the
// connection, and a reference could outlive the caller's object.
QCoro::Task<bool> MentionEntryDao::insertOrUpdate(MentionEntry record, bool synced, bool fromServer) const
{
    app::SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, record, synced, fromServer);
}

} // namespace example
