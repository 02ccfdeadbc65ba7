#pragma once

#include "app/services/rest/rest_service_base.h"

namespace app {

// The engine's own REST client: the shared conventions (token, one replay
// after a 401, reachability reports) on every request a table step sends.
class SyncRestClient : public RestServiceBase {
    Q_OBJECT
public:
    explicit SyncRestClient(RestContext context, QObject *parent = nullptr);

    QCoro::Task<HttpResult> request(HttpRequest request);
    // Answers in 4xx other than 401, 408 and 429: the back end read the
    // request and refused it, so sending it again cannot succeed.
    static bool isRefusal(int status);
};

} // namespace app
