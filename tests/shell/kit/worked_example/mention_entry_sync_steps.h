#pragma once

#include "app/services/sync/sync_rest_client.h"
#include "app/services/sync/sync_step.h"
#include "app/services/sync/table_sync_step.h"

#include <memory>

namespace example {

class MentionEntryService;

// The example's family of steps: one table step, "syncMentions", built from
// the service's sync entry point. In the program a family is built by
// SyncService::buildSteps; here the test hands its steps to the service
// and attaches the step once the service exists.
class MentionEntrySyncSteps : public app::SyncStepGroup
{
public:
    explicit MentionEntrySyncSteps(const MentionEntryService &feature);
    ~MentionEntrySyncSteps() override;

    static inline const QString kStep = QStringLiteral("syncMentions");

    void attach(app::SyncService &sync, app::RestContext context);
    QList<app::SyncStep> steps() override;

private:
    QCoro::Task<app::SyncStepResult> run(app::SyncFence fence);
    QCoro::Task<app::WriteOutcome> pushOne(app::SyncFence fence, QVariant id);

    const MentionEntryService &m_feature;
    std::unique_ptr<app::SyncRestClient> m_client;
    std::unique_ptr<app::TableSyncStep> m_step;
};

} // namespace example
