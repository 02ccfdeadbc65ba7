/*
 * Turns each payment operation into one HTTP request and one result map. The public methods build
 * the path and body, then hand them to `call` with a default refusal text and the status and data
 * shape they accept. `call` checks the connection, sends, and reads the `success`/`message`/`data`
 * envelope; errors from the HTTP layer go through `failedRequest`. Nothing about a payment is kept
 * between calls, so the caller must carry the transaction id from creation to confirmation and
 * verification.
 */
#include "app/services/djomy/djomy_payment_api_service.h"

#include "app/core/service_registry.h"
#include "app/services/http/http_client.h"
#include "app/services/http/ordered_json_object.h"
#include "app/utils/djomy_provider_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <exception>

namespace app {

namespace {

RestPolicy djomyPolicy()
{
    RestPolicy policy;
    policy.connectTimeout = std::chrono::seconds(30);
    policy.receiveTimeout = std::chrono::seconds(30);
    // A status outside 2xx is to come back as an error, which is why `call` leaves the reading of
    // such bodies to `failedRequest`.
    policy.accept = AcceptPolicy::Only2xx;
    policy.onlineGate = RestPolicy::OnlineGate::RemoteApiUsable;
    policy.refreshOn401 = true;
    return policy;
}

QVariantMap djomyOfflineResult()
{
    return {{QStringLiteral("success"), false}, {QStringLiteral("message"), DjomyPaymentApiService::kOffline}};
}

// The common failure shape. `errors` is not part of it; `failedRequest` adds that key when the
// back end gave one.
QVariantMap djomyFailure(const QString &message)
{
    return {{QStringLiteral("success"), false}, {QStringLiteral("message"), message}};
}

// The optional parts shared by the two payment bodies, each only when given.
void appendDjomyContext(OrderedJsonObject &body, const DjomyPaymentRequest &request)
{
    if (request.contextType)
        body.insert(QStringLiteral("context_type"), *request.contextType);
    // Ids travel as JSON numbers held in a double, here and in the bodies below, which is exact
    // for whole numbers up to 2^53 (9007199254740992).
    if (request.contextId)
        body.insert(QStringLiteral("context_id"), double(*request.contextId));
    if (request.metadata)
        body.insert(QStringLiteral("metadata"), QJsonValue::fromVariant(*request.metadata));
}

// The body is serialised here, so every insert must come before this call; a later one would not
// reach the request.
HttpRequest djomyPost(const QString &path, const OrderedJsonObject &body)
{
    HttpRequest request;
    request.method = "POST";
    request.path = path;
    request.withJsonBytes(body.toJson());
    return request;
}

} // namespace

DjomyPaymentApiService::DjomyPaymentApiService(RestContext context, QObject *parent)
    : RestServiceBase(QStringLiteral("DjomyPaymentApiService"), djomyPolicy(), std::move(context), parent)
{
}

DjomyPaymentApiService::~DjomyPaymentApiService() = default;

// The flag is set before `client()` is called, so later calls skip it. The returned client is not
// used here: the call is made for its effect alone.
QCoro::Task<DjomyPaymentApiService *> DjomyPaymentApiService::onInit()
{
    if (!m_initialized) {
        m_initialized = true;
        client();
    }
    co_return this;
}

DjomyPaymentApiService &DjomyPaymentApiService::ensureRegistered()
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    if (DjomyPaymentApiService *found = registry.findOrNull<DjomyPaymentApiService>())
        return *found;
    return *registry.put<DjomyPaymentApiService>(std::make_unique<DjomyPaymentApiService>());
}

// The checks run on the raw id because encoding would hide what they look for: "/" would become
// "%2F". Dots are not encoded, so ".." would survive and could be read as a parent directory. "T
// 1" gives "T%201", "a/b" gives none. The encoded bytes are plain ASCII, so Latin-1 loses nothing.
std::optional<QString> DjomyPaymentApiService::transactionSegment(const QString &transactionId)
{
    if (transactionId.isEmpty() || transactionId.contains(QLatin1Char('/')) || transactionId.contains(QLatin1Char('?'))
        || transactionId.contains(QLatin1Char('#')) || transactionId.contains(QLatin1String("..")))
        return std::nullopt;
    return QString::fromLatin1(QUrl::toPercentEncoding(transactionId));
}

