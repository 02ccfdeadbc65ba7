/*
 * Posts JSON to the back end and turns a failed request into one French message thrown as an
 * ApiException. onInit() must run first: it builds the HTTP client and hooks the interceptor in,
 * and post() throws without it. A request passes through the interceptor, which adds the bearer
 * token; a 401 comes back through it for one renewal and one replay, and what still fails is
 * worded by handleError(). The session is looked up again at each use, and when there is none a
 * 401 leads to the sign-in page.
 */
#include "app/services/api/api_service.h"

#include "app/services/api/api_exception.h"

#include "app/core/navigation/navigator.h"
#include "app/core/service_registry.h"
#include "app/services/http/http_client.h"
#include "app/services/http/token_source.h"
#include "app/services/session/jwt_api_service.h"
#include "app/services/session/secure_storage.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>

namespace app {

namespace {

// Matched as substrings by isPublicPath(), so a longer path that holds one of these counts too.
// Such a request goes out without a token, and its 401 is handed back as it is, since a wrong
// password is no sign of an expired session.
const char *const kPublicPaths[] = {"/auth/login", "/auth/register", "/auth/forgot-password", "/auth/verify-otp",
                                    "/auth/reset-password"};

class LegacyInterceptor : public HttpInterceptor {
public:
    explicit LegacyInterceptor(ApiService *service)
        : m_service(service)
    {
    }

    QCoro::Task<void> onRequest(HttpRequest &request) override
    {
        // Asked before the token, so that signing in does not wait on a token read it has no use
        // for.
        if (ApiService::isPublicPath(request.path))
            co_return;
        const QString token = co_await m_service->bearerToken();
        // An empty token leaves the header out; the request still goes and the back end decides.
        if (!token.isEmpty())
            request.setHeader("Authorization", "Bearer " + token.toUtf8());
    }

    QCoro::Task<HttpResult> onError(const HttpRequest &request, HttpError error) override
    {
        if (error.status() != 401 || ApiService::isPublicPath(request.path))
            co_return HttpResult(std::move(error));
        TokenSource *session = m_service->session();
        // Without a session nothing can renew the token, so the user is sent to sign in and the
        // 401 still reaches the caller.
        if (!session) {
            m_service->navigateToLogin();
            co_return HttpResult(std::move(error));
        }
        // A replay refused again stops here; without this test a token refused after its renewal
        // could be renewed and replayed without end.
        if (request.isReplay)
            co_return HttpResult(std::move(error));
        // The session's one refresh, shared with every other client; a
        // refused one ends the session, which shows the sign-in page itself.
        const QString sentToken = request.bearerToken();
        const bool renewed = co_await session->renewAfter401(sentToken);
        if (!renewed)
            co_return HttpResult(std::move(error));
        HttpRequest replay = request;
        replay.isReplay = true;
        // The copy still carries the refused token. With the header gone, onRequest() puts in the
        // one the session holds now.
        replay.removeHeader("Authorization");
        HttpResult replayed = co_await m_service->client()->send(replay);
        if (replayed.ok())
            co_return replayed;
        // A failed replay gives back the first 401, not its own error: a replay that ends in a 500
        // is still worded as not authorised.
        co_return HttpResult(std::move(error));
    }

private:
    ApiService *m_service;
};

// Keys of an object in the order the raw body wrote them.
QStringList keysInBodyOrder(const QJsonObject &object, const QByteArray &body)
{
    // QJsonObject lists its keys sorted, so the order they were written in has to be found again
    // in the raw bytes.
    QStringList keys = object.keys();
    auto position = [&](const QString &key) {
        // Writing the key as a one-item array and cutting the brackets gives it quoted and escaped
        // as JSON does: ["nom"] becomes "nom". The colon tells a key from an equal text value;
        // when a space stands before the colon, the first quoted match is used. A key found in
        // neither form gets -1 and sorts first.
        const QByteArray quoted = QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        const qsizetype at = body.indexOf(quoted + ':');
        return at < 0 ? body.indexOf(quoted) : at;
    };
    std::stable_sort(keys.begin(), keys.end(), [&](const QString &a, const QString &b) { return position(a) < position(b); });
    return keys;
}

// Messages may come as any JSON type, and QJsonValue::toString() alone would give an empty text
// for a number, a list or an object.
QString textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // A whole number is written without decimals: 12.0 gives "12", 1.5 gives "1.5".
        return d == qint64(d) ? QString::number(qint64(d)) : QString::number(d);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isNull() || v.isUndefined())
        return QStringLiteral("null");
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

} // namespace

