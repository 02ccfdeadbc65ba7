/*
 * By default, handlers change nothing and pass the error on, so an interceptor overrides only what
 * it needs.
 */
#include "app/services/http/http_interceptor.h"

namespace app {

QCoro::Task<void> HttpInterceptor::onRequest(HttpRequest &) { co_return; }

QCoro::Task<void> HttpInterceptor::onResponse(const HttpRequest &, const HttpResponse &) { co_return; }

QCoro::Task<HttpResult> HttpInterceptor::onError(const HttpRequest &, HttpError error)
{
    co_return HttpResult(std::move(error));
}

} // namespace app
