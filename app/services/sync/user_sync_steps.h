#pragma once

#include "app/services/sync/sync_step.h"
#include "app/services/sync/table_sync_config.h"
#include "app/services/sync/table_sync_step.h"

#include <memory>

namespace app {

class UserApiService;

// The users step, first in every run: a table step over the users table
// built from the users service's building blocks, so that every request on a user
// goes out through the same code whether a screen or a run sends it. It
// pushes the waiting users (deletions, then creations and changes with
// their assignments), then reconciles: every page of 200 stored under the
// conflict rule, the users the back end no longer lists marked deleted. A
// failure that escapes it ends the run.
class UserSyncSteps : public SyncStepGroup
{
public:
    explicit UserSyncSteps(SyncStepContext context);
    ~UserSyncSteps() override;

    static inline const QString kStep = QStringLiteral("syncUsers");

    QList<SyncStep> steps() override;

    // The step's configuration over `service`.
    static TableSyncConfig configFor(UserApiService &service);

private:
    // The registered users service when it works on this run's database
    // (so a creation it waits on hears its answer), else one of the step's
    // own; the table step follows it.
    TableSyncStep &tableStep();

    SyncStepContext m_context;
    std::unique_ptr<UserApiService> m_ownService;
    UserApiService *m_bound = nullptr;
    std::unique_ptr<TableSyncStep> m_step;
};

} // namespace app
