#pragma once

#include "app/services/http/http_interceptor.h"

#include <QString>

namespace app {

class SessionBackend;
class SessionRefresher;
class SessionStore;

// The handlers of the session client: the bearer (except on the public
// account paths; the transport adds the device id and platform); the back
// end marked reachable on an answer and unreachable on a network failure;
// the shared refresh and one replay after a 401; the end of the session on
// a refused refresh or on a 403 that names a blocked account or school.
class SessionInterceptor : public HttpInterceptor {
public:
    SessionInterceptor(SessionStore &store, SessionRefresher &refresher, SessionBackend &backend);

    QCoro::Task<void> onRequest(HttpRequest &request) override;
    QCoro::Task<void> onResponse(const HttpRequest &request, const HttpResponse &response) override;
    QCoro::Task<HttpResult> onError(const HttpRequest &request, HttpError error) override;

    // Sign-in, registration, recovery, one-time codes and school requests.
    static bool isPublicAuthPath(const QString &path);

private:
    SessionStore &m_store;
    SessionRefresher &m_refresher;
    SessionBackend &m_backend;
};

} // namespace app
