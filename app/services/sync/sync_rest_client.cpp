#include "app/services/sync/sync_rest_client.h"

#include "app/utils/write_outcome.h"

namespace app {

namespace {

RestPolicy syncPolicy()
{
    RestPolicy policy;
    policy.reachability = RestPolicy::Reachability::AnswersAndFailures;
    return policy;
}

} // namespace

SyncRestClient::SyncRestClient(RestContext context, std::optional<std::chrono::milliseconds> requestTimeout,
                               QObject *parent)
    : RestServiceBase(QStringLiteral("SyncService"), syncPolicy(), std::move(context), parent)
    , m_requestTimeout(requestTimeout)
{
}

QCoro::Task<HttpResult> SyncRestClient::request(HttpRequest request)
{
    // Copied: a run that ends meanwhile clears the member.
    const std::optional<SyncFence> fence = m_fence;
    if (m_requestTimeout && !request.timeout)
        request.withTimeout(*m_requestTimeout);
    HttpResult result = co_await send(std::move(request));
    if (fence)
        fence->ensureValid();
    co_return result;
}

bool SyncRestClient::isRefusal(int status)
{
    return WriteOutcome::isRefusalStatus(status);
}

} // namespace app
