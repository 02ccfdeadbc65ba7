/*
 * Sends the rows of one operation queue to the back end, one request at a time, and writes the
 * outcome of each back to its row. run() and pushOne() each store their fence in m_fence and then
 * go through push(), so a fence must be in place before push() is called. push() hands each row to
 * sendOne(), which builds the request, marks the row, sends it and judges the answer; its boolean
 * tells the loop whether to go on. Results travel through the stored rows, which pushOne() reads
 * back.
 */
#include "app/services/sync/queue_sync_step.h"

#include "app/database/daos/pending_queue_table.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/services/sync/sync_exchange.h"
#include "app/services/sync/sync_log_texts.h"
#include "app/services/sync/sync_service.h"

#include <QJsonObject>

namespace app {

QueueSyncStep::QueueSyncStep(QueueSyncConfig config, SyncService &service, SyncRestClient &client)
    : m_config(std::move(config))
    , m_service(service)
    , m_client(client)
{
}

QCoro::Task<SyncStepResult> QueueSyncStep::run(SyncFence fence)
{
    m_fence = std::move(fence);
    m_service.setStatus(QStringLiteral("pushing_") + m_config.key);
    SyncExchange::log(SyncLogTexts::line(SyncLogEvent::Start, m_config.key, m_config.label));
    co_await push();
    SyncExchange::log(SyncLogTexts::line(SyncLogEvent::End, m_config.key, m_config.label));
    co_return SyncStepResult::after(m_fence);
}

QCoro::Task<void> QueueSyncStep::push()
{
    const auto instanceId = m_fence.instanceId();
    if (!instanceId)
        co_return;
    // A std::exception from reading or sending ends the pass here and is only logged, so run()
    // still writes its end line and takes its result from the fence.
    try {
        // The list is read once per pass: an operation queued while the loop runs waits for the
        // next one.
        const QList<QVariantMap> rows = co_await m_config.queue->pendingRows(instanceId, m_fence.sendable());
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::ChangesToSend, m_config.key, m_config.label).arg(rows.size()));
        for (const QVariantMap &row : rows) {
            const bool goOn = co_await sendOne(row);
            if (!goOn)
                break;
        }
    } catch (const std::exception &e) {
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::PushFailed, m_config.key, m_config.label).arg(SyncExchange::errorText(e)));
    }
}

QCoro::Task<std::optional<HttpRequest>> QueueSyncStep::planFor(QVariantMap row) const
{
    if (m_config.plan) {
        std::optional<HttpRequest> planned = co_await m_config.plan(row);
        co_return planned;
    }
    // client_uuid goes in last and so replaces a key of that name in the payload: {"a":1} with
    // uuid "u1" is posted as {"a":1,"client_uuid":"u1"}.
    QJsonObject body = QJsonObject::fromVariantMap(row.value(QStringLiteral("payload")).toMap());
    body.insert(QStringLiteral("client_uuid"), row.value(QStringLiteral("client_uuid")).toString());
    co_return HttpRequest::post(m_config.resource, body);
}

QCoro::Task<bool> QueueSyncStep::sendOne(QVariantMap row)
{
    const PendingQueueTable &queue = *m_config.queue;
    const qint64 id = SyncExchange::idOf(row.value(QStringLiteral("id")));
    row.insert(QStringLiteral("payload"), PendingQueueTable::decodePayload(row.value(QStringLiteral("payload_json"))));
    // Sent before and never settled: its client_uuid may be on the back end.
    const bool wasInFlight = row.value(QStringLiteral("sync_status")).toString() == QLatin1String("syncing");
    // Planned before the row is marked, so a row without a request keeps its status; the pass then
    // goes on to the next row.
    const std::optional<HttpRequest> request = co_await planFor(row);
    if (!request)
        co_return true;
    m_fence.ensureValid();
    // Marked before the send, so that an interruption leaves the trace that wasInFlight reads on
    // the next attempt.
    co_await queue.markSyncing(id);
    const SyncExchange::Answer answer =
        co_await SyncExchange::send(m_client, *request, QStringLiteral("la synchronisation des ") + m_config.label);
    // Checked again because the fence may have changed during the wait for the answer; nothing of
    // the answer is written before this.
    m_fence.ensureValid();
    const PendingQueueTable::Classified judged = PendingQueueTable::classifyPush(answer.result, wasInFlight);
    // The back end's own words are what the row shows.
    const QString message = answer.serverText.isEmpty() ? judged.message : answer.serverText;
    switch (judged.outcome) {
    case PendingQueueTable::Outcome::Synced:
        // Settled before the follow-up runs: if accepted throws, the pass ends but the row is
        // already marked and is not sent again for that.
        co_await queue.markSynced(id);
        if (m_config.accepted)
            co_await m_config.accepted(row, answer.data);
        co_return true;
    case PendingQueueTable::Outcome::Failed: {
        co_await queue.markFailed(id, message);
        // The failure record gets a copy of the answer forced to read as a definite refusal. A row
        // with no operation name is recorded by its id, 12 giving "#12".
        QVariantMap result = answer.result;
        result.insert(QStringLiteral("success"), false);
        result.remove(QStringLiteral("pendingSync"));
        const QString operation = row.value(QStringLiteral("operation")).toString();
        m_service.recordPushResult(result, operation.isEmpty() ? QStringLiteral("#%1").arg(id) : operation,
                                   QString::number(id), m_config.key);
        if (m_config.refused)
            co_await m_config.refused(row);
        co_return true;
    }
    case PendingQueueTable::Outcome::Error:
        break;
    }
    // Kept for later: a later operation must not overtake this one.
    co_await queue.markError(id, message);
    co_return false;
}

QCoro::Task<WriteOutcome> QueueSyncStep::pushOne(SyncFence fence, QVariant id)
{
    m_fence = std::move(fence);
    co_await push();
    SqliteConnection *db = co_await m_config.queue->connection();
    const QList<QVariantMap> rows =
        db->query(QStringLiteral("SELECT sync_status, sync_error FROM %1 WHERE id = ?").arg(m_config.queue->table()), {id});
    // The pass may stop before reaching this row, so only its stored status counts. If row 4 is
    // kept for later, row 7 is not sent, and a status that is neither "synced" nor "failed" gives
    // a kept outcome. A row no longer in the table counts as saved.
    const QString status = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("sync_status")).toString();
    const QString error = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("sync_error")).toString();
    if (rows.isEmpty() || status == QLatin1String("synced"))
        co_return WriteOutcome::savedOutcome(id);
    if (status == QLatin1String("failed")) {
        WriteOutcome refused = WriteOutcome::refusedOutcome(0, error);
        refused.id = id;
        co_return refused;
    }
    WriteOutcome kept = WriteOutcome::keptOutcome(error);
    kept.id = id;
    co_return kept;
}

SyncStep queueStep(const QString &name, QueueSyncStep &step)
{
    // Both callbacks hold this bare pointer, so the QueueSyncStep must outlive the SyncStep
    // returned here.
    QueueSyncStep *raw = &step;
    SyncStep made;
    made.name = name;
    made.run = [raw](SyncFence fence) { return raw->run(std::move(fence)); };
    made.table = step.config().queue ? step.config().queue->table() : QString();
    made.pushRow = [raw](SyncFence fence, QVariant id) { return raw->pushOne(std::move(fence), std::move(id)); };
    return made;
}

} // namespace app
