#pragma once

#include "app/services/rest/paged_read.h"
#include "app/services/rest/rest_policy.h"

#include "app/services/rest/api_envelope.h"

#include "app/services/http/http_interceptor.h"
#include "app/utils/page.h"
#include "app/utils/row_shape.h"

#include <QObject>
#include <QPointer>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace app {

class ConnectivityService;
class HttpClient;
class TokenSource;

// How a feature service finds its neighbours: looked up at each use, either
// may be absent.
struct RestContext {
    // Empty: the build's base URL.
    QString baseUrl;
    std::function<TokenSource *()> session;
    std::function<ConnectivityService *()> connectivity;

    // Both looked up in the service registry, as the running program does.
    static RestContext fromRegistry(const QString &baseUrl = {});
};

// The outcome of a typed REST call: the value, or the failure as the result
// map screens show (and the request's error when there was no accepted answer).
template<typename T>
struct RestResult {
    std::optional<T> value;
    QVariantMap failure;
    std::optional<HttpError> error;

    bool ok() const { return value.has_value(); }
};

// What every feature service shares: its own HTTP client on the back end's
// base URL with the service's time-outs and accepted statuses, the bearer
// token on each request, one refresh and one replay after a 401, the online
// gate, the reachability reports and the mapping of failures to the result
// map that screens show.
class RestServiceBase : public QObject {
    Q_OBJECT
public:
    RestServiceBase(QString tag, RestPolicy policy, RestContext context, QObject *parent = nullptr);
    ~RestServiceBase() override;

    const RestPolicy &policy() const { return m_policy; }
    QString tag() const { return m_tag; }
    // Built at first use.
    HttpClient *client();
    bool isOnline() const;
    bool isNetworkFailure(const HttpError &error) const;

    // Query of a list request: "page", "per_page", "search" when not empty,
    // then the resource's filters that have a value.
    static QUrlQuery listQuery(int page, int perPage, const QString &search = {}, const QVariantMap &filters = {});

    // The result map of a failed request, for the action named in French
    // ("le chargement des élèves").
    QVariantMap mapError(const HttpError &error, const QString &action) const;
    // The result map of an answer: success as the envelope says, with its
    // message (or `fallbackMessage`), data, errors and pagination.
    static QVariantMap resultFromEnvelope(const ApiEnvelope &envelope, const QString &fallbackMessage,
                                          bool creation = false);
    // A change saved locally, waiting for synchronisation.
    static QVariantMap pendingSyncResult(const QString &message, const QVariant &data = {});

    TokenSource *session() const;
    ConnectivityService *connectivity() const;
    // The neighbours this client was given, for a service working beside it.
    const RestContext &context() const { return m_context; }

    // Typed calls on a resource ("/classes"): the record type reads itself
    // with `T::fromJson(QJsonObject)`. `action` names the call in French for
    // the failure message ("le chargement des classes").
    template<typename T>
    QCoro::Task<RestResult<Page<T>>> list(QString resource, QUrlQuery query, QString action);
    // Every page of a list, read under the PagedRead rule.
    template<typename T>
    QCoro::Task<RestResult<QList<T>>> listAll(QString resource, QUrlQuery filters, int perPage, QString action,
                                              int maxPages = PagedRead::kMaxPages);
    template<typename T>
    QCoro::Task<RestResult<T>> get(QString resource, qint64 id, QString action);
    template<typename T>
    QCoro::Task<RestResult<T>> create(QString resource, QJsonObject body, QString action);
    template<typename T>
    QCoro::Task<RestResult<T>> update(QString resource, qint64 id, QJsonObject body, QString action);
    QCoro::Task<RestResult<bool>> remove(QString resource, qint64 id, QString action);

    // An accepted list answer whose page does not fit `shape` (see
    // PageCheck): the failure a screen shows, named after `what` ("API
    // externes"); none when every row fits. Nothing of such a page is stored.
    static std::optional<QVariantMap> refusedPage(const ApiEnvelope &answer, const RowShape &shape,
                                                  const QString &what);

