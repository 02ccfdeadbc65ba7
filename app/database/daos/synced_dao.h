#pragma once

#include "app/database/daos/synced_table.h"

#include <QCoroTask>

namespace app {

// Base of the typed data-access objects of synchronised tables: the table's
// statements (SyncedTable) plus the conversion of its rows into records. The
// common operations live here once; a DAO adds only what its table does
// differently (and may hide one of these with a version that does more).
template<typename Record>
class SyncedDao
{
public:
    using FromRow = Record (*)(const QVariantMap &);

    const SyncedTable &table() const { return m_table; }

    QCoro::Task<std::optional<Record>> byId(QVariant id) const { return recordById(std::move(id), false); }
    QCoro::Task<std::optional<Record>> byIdIncludingDeleted(QVariant id) const
    {
        return recordById(std::move(id), true);
    }
    // Live rows of an establishment that also meet `filters`, in list order.
    QCoro::Task<QList<Record>> ofInstance(std::optional<qint64> instanceId, SqlWhere filters = {}) const
    {
        const auto rows = co_await m_table.rowsOfInstance(instanceId, std::move(filters));
        co_return records(rows);
    }
    // Rows waiting to be sent (changes, or deletions) of the establishment,
    // by default the current one, and of `author` (by default any).
    QCoro::Task<QList<Record>> pending(bool deleted, std::optional<qint64> instanceId = std::nullopt,
                                       WaitingAuthor author = WaitingAuthor::anyone()) const
    {
        const auto rows = co_await m_table.pendingRows(deleted, instanceId, author);
        co_return records(rows);
    }
    QCoro::Task<qint64> countUnsynced() const { return m_table.countUnsynced(); }
    QCoro::Task<std::optional<QString>> syncStatus(QVariant id) const { return m_table.syncStatus(std::move(id)); }
    QCoro::Task<bool> isLocalOnly(qint64 id) const { return m_table.isLocalOnly(id); }

    QCoro::Task<void> softDelete(QVariant id) const { return m_table.softDelete(std::move(id)); }
    QCoro::Task<void> restore(QVariant id, QString status) const
    {
        return m_table.restore(std::move(id), std::move(status));
    }
    QCoro::Task<void> deletePermanently(QVariant id) const { return m_table.deletePermanently(std::move(id)); }
    QCoro::Task<void> markAsSynced(QVariant id) const { return m_table.markAsSynced(std::move(id)); }
    QCoro::Task<void> markDeletedAndSynced(QVariant id) const { return m_table.markDeletedAndSynced(std::move(id)); }
    QCoro::Task<int> markDeletedExcept(QSet<qint64> serverIds, std::optional<qint64> instanceId,
                                       bool emptyListingConfirmed = false) const
    {
        return m_table.markDeletedExcept(std::move(serverIds), instanceId, emptyListingConfirmed);
    }

    // One page of the establishment's live rows (search, sort, filters).
    QCoro::Task<PageResult<Record>> pageOf(SyncedTable::PageQuery query) const
    {
        const auto rows = co_await m_table.page(std::move(query));
        PageResult<Record> page;
        page.items = records(rows.items);
        page.total = rows.total;
        page.page = rows.page;
        page.perPage = rows.perPage;
        page.lastPage = rows.lastPage;
        co_return page;
    }

    QCoro::Task<PageResult<Record>> pageOf(std::optional<qint64> instanceId, int page, int pageSize,
                                           std::optional<QString> search, QString sortField, QString sortDirection,
                                           QList<QPair<QString, QVariant>> equals = {}) const
    {
        SyncedTable::PageQuery query;
        query.instanceId = instanceId;
        query.equals = std::move(equals);
        query.search = std::move(search);
        query.page = page;
        query.pageSize = pageSize;
        query.sortField = std::move(sortField);
        query.sortDirection = std::move(sortDirection);
        return pageOf(std::move(query));
    }

protected:
    SyncedDao(AppDatabase &owner, const SyncedTableConfig &config, FromRow fromRow)
        : m_table(owner, config)
        , m_fromRow(fromRow)
    {
    }

    QList<Record> records(const QList<QVariantMap> &rows) const
    {
        QList<Record> out;
        out.reserve(rows.size());
        for (const QVariantMap &row : rows)
            out.append(m_fromRow(row));
        return out;
    }

    QCoro::Task<std::optional<Record>> recordById(QVariant id, bool includeDeleted) const
    {
        const auto row = co_await m_table.rowById(std::move(id), includeDeleted);
        if (!row)
            co_return std::nullopt;
        co_return m_fromRow(*row);
    }

    SyncedTable m_table;
    FromRow m_fromRow;
};

} // namespace app
