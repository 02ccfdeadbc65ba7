#pragma once

#include "app/database/daos/synced_table.h"

#include <QCoroTask>

namespace app {

// Base of the typed data-access objects of synchronised tables: the table's
// statements (SyncedTable) plus the conversion of its rows into records.
template<typename Record>
class SyncedDao
{
public:
    using FromRow = Record (*)(const QVariantMap &);

    const SyncedTable &table() const { return m_table; }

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

    QCoro::Task<QList<Record>> pending(bool deleted, std::optional<qint64> instanceId = std::nullopt) const
    {
        const auto rows = co_await m_table.pendingRows(deleted, instanceId);
        co_return records(rows);
    }

    QCoro::Task<std::optional<Record>> byId(QVariant id, bool includeDeleted) const
    {
        const auto row = co_await m_table.rowById(std::move(id), includeDeleted);
        if (!row)
            co_return std::nullopt;
        co_return m_fromRow(*row);
    }

    QCoro::Task<QList<Record>> ofInstance(std::optional<qint64> instanceId, SqlWhere filters = {}) const
    {
        const auto rows = co_await m_table.rowsOfInstance(instanceId, std::move(filters));
        co_return records(rows);
    }

    QCoro::Task<PageResult<Record>> pageOf(SyncedTable::PageQuery query) const
    {
        const auto rows = co_await m_table.page(std::move(query));
        co_return PageResult<Record>{records(rows.items), rows.total};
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

    SyncedTable m_table;
    FromRow m_fromRow;
};

} // namespace app