    // One request whose answer is read as an envelope; a refused or failed
    // one comes back as the failure.
    QCoro::Task<RestResult<ApiEnvelope>> exchange(HttpRequest request, QString action, bool creation = false);
    static QString itemPath(const QString &resource, qint64 id);

protected:
    QCoro::Task<HttpResult> send(HttpRequest request);

private:
    QString m_tag;
    RestPolicy m_policy;
    RestContext m_context;
    HttpClient *m_client = nullptr;
};

template<typename T>
QCoro::Task<RestResult<Page<T>>> RestServiceBase::list(QString resource, QUrlQuery query, QString action)
{
    HttpRequest request = HttpRequest::get(resource, query);
    RestResult<ApiEnvelope> answer = co_await exchange(std::move(request), action);
    RestResult<Page<T>> out;
    out.failure = answer.failure;
    out.error = answer.error;
    if (!answer.ok())
        co_return out;
    Page<T> page;
    const QJsonArray items = answer.value->data().toArray();
    for (const QJsonValue &item : items)
        page.items.append(T::fromJson(item.toObject()));
    if (const auto pagination = answer.value->pagination()) {
        page.total = pagination->total;
        page.page = pagination->currentPage;
        page.perPage = pagination->perPage;
        page.lastPage = pagination->lastPage;
    } else {
        page.total = page.items.size();
    }
    out.value = std::move(page);
    co_return out;
}

template<typename T>
QCoro::Task<RestResult<QList<T>>> RestServiceBase::listAll(QString resource, QUrlQuery filters, int perPage,
                                                           QString action, int maxPages)
{
    RestResult<QList<T>> out;
    QList<T> items;
    for (int page = 1;; ++page) {
        QUrlQuery query = listQuery(page, perPage);
        for (const auto &item : filters.queryItems(QUrl::FullyDecoded))
            query.addQueryItem(item.first, item.second);
        RestResult<Page<T>> one = co_await list<T>(resource, query, action);
        if (!one.ok()) {
            out.failure = one.failure;
            out.error = one.error;
            co_return out;
        }
        items.append(one.value->items);
        if (!PagedRead::hasNext(page, one.value->page, one.value->lastPage, maxPages))
            break;
    }
    out.value = std::move(items);
    co_return out;
}

template<typename T>
QCoro::Task<RestResult<T>> RestServiceBase::get(QString resource, qint64 id, QString action)
{
    HttpRequest request = HttpRequest::get(itemPath(resource, id));
    RestResult<ApiEnvelope> answer = co_await exchange(std::move(request), action);
    RestResult<T> out;
    out.failure = answer.failure;
    out.error = answer.error;
    if (answer.ok())
        out.value = T::fromJson(answer.value->data().toObject());
    co_return out;
}

template<typename T>
QCoro::Task<RestResult<T>> RestServiceBase::create(QString resource, QJsonObject body, QString action)
{
    HttpRequest request = HttpRequest::post(resource, body);
    RestResult<ApiEnvelope> answer = co_await exchange(std::move(request), action, true);
    RestResult<T> out;
    out.failure = answer.failure;
    out.error = answer.error;
    if (answer.ok())
        out.value = T::fromJson(answer.value->data().toObject());
    co_return out;
}

template<typename T>
QCoro::Task<RestResult<T>> RestServiceBase::update(QString resource, qint64 id, QJsonObject body, QString action)
{
    HttpRequest request = HttpRequest::put(itemPath(resource, id), body);
    RestResult<ApiEnvelope> answer = co_await exchange(std::move(request), action);
    RestResult<T> out;
    out.failure = answer.failure;
    out.error = answer.error;
    if (answer.ok())
        out.value = T::fromJson(answer.value->data().toObject());
    co_return out;
}

} // namespace app
