#pragma once

#include "app/services/sync/sync_exchange.h"
#include "app/services/sync/sync_step.h"
#include "app/services/sync/table_sync_config.h"

#include <QSet>
#include <QVariantMap>

#include <exception>

namespace app {

class SyncService;
class SyncRestClient;
struct HttpResponse;

// The push and pull of one synchronised table, written once and driven by
// its TableSyncConfig: pending deletions, then pending changes (an update
// answered 404 recreates the row; a create answered with another id rewrites
// every local reference in one transaction); a paged pull that leaves rows
// with local work alone; and, where configured, the deletion reconciliation.
class TableSyncStep
{
public:
    TableSyncStep(TableSyncConfig config, SyncService &service, SyncRestClient &client);

    const TableSyncConfig &config() const { return m_config; }

    // The step as a run calls it, bound to the run's fence. Push and pull
    // catch their own failures.
    // A page refused as unreadable ends it failed, with the run's words.
    QCoro::Task<SyncStepResult> run(SyncFence fence);
    // The run as the run order calls it: a step that stops the run writes
    // its failure to the console before passing it on.
    QCoro::Task<SyncStepResult> runStep(SyncFence fence);
    QCoro::Task<void> push();
    // Sends one row now, as the push would, and judges its answer; a row
    // that no longer waits answers from its stored state.
    QCoro::Task<WriteOutcome> pushOne(SyncFence fence, QVariant id);
    // Rows found in flight (a creation sent, its answer lost): the back
    // end's copy is adopted when the table's match finds one, the row waits
    // to be sent again when every page says there is none, and stays in
    // flight when the back end cannot tell.
    QCoro::Task<void> settleInFlight();
    static bool stillInFlight(const QVariantMap &row);
    // Number of server rows written.
    QCoro::Task<int> pull();
    // One list of the pull, every page of it.
    QCoro::Task<int> pullList(QString resource);
    QCoro::Task<void> reconcile();
    // Each configured list stored under the conflict rule: a paged one read
    // to its end and reconciled (`readWholeList`), an unpaged one as it comes.
    QCoro::Task<void> refreshLists();
    // Every page of a list stored under the conflict rule (`PagedRead`'s
    // limits). Once the whole list was read and every row it holds named,
    // the rows of the run's establishment it no longer holds are marked
    // deleted, never one waiting to be sent, in flight or refused; a failed
    // page, a listing cut short or a row without an id marks nothing, as
    // does a list not asked for the establishment.
    QCoro::Task<void> readWholeList(TableSyncConfig::Refresh list);
    // The local id a listed row takes (`serverRowId`, else its "id").
    std::optional<qint64> listedRowId(const QJsonObject &json) const;
    // A pulled page through `storePage`: rows with local work left out;
    // returns the number of rows written.
    QCoro::Task<int> storePulledPage(QJsonArray items);
    // `pullNamesInstance`: the run's establishment on a pulled row naming none.
    QJsonObject withRunInstance(QJsonObject json) const;
    QCoro::Task<void> storeRefreshedPage(QJsonArray items);
    void logParseError(const QString &error) const;
    // The rows of an accepted list answer once every one fits the table's
    // shape; none (the page refused whole, the step to end failed) else.
    std::optional<QJsonArray> checkedRows(const HttpResponse &response);
    // Set when a page was refused: the run's words for it.
    const std::optional<QString> &unreadable() const { return m_unreadable; }

private:
    using Sent = SyncExchange::Answer;