// Prefers the back end's own words. `errors` is copied only alongside a `message`; a body without
// a message ends in the general connection failure.
QVariantMap DjomyPaymentApiService::failedRequest(const HttpError &error) const
{
    if (error.response && error.response->data.isObject()) {
        const QJsonObject body = error.response->data.toObject();
        const QJsonValue message = body.value(QStringLiteral("message"));
        if (!message.isUndefined() && !message.isNull()) {
            QVariantMap out = djomyFailure(message.toVariant().toString());
            const QJsonValue errors = body.value(QStringLiteral("errors"));
            if (!errors.isUndefined() && !errors.isNull())
                out.insert(QStringLiteral("errors"), errors.toVariant());
            return out;
        }
    }
    // This text also covers a lost or late answer, so after a payment POST it does not prove that
    // the back end did nothing.
    return djomyFailure(kConnectionFailure);
}

// The single path to the network for all operations. Tests run from the outside in: connection,
// HTTP error, JSON object, status and `success`, then the shape of `data`. Each one that fails
// ends the call with its own failure map, so the code below it may rely on what was tested.
QCoro::Task<QVariantMap> DjomyPaymentApiService::call(HttpRequest request, QString defaultFailure,
                                                      Acceptance acceptance, DataShape shape)
{
    if (!isOnline())
        co_return djomyOfflineResult();
    try {
        const HttpResult result = co_await send(std::move(request));
        if (!result.ok())
            co_return failedRequest(result.error());
        const HttpResponse &response = result.response();
        if (!response.data.isObject())
            co_return djomyFailure(kMalformedAnswer);
        const QJsonObject body = response.data.toObject();
        const QJsonValue message = body.value(QStringLiteral("message"));
        // The policy lets through more than `Status200` takes: a 201 is accepted for `Any2xx` but
        // counts as a refusal for `getConfig`.
        const bool statusAccepted = acceptance == Acceptance::Status200 ? response.status == 200
                                                                          : response.isSuccessStatus();
        // `success` must be the JSON boolean true; 1, "true" or a missing key is a refusal even
        // with a 200. The back end's message, when present, replaces the caller's default.
        if (!statusAccepted || body.value(QStringLiteral("success")) != QJsonValue(true)) {
            QString refusal = defaultFailure;
            if (!message.isUndefined() && !message.isNull())
                refusal = message.toVariant().toString();
            co_return djomyFailure(refusal);
        }
        const QJsonValue data = body.value(QStringLiteral("data"));
        if (shape == DataShape::List && !data.isArray())
            co_return djomyFailure(kMalformedAnswer);
        QVariantMap out{{QStringLiteral("success"), true}};
        if (!message.isUndefined() && !message.isNull())
            out.insert(QStringLiteral("message"), message.toVariant().toString());
        // A missing `data` still succeeds for `DataShape::Any`, and the key is then absent from
        // the map. A JSON null is kept as a key with a null value.
        if (!data.isUndefined())
            out.insert(QStringLiteral("data"), data.toVariant());
        if (body.contains(QStringLiteral("meta")))
            out.insert(QStringLiteral("meta"), body.value(QStringLiteral("meta")).toVariant());
        co_return out;
    } catch (const std::exception &) {
        co_return djomyFailure(kConnectionFailure);
    } catch (...) {
        // Takes exceptions not derived from std::exception, so that none leaves the coroutine and
        // callers need only read the map.
        co_return djomyFailure(kConnectionFailure);
    }
}

QCoro::Task<QVariantMap> DjomyPaymentApiService::getConfig()
{
    QVariantMap out = co_await call(HttpRequest::get(QStringLiteral("/djomy/config")),
                                    QStringLiteral("Erreur de configuration Djomy"), Acceptance::Status200);
    co_return out;
}

// Values are sent as given, without a check here: a request left at its defaults goes out with
// account 0 and amount 0. `allowedPaymentMethods` is ignored.
QCoro::Task<QVariantMap> DjomyPaymentApiService::createDirectPayment(DjomyPaymentRequest request)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("api_externe_id"), double(request.apiExterneId));
    body.insert(QStringLiteral("payment_method"), request.paymentMethod);
    body.insert(QStringLiteral("amount"), request.amount);
    body.insert(QStringLiteral("payer_number"), request.payerNumber);
    body.insert(QStringLiteral("country_code"), request.countryCode);
    if (request.description)
        body.insert(QStringLiteral("description"), *request.description);
    if (request.merchantPaymentReference)
        body.insert(QStringLiteral("merchant_payment_reference"), *request.merchantPaymentReference);
    appendDjomyContext(body, request);
    HttpRequest http = djomyPost(QStringLiteral("/djomy/payments/direct"), body);
    QVariantMap out = co_await call(std::move(http), QStringLiteral("Échec du paiement direct"), Acceptance::Any2xx);
    co_return out;
}

