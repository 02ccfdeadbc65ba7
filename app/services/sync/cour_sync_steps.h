#pragma once

#include "app/services/sync/sync_step.h"
#include "app/services/sync/table_sync_step.h"

#include <QPointer>

#include <memory>

namespace app {

class CourApiService;

// The timetable's step ("syncCours"): a table step over the courses built
// on the course service's sync entry point, so the courses' writes and
// their pull go out from the service's own code.
class CourSyncSteps : public SyncStepGroup
{
public:
    explicit CourSyncSteps(SyncStepContext context);
    ~CourSyncSteps() override;

    QList<SyncStep> steps() override;

private:
    // The registered service when it works on this run's database (made and
    // registered when none is and the run works on the program's database),
    // else the step's own; the table step follows it.
    CourApiService &courService();
    TableSyncStep &courStep();

    SyncStepContext m_context;
    std::unique_ptr<CourApiService> m_ownService;
    QPointer<QObject> m_builtOn;
    std::unique_ptr<TableSyncStep> m_step;
};

} // namespace app
