#pragma once

#include "app/services/sync/sync_step.h"

#include <memory>

namespace app {

class InscriptionApiService;

// The enrolments step ("syncInscriptions"): the enrolment service's own
// sync entry point, its queue replay (deletions first), then, while the
// back end can still be reached, the reconciliation of the cache. The
// queue's operations go out from the service alone, with their client
// uuids. Its failures never stop the run.
class InscriptionSyncSteps : public SyncStepGroup
{
public:
    explicit InscriptionSyncSteps(SyncStepContext context);
    ~InscriptionSyncSteps() override;

    QList<SyncStep> steps() override;

private:
    // The registered service when it works on this run's database, else
    // one of the step's own on the run's context.
    InscriptionApiService &service();

    SyncStepContext m_context;
    std::unique_ptr<InscriptionApiService> m_ownService;
};

} // namespace app