// Unlike the direct payment, `paymentMethod` is not sent; the choice can only be narrowed through
// `allowedPaymentMethods`.
QCoro::Task<QVariantMap> DjomyPaymentApiService::createGatewayPayment(DjomyPaymentRequest request)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("api_externe_id"), double(request.apiExterneId));
    body.insert(QStringLiteral("amount"), request.amount);
    body.insert(QStringLiteral("payer_number"), request.payerNumber);
    body.insert(QStringLiteral("country_code"), request.countryCode);
    if (request.description)
        body.insert(QStringLiteral("description"), *request.description);
    if (request.merchantPaymentReference)
        body.insert(QStringLiteral("merchant_payment_reference"), *request.merchantPaymentReference);
    body.insert(QStringLiteral("return_url"), DjomyProviderSettings::returnUrl());
    body.insert(QStringLiteral("cancel_url"), DjomyProviderSettings::cancelUrl());
    // An empty list leaves the key out instead of sending [], so no restriction is stated.
    if (!request.allowedPaymentMethods.isEmpty())
        body.insert(QStringLiteral("allowed_payment_methods"), QJsonArray::fromStringList(request.allowedPaymentMethods));
    appendDjomyContext(body, request);
    HttpRequest http = djomyPost(QStringLiteral("/djomy/payments/gateway"), body);
    QVariantMap out =
        co_await call(std::move(http), QStringLiteral("Échec de l'initiation du paiement"), Acceptance::Any2xx);
    co_return out;
}

// The id is checked before `call`, so a bad one gives `kBadTransaction` even offline. With account
// 7 and transaction "T 1" the path is "/djomy/payments/T%201/verify" and the query
// api_externe_id=7.
QCoro::Task<QVariantMap> DjomyPaymentApiService::verifyPayment(qint64 apiExterneId, QString transactionId)
{
    const std::optional<QString> segment = transactionSegment(transactionId);
    if (!segment)
        co_return djomyFailure(kBadTransaction);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("api_externe_id"), QString::number(apiExterneId));
    HttpRequest http = HttpRequest::get(QStringLiteral("/djomy/payments/") + *segment + QStringLiteral("/verify"), query);
    QVariantMap out = co_await call(std::move(http), QStringLiteral("Échec de la vérification"), Acceptance::Any2xx);
    co_return out;
}

QCoro::Task<QVariantMap> DjomyPaymentApiService::confirmOtp(qint64 apiExterneId, QString otp, QString transactionId)
{
    const std::optional<QString> segment = transactionSegment(transactionId);
    if (!segment)
        co_return djomyFailure(kBadTransaction);
    OrderedJsonObject body;
    body.insert(QStringLiteral("api_externe_id"), double(apiExterneId));
    // The code stays a string so that leading zeros survive: "0042" as a number would become 42.
    body.insert(QStringLiteral("otp"), otp);
    HttpRequest http = djomyPost(QStringLiteral("/djomy/payments/") + *segment + QStringLiteral("/confirm-otp"), body);
    QVariantMap out =
        co_await call(std::move(http), QStringLiteral("Échec de la confirmation OTP"), Acceptance::Any2xx);
    co_return out;
}

QCoro::Task<QVariantMap> DjomyPaymentApiService::testAuth(qint64 apiExterneId)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("api_externe_id"), double(apiExterneId));
    HttpRequest http = djomyPost(QStringLiteral("/djomy/auth/test"), body);
    QVariantMap out = co_await call(std::move(http), QStringLiteral("Échec du test Djomy"), Acceptance::Any2xx);
    co_return out;
}

// Without an account the filter is left out of the query. The page is fixed, so later payments are
// not fetched here; `meta` is passed on when given.
QCoro::Task<QVariantMap> DjomyPaymentApiService::getPayments(std::optional<qint64> apiExterneId)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("page"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("per_page"), QStringLiteral("15"));
    if (apiExterneId)
        query.addQueryItem(QStringLiteral("api_externe_id"), QString::number(*apiExterneId));
    HttpRequest http = HttpRequest::get(QStringLiteral("/djomy/payments"), query);
    // `DataShape::List` lets callers iterate over `data` after a success: an empty array passes,
    // while null, an object or a missing key is a malformed answer.
    QVariantMap out = co_await call(std::move(http), QStringLiteral("Erreur lors du chargement"), Acceptance::Any2xx,
                                    DataShape::List);
    co_return out;
}

} // namespace app
