#pragma once

// Runs a step of the queue or cache shape on its own, with a client fenced
// by the run's fence as the service's run would.
#include "tests/services/sync/sync_test_support.h"

#include "app/services/sync/sync_rest_client.h"

#include <chrono>

namespace synctest {

struct StepDriver {
    explicit StepDriver(Env &env)
        : service(env.options(std::vector<app::SyncStep>{}))
        , client(env.options().context, std::chrono::milliseconds(3000))
        , fence(Env::kInstance, 1)
    {
    }

    template<class Step>
    app::SyncStepResult run(Step &step)
    {
        client.setFence(fence);
        const app::SyncStepResult result = QCoro::waitFor(guarded(step, fence));
        client.setFence(std::nullopt);
        return result;
    }

    // A fallen fence ends the step with SyncCancelled, as the run sees it.
    template<class Step>
    static QCoro::Task<app::SyncStepResult> guarded(Step &step, app::SyncFence fence)
    {
        try {
            app::SyncStepResult result = co_await step.run(fence);
            co_return result;
        } catch (const app::SyncCancelled &) {
        }
        co_return app::SyncStepResult::cancelled();
    }

    app::SyncService service;
    app::SyncRestClient client;
    app::SyncFence fence;
};

} // namespace synctest
