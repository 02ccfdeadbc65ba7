#pragma once

#include "app/services/sync/cache_sync_config.h"
#include "app/services/sync/sync_step.h"

#include <functional>
#include <optional>

namespace app {

class SyncRestClient;
class SyncService;

// The refresh of one read-only cache, written once and driven by its
// CacheSyncConfig: the list's pages of the run's establishment, each item
// stored under the run's fence; a page that cannot be had ends the listing
// and leaves what is stored as it is.
class CacheSyncStep
{
public:
    CacheSyncStep(CacheSyncConfig config, SyncService &service, SyncRestClient &client);

    const CacheSyncConfig &config() const { return m_config; }
    QCoro::Task<SyncStepResult> run(SyncFence fence);
    // Number of items stored.
    QCoro::Task<int> fetch();

private:
    CacheSyncConfig m_config;
    // A page of this run refused as unreadable.
    std::optional<QString> m_unreadable;
    SyncFence m_fence;
    SyncService &m_service;
    SyncRestClient &m_client;
};

// The run's view of a cache step: no table, nothing pushed.
SyncStep cacheStep(const QString &name, CacheSyncStep &step);
// The same for a step whose cache step is chosen when it runs.
SyncStep cacheStep(const QString &name, std::function<CacheSyncStep &()> current);

} // namespace app