ApiService::ApiService(QObject *parent)
    : ApiService(Options{}, parent)
{
}

ApiService::ApiService(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // Filled in once here, so that the client and the error texts name the same base URL.
    if (m_options.baseUrl.isEmpty())
        m_options.baseUrl = defaultApiBaseUrl();
}

ApiService::~ApiService() = default;

bool ApiService::isPublicPath(const QString &path)
{
    return std::any_of(std::begin(kPublicPaths), std::end(kPublicPaths),
                       [&](const char *p) { return path.contains(QLatin1String(p)); });
}

QCoro::Task<void> ApiService::onInit()
{
    if (m_client)
        co_return;
    m_client = new HttpClient(HttpClientOptions::json(m_options.baseUrl), this);
    m_client->addInterceptor(std::make_unique<LegacyInterceptor>(this));
}

TokenSource *ApiService::session() const
{
    // An injected lookup has the last word: when it returns null, the registry is not asked.
    if (m_options.session)
        return m_options.session();
    return ServiceRegistry::instance().findOrNull<JwtApiService>();
}

QCoro::Task<QString> ApiService::bearerToken()
{
    // The session's own credential store, never the plain preferences.
    TokenSource *session = this->session();
    if (session) {
        QString token = co_await session->getToken();
        co_return token;
    }
    // Made on the first call that finds no session, then reused; this object is its parent and
    // deletes it.
    if (!m_storage)
        m_storage = new SecureStorage(m_options.messenger, this);
    const SecureRead read = co_await m_storage->read(QString::fromLatin1(JwtApiService::kTokenKey),
                                                     std::chrono::milliseconds(4000));
    // A failed read and a missing entry both give an empty token, so the request goes out without
    // the header instead of failing.
    QString token = read.ok ? read.value.value_or(QString()) : QString();
    co_return token;
}

void ApiService::navigateToLogin()
{
    if (m_options.navigateReplacingAll) {
        m_options.navigateReplacingAll(QStringLiteral("/login"));
    } else if (Navigator *navigator = Navigator::current()) {
        navigator->replaceAllRoutes(QStringLiteral("/login"));
    }
}

// Rebuilds arrays and objects down to their leaves; texts, numbers, booleans, null and undefined
// come back as given.
QJsonValue ApiService::normalizeResponseData(const QJsonValue &value)
{
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &item : value.toArray())
            out.append(normalizeResponseData(item));
        return out;
    }
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject in = value.toObject();
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(it.key(), normalizeResponseData(it.value()));
        return out;
    }
    return value;
}