    QCoro::Task<Sent> send(HttpRequest request);
    QCoro::Task<Sent> send(QByteArray method, QString path, QJsonObject body);
    // POST of a row; an accepted answer's row replaces the local one.
    QCoro::Task<Sent> create(qint64 localId, QJsonObject body);
    QCoro::Task<void> pushDeletion(QVariantMap row);
    QCoro::Task<void> pushChange(QVariantMap row);
    // The changes in their order; runs of rows created here go out a few at
    // a time (see createsInFlight).
    QCoro::Task<void> pushChanges(QList<QVariantMap> changes);
    // One such run: every row in flight in one commit before any request
    // leaves, the requests sent together, and the accepted rows swapped in
    // with one commit; each other answer is judged on its own row.
    QCoro::Task<void> pushCreations(QList<QVariantMap> rows);
    // One row of such a run, from its plan to its answer.
    struct Creation
    {
        qint64 id = 0;
        QVariantMap row;
        PushPlan plan;
        std::optional<Sent> sent;
    };
    // What the answer to a row's request leaves to do (the row in flight
    // when it is a creation).
    QCoro::Task<void> answered(qint64 id, QVariantMap row, PushPlan plan, Sent sent, bool creation, bool again = false);
    void logAccepted(bool creation, qint64 id, const PushPlan &plan, const Sent &sent) const;
    void logRowFailure(const QString &label, const std::exception &e) const;
    bool sendsAlongside(const QVariantMap &row) const;
    // One row of each pass; failures are thrown to the caller.
    QCoro::Task<void> deletion(QVariantMap row);
    // `again`: a second sending of a row whose copy was just adopted.
    QCoro::Task<void> change(QVariantMap row, bool again = false);
    QCoro::Task<void> pushAgain(qint64 id);
    QCoro::Task<bool> rowIsLocalOnly(QVariantMap row, qint64 id);
    bool alreadyExists(const Sent &sent) const;
    QCoro::Task<std::optional<PushPlan>> planFor(QVariantMap row, PushKind kind, qint64 id);
    QCoro::Task<void> runShared();
    QCoro::Task<void> pushShared();
    QCoro::Task<void> markSyncedRow(qint64 id);
    // The row in flight, committed before its creation is planned and sent.
    QCoro::Task<QVariantMap> markInFlight(QVariantMap row);
    // After a lost answer or an "already exists": the back end's copy, if
    // the table's match finds one.
    // `sameValues`: a lost answer, where a copy found by the natural key
    // must also hold every other value sent (after an "already exists" the
    // back end itself names the copy, and the local values go to it).
    QCoro::Task<SyncExchange::CreatedCopy> findCopy(QVariantMap row, bool sameValues);
    // What the row's creation sends, as far as it is a JSON object.
    QCoro::Task<QJsonObject> creationBody(QVariantMap row);
    // The write of the back end's row over a local one, made ready without
    // writing anything.
    struct PreparedRow
    {
        SyncExchange::RowSwap swap;
        std::optional<qint64> serverId;
    };
    QCoro::Task<PreparedRow> prepareServerRow(qint64 localId, QVariant data, QVariantMap row);
    // Returns the id the stored row took.
    QCoro::Task<std::optional<qint64>> adoptServerRow(qint64 localId, QVariant data, QVariantMap row = {});
    // The found copy replaces the in-flight row; a row deleted here since
    // stays deleted under the server's id, so its deletion goes out next.
    // Returns the row's id when values kept from here wait to be sent.
    QCoro::Task<std::optional<qint64>> adoptCopy(qint64 localId, QJsonObject copy, QVariantMap row,
                                                 bool byNaturalKey = false);
    // The requests a plan sends after its main one was accepted; false
    // when one was not (the row waits again, or is refused).
    QCoro::Task<bool> sendFollowing(qint64 id, PushPlan plan);
    // `updateAfterCreate`: the adopted row goes out as an update now.
    QCoro::Task<void> sendAfterCreate(qint64 serverId);
    QCoro::Task<void> markWaiting(qint64 id);
    QCoro::Task<void> refuse(qint64 id, QString label, Sent sent, QString category = {});
    void failed(qint64 id, const QString &label, const Sent &sent, const QString &category = {});
    QJsonObject payload(const QVariantMap &row) const;
    // The pending changes that can go now: a row naming a row still under a
    // temporary id waits for that row's server id.
    QList<QVariantMap> readyToSend(const QList<QVariantMap> &rows) const;
    QString labelOf(const QVariantMap &row) const;

    TableSyncConfig m_config;
    // A page of this run refused as unreadable.
    std::optional<QString> m_unreadable;
    // The last answer a request of this step got (the single-row push reads it).
    std::optional<Sent> m_lastSent;
    // The id the last adopted server row took (the single-row push reports it).
    std::optional<qint64> m_lastStoredId;
    // A creation's follow-up update is being sent: no second one from it.
    bool m_completing = false;
    // The fence of the run going on (one run at a time).
    SyncFence m_fence;
    SyncService &m_service;
    SyncRestClient &m_client;
};

// The run's view of a table step: a step that stops the run writes its
// failure to the console before passing it on.
SyncStep tableStep(const QString &name, TableSyncStep &step);
// The same for a step whose table step is chosen when it runs (the one bound
// to the service registered at that moment).
SyncStep tableStep(const QString &name, const QString &table, std::function<TableSyncStep &()> current);

} // namespace app
