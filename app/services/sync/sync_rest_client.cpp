/*
 * Sends each request of a table step through the shared REST base, then tallies the answers that
 * left work behind and checks the run's fence. The tally comes before the check, so a 401 still
 * counts when the fence then throws.
 */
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
    // A request's own limit wins over the client's default.
    if (m_requestTimeout && !request.timeout)
        request.withTimeout(*m_requestTimeout);
    HttpResult result = co_await send(std::move(request));
    noteMiss(result);
    if (fence)
        fence->ensureValid();
    co_return result;
}

void SyncRestClient::noteMiss(const HttpResult &result)
{
    if (result.ok())
        return;
    const HttpError &error = result.error();
    // Tested before the status, which means nothing without a response. Of the statuses, 503 and
    // 429 count as server errors, while a 404 counts nowhere.
    if (!error.response || isNetworkFailure(error)) {
        ++m_misses.noAnswer;
        return;
    }
    const int status = error.status();
    if (status == 401)
        ++m_misses.signInNeeded;
    else if (status >= 500 || status == 408 || status == 429)
        ++m_misses.serverErrors;
}

bool SyncRestClient::isRefusal(int status)
{
    return WriteOutcome::isRefusalStatus(status);
}

} // namespace app