QString ApiService::handleError(const HttpRequest &request, const HttpError &error)
{
    try {
        // Without a response the kind of failure chooses the text; with one, the status does.
        if (!error.response) {
            const QString own = !error.message.isEmpty() ? error.message : error.underlying;
            switch (error.kind) {
            case HttpError::Kind::ConnectionTimeout:
            case HttpError::Kind::ReceiveTimeout:
                return QStringLiteral("Timeout: Vérifiez votre connexion Internet");
            case HttpError::Kind::ConnectionError:
                return QStringLiteral("Erreur de connexion: Vérifiez votre connexion Internet");
            case HttpError::Kind::Unknown: {
                QUrl url(request.path);
                QString uri;
                // A path such as "/auth/login" has no scheme and so is relative: the base URL goes
                // in front. A full URL is shown as it is.
                if (url.isRelative()) {
                    uri = m_options.baseUrl + request.path;
                } else {
                    uri = url.toString();
                }
                if (uri.isEmpty())
                    uri = m_options.baseUrl;
                if (uri.contains(QLatin1String("localhost")) || uri.contains(QLatin1String("127.0.0.1"))) {
                    return QStringLiteral("Erreur de configuration: L'URL utilise \"localhost\" qui ne fonctionne pas sur "
                                          "mobile. Utilisez l'adresse IP de votre machine (ex: "
                                          "http://192.168.x.x:8000/api). URL actuelle: ")
                           + uri;
                }
                return QStringLiteral("Erreur de connexion: Impossible de joindre le serveur. Vérifiez que le serveur "
                                      "est démarré et accessible. URL: ")
                       + uri + QStringLiteral(". Erreur: ") + (own.isEmpty() ? QStringLiteral("Erreur inconnue") : own);
            }
            default:
                if (own.isEmpty())
                    return QStringLiteral("Erreur inconnue: Type: ") + error.kindName();
                return QStringLiteral("Erreur inconnue: ") + own;
            }
        }

        const HttpResponse &response = *error.response;
        QString m = QStringLiteral("Une erreur est survenue");
        // toObject() gives an empty object when the body is something else, and the general text
        // above then stands.
        const QJsonObject body = response.data.toObject();
        if (response.data.isObject()) {
            if (body.contains(QStringLiteral("message")))
                m = textOf(body.value(QStringLiteral("message")));
            else if (body.contains(QStringLiteral("error")))
                m = textOf(body.value(QStringLiteral("error")));
        }
        switch (response.status) {
        case 400: return QStringLiteral("Requête invalide: ") + m;
        case 401:
            // With a session, its shared refresh decided: a refused one
            // already signed out and showed the sign-in page.
            if (!session())
                navigateToLogin();
            return QStringLiteral("Non autorisé: ") + m;
        case 403: return QStringLiteral("Accès refusé: ") + m;
        case 404: return QStringLiteral("Ressource non trouvée: ") + m;
        case 422: {
            QStringList messages;
            const QJsonValue errors = body.value(QStringLiteral("errors"));
            if (response.data.isObject() && errors.isObject()) {
                const QJsonObject fields = errors.toObject();
                // A field may hold a list or a single text, and both end up as one message a line:
                // {"email":["a","b"],"code":"c"} gives a, b and c on three lines.
                for (const QString &key : keysInBodyOrder(fields, response.body)) {
                    const QJsonValue v = fields.value(key);
                    if (v.isArray()) {
                        for (const QJsonValue &item : v.toArray())
                            messages << textOf(item);
                    } else {
                        messages << textOf(v);
                    }
                }
            }
            // No field message at all, as with a missing or empty "errors", falls back on the
            // body's general message.
            if (messages.isEmpty())
                return QStringLiteral("Erreur de validation: ") + m;
            return messages.join(QLatin1Char('\n'));
        }
        case 500: return QStringLiteral("Erreur serveur: ") + m;
        default: return QStringLiteral("Erreur %1: %2").arg(response.status).arg(m);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << "[ApiService] traitement de l'erreur impossible";
        return QStringLiteral("Erreur lors du traitement de la requête: ") + QString::fromUtf8(e.what());
    }
}

QCoro::Task<ApiResponse> ApiService::post(QString path, QJsonObject data)
{
    if (!m_client)
        throw std::logic_error("ApiService used before onInit");
    HttpRequest request = HttpRequest::post(path, data);
    HttpResult result = co_await m_client->send(request);
    if (!result.ok()) {
        // More than wording: on a 401 without a session this call also opens the sign-in page, so
        // it runs before the throw.
        const QString message = handleError(request, result.error());
        throw ApiException(message);
    }
    ApiResponse response;
    response.status = result.response().status;
    response.data = normalizeResponseData(result.response().data);
    co_return response;
}

} // namespace app
