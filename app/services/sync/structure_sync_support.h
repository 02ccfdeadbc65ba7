#pragma once

#include "app/services/sync/sync_exchange.h"
#include "app/services/sync/sync_step.h"

namespace app {

class SyncedTable;

// What the structure steps share on top of the run's context: sending one
// request and judging its answer, replacing a row created here by the back
// end's (with every local reference to it), and keeping a refusal on its row.
class StructureSyncSupport
{
public:
    using Answer = SyncExchange::Answer;
    using StoreJson = std::function<QCoro::Task<void>(QJsonObject json, bool fromServer)>;
    // Writes a server row on the connection given, without suspending.
    using WriteJson = std::function<void(SqliteConnection &db, QJsonObject json)>;

    explicit StructureSyncSupport(SyncStepContext context);

    SyncService &service() const { return m_context.service; }
    AppDatabase &database() const { return m_context.database; }
    SyncRestClient &client() const { return m_context.client; }
    // The fence of the run going on (SyncRestClient::runFence).
    SyncFence runFence() const;

    QCoro::Task<Answer> send(QByteArray method, QString path, QJsonObject body = {}, QUrlQuery query = {});
    // The back end can be used and, when a session is known, it holds a token.
    bool isOnline() const;
    QCoro::Task<bool> hasToken() const;
    // One page of a list: 50 rows, sorted by name when `byNom`, of the
    // establishment when known.
    static QUrlQuery pageQuery(int page, std::optional<qint64> instanceId, bool byNom);

    // In one transaction: everything naming `oldId` of `table` takes `newId`,
    // the old row goes, and `writeServerRow` writes the back end's
    // (SyncExchange::replaceLocalRow).
    QCoro::Task<void> replaceLocalRow(QString table, QVariant oldId, QVariant newId,
                                      SyncExchange::RowWrite writeServerRow) const;
    // After an accepted push: the back end's row `server` replaces the local
    // row as above, written by `store`, with `instanceId` (unless null) when
    // it leaves out the establishment; without an id it only marks the local
    // row synced.
    QCoro::Task<void> adoptServerRow(const SyncedTable &table, qint64 localId, QJsonObject server,
                                     QJsonValue instanceId, WriteJson write) const;
    // The refusal stays on the row ("error") and enters the failure log.
    QCoro::Task<void> refuse(QString table, QVariant id, QString label, QString category, Answer answer) const;

private:
    SyncStepContext m_context;
};

// The server row written as `Record` through the DAO's synchronous write.
template<class Dao, class Record>
StructureSyncSupport::WriteJson writeJsonWith(const Dao *dao)
{
    return [dao](SqliteConnection &db, QJsonObject json) {
        dao->insertOrUpdateOn(db, Record::fromJson(json), true, false);
    };
}

} // namespace app
