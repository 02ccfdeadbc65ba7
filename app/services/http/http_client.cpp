/*
 * Sends requests through the shared network manager and turns each outcome into an HttpResult.
 * send runs the request interceptors, then transmit, which resolves the address and calls
 * transmitOnce for each redirect hop; the final result goes through the response or the error
 * interceptors. BackendOrigin decides which addresses may be followed and which get credentials.
 * While transmitOnce waits for a reply, a PhaseWatch can abort it, and m_inFlight lists it so that
 * the destructor can drop it.
 */
#include "app/services/http/http_client.h"

#include "app/services/http/backend_origin.h"
#include "app/services/http/http_transport.h"
#include "app/services/http/multipart_body.h"

#include <QCoroSignal>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <coroutine>
#include <cstring>

namespace app {

QString defaultApiBaseUrl()
{
    return QStringLiteral(TAVELO_API_BASE_URL);
}

HttpClientOptions HttpClientOptions::json(const QString &baseUrl)
{
    HttpClientOptions o;
    o.baseUrl = baseUrl;
    o.defaultHeaders = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    return o;
}

namespace {

bool isAbsoluteAddress(const QString &path)
{
    return path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QUrl resolveUrl(const QString &baseUrl, const HttpRequest &request)
{
    QUrl url;
    if (isAbsoluteAddress(request.path)) {
        url = QUrl(request.path);
    } else {
        QString base = baseUrl;
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        QString path = request.path;
        if (!path.isEmpty() && !path.startsWith(QLatin1Char('/')))
            path.prepend(QLatin1Char('/'));
        url = QUrl(base + path);
    }
    // A query set on the request replaces one written in the path; an empty one leaves the path's
    // own in place.
    if (!request.query.isEmpty())
        url.setQuery(request.query);
    return url;
}

// Redirects are followed here rather than by Qt, so that each hop is
// checked against the origin rule.
constexpr int kMaxRedirectHops = 10;

// Where a redirect answer points, resolved against the address that gave
// it; empty when the answer is no redirect.
QUrl redirectTargetOf(const HttpResponse &response, const QUrl &from)
{
    // Other 3xx statuses, such as 304, count as plain answers.
    switch (response.status) {
    case 301:
    case 302:
    case 303:
    case 307:
    case 308:
        break;
    default:
        return {};
    }
    const QByteArray location = response.header("location").trimmed();
    if (location.isEmpty())
        return {};
    return from.resolved(QUrl::fromEncoded(location));
}

// The address is shown without user info, query and fragment, which can hold secrets. The kind
// Cancelled keeps a refusal apart from connection failures in isConnectionFailureKind.
HttpError refusedAddressError(const QUrl &url, const QString &why)
{
    HttpError error;
    error.kind = HttpError::Kind::Cancelled;
    error.message = why + QStringLiteral(": ")
                    + url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    return error;
}

QJsonValue decodeBody(const QByteArray &body)
{
    // Undefined stands for no body at all, which differs from a JSON null.
    if (body.trimmed().isEmpty())
        return QJsonValue::Undefined;
    QJsonParseError error{};
    // Wrapped in an array so that bare scalars decode too.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &error);
    // The size test rejects a body such as "1,2", which is only valid JSON once wrapped. Whatever
    // does not decode is kept as text.
    if (error.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1)
        return doc.array().first();
    return QString::fromUtf8(body);
}

// Decides in transmitOnce which requests go out through ReadOnceBody. The comparison is
// case-sensitive, so "post" is not a write here.
bool isWrite(const QByteArray &method)
{
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

// A request body that can be read once and never rewound: when the
// connection closes before any answer, Qt asks to read it again, is told it
// cannot, and ends the reply with ContentReSendError instead of sending the
// write a second time.
class ReadOnceBody : public QIODevice {
public:
    explicit ReadOnceBody(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
        // Opened at once, because the network manager expects an upload device that is ready for
        // reading.
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    // Adds what QIODevice holds in its own buffer to the bytes not yet handed out from m_bytes.
    qint64 bytesAvailable() const override { return m_bytes.size() - m_read + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_read >= m_bytes.size() && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, m_bytes.size() - m_read);
        // -1 tells QIODevice that the data has ended; 0 only means that nothing was asked for.
        if (n <= 0)
            return m_read >= m_bytes.size() ? -1 : 0;
        std::memcpy(data, m_bytes.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

// Used when a reply ended without any HTTP status. Time-outs set off by PhaseWatch are sorted out
// before this is called, so a cancelled operation seen here was aborted for another reason.
HttpError::Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    // A write whose connection closed before any answer, not sent again.
    case QNetworkReply::ContentReSendError:
        return HttpError::Kind::ConnectionError;
    case QNetworkReply::TimeoutError:
        return HttpError::Kind::ReceiveTimeout;
    case QNetworkReply::ProxyTimeoutError:
        return HttpError::Kind::ConnectionTimeout;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpError::Kind::BadCertificate;
    case QNetworkReply::OperationCanceledError:
        return HttpError::Kind::Cancelled;
    default:
        return HttpError::Kind::Unknown;
    }
}

// Leaves a coroutine suspended for good, as the destructor leaves the
// callers of the replies it drops.
struct NeverResumed {
    bool await_ready() const noexcept { return false; }
    // The handle is dropped, so nothing is left that could resume the coroutine through this
    // awaiter.
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

// Watches one reply and aborts it when a phase (connecting, sending,
// waiting for bytes) stays silent longer than its time-out.
class PhaseWatch : public QObject {
public:
    enum class Phase { Connect, Send, Receive };

    // The reply is the parent, so the watch lives exactly as long as the reply unless deleted
    // earlier. An override replaces all three limits, and each phase gets the full value: 5000 ms
    // allows 5 s of silence in each, not 5 s in all.
    PhaseWatch(QNetworkReply *reply, const HttpClientOptions &options,
               std::optional<std::chrono::milliseconds> override)
        : QObject(reply)
        , m_reply(reply)
        , m_options(options)
    {
        if (override) {
            m_options.connectTimeout = *override;
            m_options.sendTimeout = *override;
            m_options.receiveTimeout = *override;
        }
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            // Recorded before the abort, because abort makes the reply finish and the waiting
            // transmitOnce then reads expiredKind.
            m_expired = m_phase;
            m_reply->abort();
        });
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
            // The first byte sent proves that the connection stands. Later progress only restarts
            // the timer, so a slow but steady upload does not expire.
            if (m_phase == Phase::Connect && sent > 0)
                enter(Phase::Send);
            else if (m_phase == Phase::Send)
                arm();
        });
        // A request without a body reports no sent bytes, so it normally goes from Connect
        // straight to Receive here.
        connect(reply, &QNetworkReply::requestSent, this, [this]() { enter(Phase::Receive); });
        const auto progress = [this]() {
            if (m_phase != Phase::Receive)
                enter(Phase::Receive);
            else
                arm();
        };
        connect(reply, &QNetworkReply::metaDataChanged, this, progress);
        connect(reply, &QNetworkReply::downloadProgress, this, progress);
        // Keeps the timer from firing on a reply that has finished but is not yet deleted.
        connect(reply, &QNetworkReply::finished, &m_timer, &QTimer::stop);
        arm();
    }

    // Empty unless the timer fired, which lets transmitOnce tell its own time-outs from other
    // aborts.
    std::optional<HttpError::Kind> expiredKind() const
    {
        if (!m_expired)
            return std::nullopt;
        switch (*m_expired) {
        case Phase::Connect: return HttpError::Kind::ConnectionTimeout;
        case Phase::Send: return HttpError::Kind::SendTimeout;
        case Phase::Receive: return HttpError::Kind::ReceiveTimeout;
        }
        return std::nullopt;
    }
    // Gives the limit that was exceeded, for the error message; before any expiry, that of the
    // current phase.
    std::chrono::milliseconds limit() const { return limitOf(m_expired.value_or(m_phase)); }

private:
    std::chrono::milliseconds limitOf(Phase phase) const
    {
        switch (phase) {
        case Phase::Connect: return m_options.connectTimeout;
        case Phase::Send: return m_options.sendTimeout;
        case Phase::Receive: return m_options.receiveTimeout;
        }
        return m_options.receiveTimeout;
    }
    void enter(Phase phase)
    {
        m_phase = phase;
        arm();
    }
    // Starting a running timer restarts it, so a limit measures silence and not total time: with
    // 30000 ms, a download that reports progress every 20 s goes on. A limit of zero or less turns
    // the watch off for that phase.
    void arm()
    {
        const auto ms = limitOf(m_phase);
        if (ms.count() > 0)
            m_timer.start(ms);
        else
            m_timer.stop();
    }

    QNetworkReply *m_reply;
    // A copy, so that an override for one request does not reach the client's options.
    HttpClientOptions m_options;
    QTimer m_timer;
    Phase m_phase = Phase::Connect;
    std::optional<Phase> m_expired;
};

} // namespace

HttpClient::HttpClient(HttpClientOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

QNetworkAccessManager *HttpClient::network() const
{
    return HttpTransport::sharedManager();
}

HttpClient::~HttpClient()
{
    // Whoever awaits these belongs to an owner that is going away too.
    const auto replies = m_inFlight;
    // Emptied first; the loop works on the copy, so nothing it sets off can change the list being
    // walked.
    m_inFlight.clear();
    for (const QPointer<QNetworkReply> &reply : replies) {
        if (!reply)
            continue;
        // Must come before abort, which emits finished: a caller still connected would resume
        // inside a client that is being destroyed.
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        reply->abort();
        delete reply.data();
    }
}

void HttpClient::addInterceptor(std::unique_ptr<HttpInterceptor> interceptor)
{
    m_interceptors.push_back(std::move(interceptor));
}

// The request's own policy goes before the client's. A 404 is an accepted answer under Below500
// and a bad-response error under Only2xx.
bool HttpClient::accepts(const HttpRequest &request, int status) const
{
    switch (request.accept.value_or(m_options.accept)) {
    case AcceptPolicy::Only2xx: return status >= 200 && status < 300;
    case AcceptPolicy::Below500: return status > 0 && status < 500;
    case AcceptPolicy::Below600: return status > 0 && status < 600;
    }
    return false;
}

// The request is taken by value, so it lives in this coroutine's frame and the references given to
// the interceptors and to transmit stay valid while it is suspended.
QCoro::Task<HttpResult> HttpClient::send(HttpRequest request)
{
    for (auto &interceptor : m_interceptors)
        co_await interceptor->onRequest(request);

    HttpResult result = co_await transmit(request);
    if (result.ok()) {
        for (auto &interceptor : m_interceptors)
            co_await interceptor->onResponse(request, result.response());
        co_return result;
    }
    for (auto &interceptor : m_interceptors) {
        // Each handler gets the error the one before it left. The first that returns an answer
        // ends the chain, and that answer does not go through onResponse.
        result = co_await interceptor->onError(request, result.error());
        if (result.ok())
            break;
    }
    co_return result;
}

QCoro::Task<HttpResult> HttpClient::transmit(const HttpRequest &request)
{
    const QUrl base(m_options.baseUrl);
    QUrl url = resolveUrl(m_options.baseUrl, request);
    // An absolute address may come from the back end's data.
    if (isAbsoluteAddress(request.path) && !BackendOrigin::mayFollow(url, base))
        co_return HttpResult(refusedAddressError(url, QStringLiteral("Adresse refusée")));
    // A copy, since a redirect may rewrite the method and body while the interceptors must still
    // see the request as it was sent.
    HttpRequest hop = request;
    for (int hops = 0;; ++hops) {
        HttpResult result = co_await transmitOnce(hop, url);
        // Under Only2xx a redirect status arrives as a bad-response error, so the answer is taken
        // from either side of the result.
        const HttpResponse *answer = result.anyResponse();
        const QUrl next = answer ? redirectTargetOf(*answer, url) : QUrl();
        if (next.isEmpty())
            co_return result;
        // The first request is hop 0, so ten redirects are followed and at most eleven requests
        // sent; one more redirect gives the error.
        if (hops >= kMaxRedirectHops)
            co_return HttpResult(refusedAddressError(next, QStringLiteral("Trop de redirections")));
        if (!BackendOrigin::mayFollow(next, base))
            co_return HttpResult(refusedAddressError(next, QStringLiteral("Redirection refusée")));
        const int status = answer->status;
        // As browsers do: 303, and 301/302 after a POST, continue as a GET.
        if ((status == 303 && hop.method != "HEAD") || ((status == 301 || status == 302) && hop.method == "POST")) {
            // The body goes with the method, because transmitOnce would send a GET that still has
            // one. 307 and 308 do not come here and repeat the method and body unchanged.
            hop.method = "GET";
            hop.body.clear();
            hop.multipart.clear();
            hop.removeHeader("Content-Type");
        }
        // The target is used as it stands: the base URL and the request's query are not applied
        // again.
        url = next;
    }
}

// Sends one hop and waits for its end, without following redirects. An expired time-out is
// reported first, then a missing status as a transport error; otherwise the accept policy decides
// between answer and error.
QCoro::Task<HttpResult> HttpClient::transmitOnce(const HttpRequest &request, const QUrl &url)
{
    QNetworkRequest qreq(url);
    // Credentials only to the back end's origin (also after a redirect).
    const bool credentials = BackendOrigin::mayCarryCredentials(url, QUrl(m_options.baseUrl));
    // The installation's identity goes with every request to the back end,
    // whichever client sends it, and never elsewhere.
    if (credentials) {
        // The client may be destroyed while the identity is being fetched, and no member may be
        // touched after that.
        QPointer<HttpClient> self(this);
        const auto identity = co_await HttpTransport::identityHeaders();
        // As for the replies the destructor drops: the caller is never resumed.
        if (!self)
            co_await NeverResumed{};
        for (const auto &h : identity)
            qreq.setRawHeader(h.first, h.second);
    }
    // setRawHeader replaces an earlier value, so the order sets the priority: identity first, then
    // the client's defaults, then the request's own headers, which win.
    for (const auto &h : m_options.defaultHeaders) {
        if (credentials || !BackendOrigin::isCredentialHeader(h.first))
            qreq.setRawHeader(h.first, h.second);
    }
    for (const auto &h : request.headers) {
        if (credentials || !BackendOrigin::isCredentialHeader(h.first))
            qreq.setRawHeader(h.first, h.second);
    }
    // Stops Qt from adding stored cookies, which the header filter above cannot see.
    if (!credentials)
        qreq.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    qreq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    HttpTransport::prepare(qreq);

    QNetworkAccessManager *manager = network();
    QNetworkReply *reply = nullptr;
    if (isWrite(request.method)) {
        QByteArray body = request.body;
        if (!request.multipart.isEmpty()) {
            MultipartBody::Encoded encoded = MultipartBody::encode(request.multipart);
            // Set after the other headers so that it replaces any earlier type: it must name the
            // boundary the parts were encoded with.
            qreq.setRawHeader("Content-Type", encoded.contentType);
            body = std::move(encoded.bytes);
        }
        // Streamed from a body that can be read once: Qt sends again a
        // request whose connection closed before any answer, and a write
        // may already have been applied.
        qreq.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        // Otherwise Qt may buffer the body and could replay it, which would defeat ReadOnceBody. A
        // sequential device has no size Qt can ask for, so unbuffered upload needs the
        // Content-Length above.
        qreq.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *device = new ReadOnceBody(std::move(body));
        reply = manager->sendCustomRequest(qreq, request.method, device);
        // The device must last as long as the upload, so the reply owns it from here on.
        device->setParent(reply);
    } else if (request.body.isEmpty() && (request.method == "GET" || request.method == "HEAD")) {
        reply = manager->sendCustomRequest(qreq, request.method);
    } else {
        // Takes a GET or HEAD with a body and other methods such as OPTIONS. Their bytes are given
        // whole, so Qt can send them again.
        reply = manager->sendCustomRequest(qreq, request.method, request.body);
    }

    // Listed before the first wait on the reply, so that the destructor finds it from then on.
    m_inFlight.insert(reply, reply);
    auto *watch = new PhaseWatch(reply, m_options, request.timeout);
    // A reply that has already finished would not emit the signal again, and the wait would not
    // end.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    m_inFlight.remove(reply);
    // Deletion waits for the event loop, so the reply and its child watch can still be read below.
    reply->deleteLater();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Checked before the status: a reply aborted in mid-body already has one, and its partial body
    // would pass for an answer.
    if (const auto expired = watch->expiredKind()) {
        HttpError error;
        error.kind = *expired;
        error.message = QStringLiteral("The request took longer than %1 ms and was aborted.")
                            .arg(watch->limit().count());
        co_return HttpResult(std::move(error));
    }
    // Without a status there was no HTTP answer. With one, Qt's own error code, such as the one it
    // sets for a 404, is left aside and accepts decides.
    if (status <= 0) {
        HttpError error;
        error.kind = kindOf(reply->error());
        error.underlying = reply->errorString();
        error.underlyingType = QString::fromLatin1(
            QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(int(reply->error())));
        co_return HttpResult(std::move(error));
    }

    HttpResponse response;
    response.status = status;
    response.headers = reply->rawHeaderPairs();
    response.body = reply->readAll();
    response.data = decodeBody(response.body);
    if (accepts(request, status))
        co_return HttpResult(std::move(response));

    HttpError error;
    error.kind = HttpError::Kind::BadResponse;
    error.message = QStringLiteral("The request returned an invalid status code of %1.").arg(status);
    // The answer travels with the error, so transmit can still find a redirect in it and callers
    // can read the back end's message.
    error.response = std::move(response);
    co_return HttpResult(std::move(error));
}

} // namespace app
