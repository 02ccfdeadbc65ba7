#pragma once

#include "app/services/sync/sync_step.h"
#include "app/services/sync/table_sync_config.h"
#include "app/services/sync/table_sync_step.h"

#include <memory>

namespace app {

class SchoolApiService;

// The establishments step ("syncSchools"): a table step over the schools
// table built from the establishments service's building blocks, so that a screen's
// write and a run send an establishment through the same plan. It pushes
// the waiting establishments of every establishment (deletions, then
// creations as multipart with their logo and changes), then the waiting
// linked-user sets, then reads every page of "/instances" at 100, each
// stored under the conflict rule. Its failures never stop the run.
class SchoolSyncSteps : public SyncStepGroup
{
public:
    explicit SchoolSyncSteps(SyncStepContext context);
    ~SchoolSyncSteps() override;

    static inline const QString kStep = QStringLiteral("syncSchools");

    QList<SyncStep> steps() override;

    // The step's configuration over `service`.
    static TableSyncConfig configFor(SchoolApiService &service);

private:
    // The registered establishments service when it works on this run's
    // database; registered now when there is none; else one of the step's
    // own. The table step follows it.
    TableSyncStep &tableStep();

    SyncStepContext m_context;
    std::unique_ptr<SchoolApiService> m_ownService;
    SchoolApiService *m_bound = nullptr;
    std::unique_ptr<TableSyncStep> m_step;
};

} // namespace app
