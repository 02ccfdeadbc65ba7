#pragma once

#include "app/services/sync/sync_step.h"
#include "app/services/sync/table_sync_step.h"

#include <QPointer>

#include <memory>

namespace app {

class ParametreAppApiService;

// The establishment settings' step ("syncParametreApp"): a table step built
// on the settings service's sync entry point, so "/config-app" is read and
// posted from the service's own code.
class ParametreAppSyncSteps : public SyncStepGroup
{
public:
    explicit ParametreAppSyncSteps(SyncStepContext context);
    ~ParametreAppSyncSteps() override;

    QList<SyncStep> steps() override;

private:
    // The registered service when it works on this run's database (made and
    // registered when none is and the run works on the program's database),
    // else the step's own; the table step follows it.
    ParametreAppApiService &settingsService();
    TableSyncStep &settingsStep();

    SyncStepContext m_context;
    std::unique_ptr<ParametreAppApiService> m_ownService;
    QPointer<QObject> m_builtOn;
    std::unique_ptr<TableSyncStep> m_step;
};

} // namespace app
