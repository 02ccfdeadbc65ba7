#include "app/services/sync/sync_rest_client.h"

namespace app {

namespace {

RestPolicy syncPolicy()
{
    RestPolicy policy;
    policy.reachability = RestPolicy::Reachability::AnswersAndFailures;
    return policy;
}

} // namespace

SyncRestClient::SyncRestClient(RestContext context, QObject *parent)
    : RestServiceBase(QStringLiteral("SyncService"), syncPolicy(), std::move(context), parent)
{
}

QCoro::Task<HttpResult> SyncRestClient::request(HttpRequest request)
{
    // Copied: a run that ends meanwhile clears the member.
    const std::optional<SyncFence> fence = m_fence;
    HttpResult result = co_await send(std::move(request));
    if (fence)
        fence->ensureValid();
    co_return result;
}

bool SyncRestClient::isRefusal(int status)
{
    return status >= 400 && status < 500 && status != 401 && status != 408 && status != 429;
}

} // namespace app
