#pragma once

#include "app/services/http/http_interceptor.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QHash>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

namespace app {

// The back end's base URL of this build (an HTTPS address whose path is "/api").
QString defaultApiBaseUrl();

struct HttpClientOptions {
    QString baseUrl;
    std::chrono::milliseconds connectTimeout{30000};
    std::chrono::milliseconds receiveTimeout{30000};
    std::chrono::milliseconds sendTimeout{30000};
    QList<QPair<QByteArray, QByteArray>> defaultHeaders;
    AcceptPolicy accept = AcceptPolicy::Only2xx;

    // Base URL, 30 s time-outs, "Content-Type" and "Accept" as JSON.
    static HttpClientOptions json(const QString &baseUrl);
};

// An HTTP client on the process's shared transport (HttpTransport): a base
// URL, default headers, connect/send/receive time-outs, an accepted-status
// policy and a chain of interceptors. A request may override the time-outs,
// the accepted statuses and the replay after a 401.
class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(HttpClientOptions options, QObject *parent = nullptr);
    // Requests still running are dropped: their callers are never resumed.
    ~HttpClient() override;

    const HttpClientOptions &options() const { return m_options; }
    QString baseUrl() const { return m_options.baseUrl; }
    // The process-wide manager every client sends through.
    QNetworkAccessManager *network() const;

    void addInterceptor(std::unique_ptr<HttpInterceptor> interceptor);

    // Runs the request through the interceptors and the network.
    QCoro::Task<HttpResult> send(HttpRequest request);

    int inFlightCount() const { return m_inFlight.size(); }

private:
    // Follows redirects that the origin rule allows.
    QCoro::Task<HttpResult> transmit(const HttpRequest &request);
    QCoro::Task<HttpResult> transmitOnce(const HttpRequest &request, const QUrl &url);
    bool accepts(const HttpRequest &request, int status) const;

    HttpClientOptions m_options;
    std::vector<std::unique_ptr<HttpInterceptor>> m_interceptors;
    // Guarded: the shared manager may be deleted first at exit, and its
    // replies with it.
    QHash<QNetworkReply *, QPointer<QNetworkReply>> m_inFlight;
};

} // namespace app
