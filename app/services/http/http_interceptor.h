#pragma once

#include "app/services/http/http_error.h"
#include "app/services/http/http_request.h"
#include "app/services/http/http_response.h"

#include <QCoroTask>

#include <variant>

namespace app {

// The outcome of one request: an answer or an error.
class HttpResult {
public:
    HttpResult() = default;
    HttpResult(HttpResponse response) : m_value(std::move(response)) {}
    HttpResult(HttpError error) : m_value(std::move(error)) {}

    bool ok() const { return std::holds_alternative<HttpResponse>(m_value); }
    const HttpResponse &response() const { return std::get<HttpResponse>(m_value); }
    HttpResponse &response() { return std::get<HttpResponse>(m_value); }
    const HttpError &error() const { return std::get<HttpError>(m_value); }
    HttpError &error() { return std::get<HttpError>(m_value); }
    // The answer, whether accepted or carried by a bad-response error.
    const HttpResponse *anyResponse() const
    {
        if (ok())
            return &response();
        return error().response ? &*error().response : nullptr;
    }

private:
    std::variant<HttpError, HttpResponse> m_value;
};

// A hook around every request of a client. The three handlers run in the
// order the interceptors were added: the request handler may change the
// request, the response handler sees every accepted answer, and the error
// handler may pass the error on or resolve it with an answer.
class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;
    virtual QCoro::Task<void> onRequest(HttpRequest &request);
    virtual QCoro::Task<void> onResponse(const HttpRequest &request, const HttpResponse &response);
    virtual QCoro::Task<HttpResult> onError(const HttpRequest &request, HttpError error);
};

} // namespace app
