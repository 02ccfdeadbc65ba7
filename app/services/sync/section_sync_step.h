#pragma once

#include "app/services/sync/structure_sync_support.h"

namespace app {

class SectionDao;

// The sections: push first, then pull, and quiet: only its end and its
// failure reach the console. A failure never stops the run.
class SectionSyncStep
{
public:
    SectionSyncStep(StructureSyncSupport &support, const SectionDao &dao);

    QCoro::Task<void> run();

private:
    QCoro::Task<void> pushDeletion(QVariantMap row);
    QCoro::Task<void> pushChange(QVariantMap row);
    QCoro::Task<void> pull();

    StructureSyncSupport &m_support;
    const SectionDao &m_dao;
    // The run's fence, taken when the step starts.
    SyncFence m_fence;
};

} // namespace app
