#pragma once

#include "app/services/sync/sync_fence.h"

#include "app/services/rest/rest_service_base.h"

namespace app {

// The engine's own REST client: the shared conventions (token, one replay
// after a 401, reachability reports) on every request a table step sends.
class SyncRestClient : public RestServiceBase {
    Q_OBJECT
public:
    // `requestTimeout`: the limit of each request that sets none itself.
    explicit SyncRestClient(RestContext context, std::optional<std::chrono::milliseconds> requestTimeout = std::nullopt,
                            QObject *parent = nullptr);

    // Throws SyncCancelled when the run's fence fell during the wait, so no
    // step stores an answer meant for an ended session.
    QCoro::Task<HttpResult> request(HttpRequest request);
    // What the requests since the last fence came to when they left work
    // behind: no answer, a 5xx (or 408, 429), a 401 no refresh mended.
    struct Misses {
        int noAnswer = 0;
        int serverErrors = 0;
        int signInNeeded = 0;
    };
    const Misses &misses() const { return m_misses; }

    // The fence of the run going on; none outside runs. A new fence starts
    // the misses again.
    void setFence(std::optional<SyncFence> fence)
    {
        if (fence)
            m_misses = {};
        m_fence = std::move(fence);
    }
    const std::optional<SyncFence> &fence() const { return m_fence; }
    // The fence a step takes when it starts, for its establishment and its
    // checks before each store; outside runs a fence that never holds.
    SyncFence runFence() const { return m_fence.value_or(SyncFence{}); }
    // Answers in 4xx other than 401, 408 and 429: the back end read the
    // request and refused it, so sending it again cannot succeed.
    static bool isRefusal(int status);

private:
    void noteMiss(const HttpResult &result);

    std::optional<SyncFence> m_fence;
    Misses m_misses;
    std::optional<std::chrono::milliseconds> m_requestTimeout;
};

} // namespace app
