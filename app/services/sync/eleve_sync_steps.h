#pragma once

#include "app/services/sync/sync_step.h"
#include "app/services/sync/table_sync_step.h"

#include <memory>

namespace app {

class EleveApiService;

// The students step ("syncEleves"): a table step on the students service's
// sync entry point, whose work is the service's reconciliation (every page
// of the establishment's students cached, the students the back end no
// longer lists marked deleted). Nothing is pushed: the cache holds copies of
// the back end only. Its failures never stop the run.
class EleveSyncSteps : public SyncStepGroup
{
public:
    explicit EleveSyncSteps(SyncStepContext context);
    ~EleveSyncSteps() override;

    QList<SyncStep> steps() override;

private:
    // The registered students service when it works on this run's database
    // (made and registered when none is), else one of the step's own; the
    // table step follows it.
    TableSyncStep &tableStep();

    SyncStepContext m_context;
    std::unique_ptr<EleveApiService> m_ownService;
    EleveApiService *m_bound = nullptr;
    std::unique_ptr<TableSyncStep> m_step;
};

} // namespace app
