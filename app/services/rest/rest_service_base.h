#pragma once

#include "app/services/rest/rest_policy.h"

#include "app/services/http/http_interceptor.h"

#include <QObject>
#include <QPointer>
#include <QUrlQuery>
#include <QVariantMap>

#include <functional>

namespace app {

class ApiEnvelope;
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

protected:
    QCoro::Task<HttpResult> send(HttpRequest request);

private:
    QString m_tag;
    RestPolicy m_policy;
    RestContext m_context;
    HttpClient *m_client = nullptr;
};

} // namespace app
