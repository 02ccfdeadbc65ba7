#pragma once

#include "app/services/sync/queue_sync_config.h"
#include "app/services/sync/sync_step.h"

namespace app {

class SyncRestClient;
class SyncService;

// The push of one operation queue, written once and driven by its
// QueueSyncConfig: the queued rows of the run's establishment go oldest
// first; accepted ones are marked synced, refused ones "failed" (kept with
// their message, in the failure log, not resent until retried), and the
// first one kept for later (no answer, 5xx, 408, 429, 401) stops the pass so
// that no later operation overtakes it. A row left "syncing" by a crash is
// sent again with its client_uuid; the back end's 409 for it means it
// arrived.
class QueueSyncStep
{
public:
    QueueSyncStep(QueueSyncConfig config, SyncService &service, SyncRestClient &client);

    const QueueSyncConfig &config() const { return m_config; }
    QCoro::Task<SyncStepResult> run(SyncFence fence);
    QCoro::Task<void> push();
    // The queue up to and past this row, in order; the row's stored state
    // then answers.
    QCoro::Task<WriteOutcome> pushOne(SyncFence fence, QVariant id);

private:
    // False when the pass stops: the row is kept for a later run.
    QCoro::Task<bool> sendOne(QVariantMap row);
    QCoro::Task<std::optional<HttpRequest>> planFor(QVariantMap row) const;

    QueueSyncConfig m_config;
    SyncFence m_fence;
    SyncService &m_service;
    SyncRestClient &m_client;
};

// The run's view of a queue step.
SyncStep queueStep(const QString &name, QueueSyncStep &step);

} // namespace app
