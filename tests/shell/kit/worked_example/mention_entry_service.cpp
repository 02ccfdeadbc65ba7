/*
 * Serves mentions from the back end or the local table, and creates them locally before sending
 * them. A creation commits the pending row first, then pushes it by its id. The sync configuration
 * gives the table's step this service's own ways of storing a server row, so the service must
 * outlive any configuration it hands out.
 */
#include "tests/shell/kit/worked_example/mention_entry_service.h"

#include "app/data/instance_scope.h"
#include "app/database/app_database.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/database/temporary_ids.h"
#include "app/services/rest/row_pusher.h"

namespace example {

MentionEntryService::MentionEntryService(app::AppDatabase &database, app::RestContext context, QObject *parent)
    : RestServiceBase(QStringLiteral("Mentions"), app::RestPolicy{}, std::move(context), parent)
    , m_database(database)
    , m_dao(database)
{
}

QCoro::Task<app::RestResult<app::Page<MentionEntry>>> MentionEntryService::page(app::ListQuery query)
{
    QUrlQuery url = listQuery(query.page, query.pageSize, query.search, query.filters);
    return list<MentionEntry>(kResource, url, QStringLiteral("le chargement des mentions"));
}

QCoro::Task<app::Page<MentionEntry>> MentionEntryService::localPage(app::ListQuery query)
{
    app::SyncedTable::PageQuery local;
    // Limits the page to the rows of the current user's instance.
    local.instanceId = app::currentUserInstanceId();
    if (!query.search.isEmpty())
        local.search = query.search;
    local.page = query.page;
    local.pageSize = query.pageSize;
    local.sortField = QStringLiteral("libelle");
    app::Page<MentionEntry> page = co_await m_dao.pageOf(local);
    page.page = query.page;
    page.perPage = query.pageSize;
    // Rounds up, with at least one page: 41 rows at 20 a page give (41 + 19) / 20 = 3, and an
    // empty table gives 1. The page size is the divisor, so it must be above zero.
    page.lastPage = int(std::max<qint64>(1, (page.total + query.pageSize - 1) / query.pageSize));
    co_return page;
}

QCoro::Task<app::WriteOutcome> MentionEntryService::create(MentionEntry entry)
{
    app::SqliteConnection *db = co_await m_database.database();
    // Declared outside the block because the push needs it after the unit of work is gone.
    qint64 id = 0;
    {
        // The id and the row in one transaction, which ends before any wait.
        app::UnitOfWork unit(*db);
        id = app::TemporaryIds::take(unit.db());
        entry.id = id;
        entry.instanceId = app::currentUserInstanceId();
        // Not synced: the row is stored as pending, which is the state the push starts from.
        m_dao.insertOrUpdateOn(unit.db(), entry, false);
        unit.commit();
    }
    const bool online = isOnline();
    const QVariant stored(id);
    // The row is committed by now, so whatever the push answers, the entry is not lost.
    co_return co_await app::pushStoredRow(kTable, stored, online);
}

app::TableSyncConfig MentionEntryService::syncConfig() const
{
    app::TableSyncConfig c;
    c.key = QStringLiteral("mentions");
    c.resource = kResource;
    c.label = QStringLiteral("mentions");
    c.table = &m_dao.table();
    c.store = [this](QJsonObject json, bool fromServer) { return storeServerRow(std::move(json), fromServer); };
    const MentionEntryDao *dao = &m_dao;
    c.serverRowWriter = [dao](QJsonObject json) {
        const MentionEntry record = MentionEntry::fromJson(json);
        // The JSON is parsed before the write is built, and the closure holds its own copy of the
        // record. The write itself does not suspend, so it can run on a connection the caller
        // already holds.
        return app::readyWrite([dao, record](app::SqliteConnection &db) { dao->insertOrUpdateOn(db, record, true); });
    };
    c.recordFailures = true;
    return c;
}

QCoro::Task<void> MentionEntryService::storeServerRow(QJsonObject json, bool fromServer) const
{
    co_await m_dao.insertOrUpdate(MentionEntry::fromJson(json), true, fromServer);
}

} // namespace example
