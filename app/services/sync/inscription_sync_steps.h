#pragma once

#include "app/services/sync/sync_step.h"
#include "app/services/sync/table_sync_step.h"

#include <memory>

namespace app {

class InscriptionApiService;

// The enrolments step ("syncInscriptions"): a table step on the enrolment
// service's sync entry point, whose work is the service's queue replay
// (deletions first), then, while the back end can still be reached, the
// reconciliation of the cache. The queue's operations go out from the
// service alone, with their client uuids. Its failures never stop the run.
class InscriptionSyncSteps : public SyncStepGroup
{
public:
    explicit InscriptionSyncSteps(SyncStepContext context);
    ~InscriptionSyncSteps() override;

    QList<SyncStep> steps() override;

private:
    // The registered service when it works on this run's database, else
    // one of the step's own on the run's context; the table step follows.
    TableSyncStep &tableStep();

    SyncStepContext m_context;
    std::unique_ptr<InscriptionApiService> m_ownService;
    InscriptionApiService *m_bound = nullptr;
    std::unique_ptr<TableSyncStep> m_step;
};

} // namespace app
