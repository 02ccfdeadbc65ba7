/*
 * Runs the mention table's sync step, for a whole pass or for a single row, with the client fenced
 * during the work. attach() must come before either runs, since it creates the client and the step
 * they use. steps() may be called earlier, because its callbacks look these up only when invoked.
 */
#include "tests/shell/kit/worked_example/mention_entry_sync_steps.h"

#include "tests/shell/kit/worked_example/mention_entry_service.h"

namespace example {

namespace {

// The client's requests are fenced by the run's fence while the step works.
class ExampleFenceScope
{
public:
    ExampleFenceScope(app::SyncRestClient &client, app::SyncFence fence)
        : m_client(client)
    {
        m_client.setFence(std::move(fence));
    }
    // Runs on a normal end and on an exception alike, so no later request goes out under the fence
    // of a finished run.
    ~ExampleFenceScope() { m_client.setFence(std::nullopt); }

private:
    app::SyncRestClient &m_client;
};

} // namespace

MentionEntrySyncSteps::MentionEntrySyncSteps(const MentionEntryService &feature)
    : m_feature(feature)
{
}

MentionEntrySyncSteps::~MentionEntrySyncSteps() = default;

void MentionEntrySyncSteps::attach(app::SyncService &sync, app::RestContext context)
{
    // The client comes first because the step is built on a reference to it.
    m_client = std::make_unique<app::SyncRestClient>(std::move(context), std::chrono::milliseconds(2000));
    m_step = std::make_unique<app::TableSyncStep>(m_feature.syncConfig(), sync, *m_client);
}

QList<app::SyncStep> MentionEntrySyncSteps::steps()
{
    app::SyncStep step;
    step.name = kStep;
    // Both callbacks capture this object, so it must outlive the steps it returns.
    step.run = [this](app::SyncFence fence) { return run(std::move(fence)); };
    step.table = MentionEntryService::kTable;
    step.pushRow = [this](app::SyncFence fence, QVariant id) { return pushOne(std::move(fence), std::move(id)); };
    return {step};
}

QCoro::Task<app::SyncStepResult> MentionEntrySyncSteps::run(app::SyncFence fence)
{
    // The scope lives in the coroutine's frame, so the fence stays set across the wait below. The
    // fence is copied here because the step needs it too.
    ExampleFenceScope scope(*m_client, fence);
    co_return co_await m_step->run(fence);
}

QCoro::Task<app::WriteOutcome> MentionEntrySyncSteps::pushOne(app::SyncFence fence, QVariant id)
{
    ExampleFenceScope scope(*m_client, fence);
    co_return co_await m_step->pushOne(fence, std::move(id));
}

} // namespace example
