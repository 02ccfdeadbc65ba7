#pragma once

#include "app/database/daos/page_result.h"
#include "app/database/daos/sql_where.h"
#include "app/database/daos/synced_table_config.h"
#include "app/database/daos/waiting_author.h"

#include <QCoroFwd>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace app {

class AppDatabase;
class SqliteConnection;

// The statements of the synchronised-row pattern on one table, on rows as
// column maps. The typed data-access objects convert records to and from
// these maps and keep the operations only their table has; the table's departures
// from the pattern come from its SyncedTableConfig.
//
// Ids are bound as given: a 64-bit integer, or a text for tables keyed by text.
// Nothing is caught: SQLite errors reach the caller.
class SyncedTable
{
public:
    SyncedTable(AppDatabase &owner, const SyncedTableConfig &config);

    const SyncedTableConfig &config() const { return m_config; }
    AppDatabase &owner() const { return m_owner; }
    QCoro::Task<SqliteConnection *> connection() const;

    // Writes a mapped row under the conflict rule. `id` is the parsed id of
    // the record (null when it has none or it did not parse), `map` the
    // record's columns. Returns false when the conflict rule kept the local row.
    QCoro::Task<bool> upsert(QVariant id, QVariantMap map, QVariant recordUpdatedAt, bool synced,
                             bool fromServer) const;
    // The same write on a connection the caller holds, without suspending:
    // usable inside a UnitOfWork.
    bool upsert(SqliteConnection &db, QVariant id, QVariantMap map, QVariant recordUpdatedAt, bool synced,
                bool fromServer) const;

    // One row of a page, as upsert takes it.
    struct Upsert
    {
        QVariant id;
        QVariantMap map;
        QVariant recordUpdatedAt;
    };
    struct UpsertOutcome
    {
        bool stored = false;
        // Set when the row's write failed: nothing of that row was written.
        QString error;
    };
    // Writes a page of rows in one unit of work, each under the conflict rule
    // exactly as upsert would, the stored rows of the page read in one query.
    // A row whose write fails leaves the others; an error that ends the
    // transaction itself is thrown and nothing of the page is kept.
    QCoro::Task<QList<UpsertOutcome>> upsertPage(QList<Upsert> rows, bool synced, bool fromServer) const;
    // The page form for a typed DAO: each record made a row by `upsertOf`.
    template<class Record, class UpsertOf>
    auto upsertRecords(const QList<Record> &records, bool synced, bool fromServer, UpsertOf upsertOf) const
    {
        QList<Upsert> rows;
        rows.reserve(records.size());
        for (const Record &record : records)
            rows.append(upsertOf(record, synced));
        return upsertPage(std::move(rows), synced, fromServer);
    }

    QCoro::Task<void> markAsSynced(QVariant id) const;
    QCoro::Task<void> softDelete(QVariant id) const;
    QCoro::Task<void> restore(QVariant id, QString status) const;
    QCoro::Task<void> markDeletedAndSynced(QVariant id) const;
    QCoro::Task<void> deletePermanently(QVariant id) const;
    QCoro::Task<std::optional<QString>> syncStatus(QVariant id) const;

    QCoro::Task<std::optional<QVariantMap>> rowById(QVariant id, bool includeDeleted) const;
    // Live rows of an establishment that also meet `filters`, in the table's
    // list order; none without an establishment.
    QCoro::Task<QList<QVariantMap>> rowsOfInstance(std::optional<qint64> instanceId, SqlWhere filters = {}) const;
    // Rows of the establishment (by default the current one) that wait to be
    // sent (SyncedTableConfig::waitingCondition): changes, or deletions; none
    // without an establishment; of `author` (by default every author's). A
    // push sends exactly these, for its user.
    QCoro::Task<QList<QVariantMap>> pendingRows(bool deleted, std::optional<qint64> instanceId = std::nullopt,
                                                WaitingAuthor author = WaitingAuthor::anyone()) const;
    // Rows whose creation was sent and not settled
    // (SyncedTableConfig::inFlightStatus), deleted ones first.
    QCoro::Task<QList<QVariantMap>> inFlightRows(std::optional<qint64> instanceId = std::nullopt,
                                                 WaitingAuthor author = WaitingAuthor::anyone()) const;
    // Rows of the establishment (by default the current one) whose push the
    // back end refused ("error"), live or deleted; none without one.
    QCoro::Task<QList<QVariantMap>> refusedRows(bool deleted, std::optional<qint64> instanceId = std::nullopt) const;
    // Rows waiting or refused, every establishment, deleted ones too.
    QCoro::Task<qint64> countUnsynced() const;
    QCoro::Task<bool> isLocalOnly(qint64 id) const;
    // Those of `ids` whose live row waits as 'pending' (a pull leaves them
    // to their own push), in one read.
    QCoro::Task<QSet<qint64>> livePendingAmong(QList<qint64> ids) const;

    // Marks deleted and synced the live rows of the establishment that the
    // back end no longer lists, leaving local work alone. An empty listing or
    // no establishment marks nothing: neither can tell which rows are gone,
    // unless the back end said outright that it holds none
    // (`emptyListingConfirmed`). Returns the number of rows marked.
    QCoro::Task<int> markDeletedExcept(QSet<qint64> serverIds, std::optional<qint64> instanceId,
                                       bool emptyListingConfirmed = false) const;

    struct PageQuery
    {
        std::optional<qint64> instanceId;
        // Extra equality filters (column fixed in code, value bound).
        QList<QPair<QString, QVariant>> equals;
        std::optional<QString> search;
        int page = 1;
        int pageSize = 20;
        QString sortField;
        QString sortDirection = QStringLiteral("asc");
    };
    // Empty page without an establishment.
    QCoro::Task<PageResult<QVariantMap>> page(PageQuery query) const;
    // The ORDER BY term of a page: an allowed field or the default, ASC/DESC.
    QString pageOrder(const QString &sortField, const QString &sortDirection) const;

    // Plain statements shared with the hand-written operations.
    QCoro::Task<void> insertRow(QVariantMap map, QString verb) const;
    QCoro::Task<void> updateRow(QVariantMap map, QVariant id) const;
    static void insertRow(SqliteConnection &db, const QString &table, const QVariantMap &map, const QString &verb);
    static void updateRow(SqliteConnection &db, const QString &table, const QVariantMap &map, const QVariant &id);

private:
    bool skipsLookup(const QVariant &id, bool fromServer) const;
    // The conflict rule and the write of one row, over its stored row.
    bool writeUnderRule(SqliteConnection &db, const QVariant &id, QVariantMap map, const QVariant &recordUpdatedAt,
                        bool synced, bool fromServer, const std::optional<QVariantMap> &row) const;
    QCoro::Task<QList<QVariantMap>> rowsOfInstanceWhere(QString condition, bool deleted,
                                                        std::optional<qint64> instanceId,
                                                        WaitingAuthor author = WaitingAuthor::anyone()) const;

    AppDatabase &m_owner;
    SyncedTableConfig m_config;
};

} // namespace app
