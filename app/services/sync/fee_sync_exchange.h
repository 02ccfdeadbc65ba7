#pragma once

#include "app/services/sync/sync_exchange.h"
#include "app/services/sync/sync_fence.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QUrlQuery>
#include <QVariantMap>

#include <functional>

namespace app {

class SyncRestClient;
class SyncService;
class SyncedTable;

// What the fee-setting steps share for one table, on top of SyncExchange:
// their failure-log category and connection message, the pending rows of a
// pass, a pending deletion pushed, the replacement of a local row by the
// server's, and a refusal kept on the row.
class FeeSyncExchange
{
public:
    using Answer = SyncExchange::Answer;

    FeeSyncExchange(SyncService &service, SyncRestClient &client, const SyncedTable &table, QString category,
                    QString action);

    QCoro::Task<Answer> send(QByteArray method, QString path, QJsonObject body = {}, QUrlQuery query = {}) const;
    // The fence of the run going on (SyncRestClient::runFence).
    SyncFence runFence() const;

    // The pending rows of one pass, less those refused before and not edited
    // since: the push lists leave them alone until an edit writes them back
    // as pending. Of the run's establishment.
    QCoro::Task<QList<QVariantMap>> pendingRows(bool deletions) const;

    // A row with a non-negative id that was not made here: it is sent as an
    // update.
    QCoro::Task<bool> isOnServer(qint64 id) const;

    // One pending deletion: a row the back end never had goes for good; one
    // the back end deleted (or no longer has) stays deleted and synced; a
    // refusal stays on the row under `label`. True when the back end's
    // deletion holds. Failures are thrown to the caller.
    QCoro::Task<bool> pushDeletion(QString resource, QVariantMap row, QString label) const;

    // The server's row takes the place of the local one: the local row goes
    // when the ids differ, everything naming it follows, and `write` writes
    // the server's, in one transaction.
    QCoro::Task<void> adopt(qint64 localId, qint64 serverId, SyncExchange::RowWrite write) const;
    // The same, the server's record written by `dao.insertOrUpdateOn(db, record, true)`.
    template<class Dao, class Record>
    QCoro::Task<void> adoptRecord(qint64 localId, qint64 serverId, const Dao &dao, const Record &record) const
    {
        const Dao *owner = &dao;
        const SyncExchange::RowWrite write = [owner, record](SqliteConnection &db) {
            owner->insertOrUpdateOn(db, record, true);
        };
        return adopt(localId, serverId, write);
    }

    // A refused change is kept on the row as an error and entered in the
    // failure log.
    QCoro::Task<void> refuse(qint64 id, QString label, Answer answer) const;

    // Updates the named columns of one row (names fixed in code).
    QCoro::Task<void> updateColumns(qint64 id, QVariantMap values) const;

private:
    SyncService &m_service;
    SyncRestClient &m_client;
    const SyncedTable &m_table;
    QString m_category;
    QString m_action;
};

} // namespace app
