#pragma once

#include "app/services/rest/rest_service_base.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace app {

// A payment the payer confirms on the phone (mobile money) or on the
// provider's hosted page: the account that holds the credentials, the
// method, the amount in GNF and the payer.
struct DjomyPaymentRequest {
    qint64 apiExterneId = 0;
    QString paymentMethod;            // direct payments only
    QStringList allowedPaymentMethods; // hosted-page payments only
    double amount = 0;
    QString payerNumber;
    std::optional<QString> description;
    std::optional<QString> merchantPaymentReference;
    QString countryCode = QStringLiteral("GN");
    std::optional<QString> contextType;
    std::optional<qint64> contextId;
    std::optional<QVariantMap> metadata;
};

// The client of the back end's proxy for the payment provider ("/djomy/*").
// Each call names the external account that holds the provider credentials;
// the back end calls the provider. Online only: offline every call answers
// "Connexion requise" without a request. Every call completes with a result
// map (`success`, `message`, `data`, `meta` for the payments page, `errors`
// of a refusal) and never throws: an answer that is not a JSON object, or a
// payments page whose `data` is not a list, is a failure. A 401 refreshes
// the token once and sends the request again. Registered on first need.
class DjomyPaymentApiService : public RestServiceBase {
    Q_OBJECT
public:
    static inline const QString kOffline = QStringLiteral("Connexion requise");
    static inline const QString kConnectionFailure = QStringLiteral("Erreur de connexion à l'API Djomy");
    static inline const QString kMalformedAnswer = QStringLiteral("Réponse inattendue de l'API Djomy");
    static inline const QString kBadTransaction = QStringLiteral("Identifiant de transaction invalide");

    explicit DjomyPaymentApiService(RestContext context = RestContext::fromRegistry(), QObject *parent = nullptr);
    ~DjomyPaymentApiService() override;

    QCoro::Task<DjomyPaymentApiService *> onInit();
    // The registered service, made and registered (permanent) when missing.
    static DjomyPaymentApiService &ensureRegistered();

    // GET "/djomy/config": methods, default base URL, webhook settings.
    QCoro::Task<QVariantMap> getConfig();
    // POST "/djomy/payments/direct".
    QCoro::Task<QVariantMap> createDirectPayment(DjomyPaymentRequest request);
    // POST "/djomy/payments/gateway" with the return and cancel pages.
    QCoro::Task<QVariantMap> createGatewayPayment(DjomyPaymentRequest request);
    // GET "/djomy/payments/{transaction}/verify".
    QCoro::Task<QVariantMap> verifyPayment(qint64 apiExterneId, QString transactionId);
    // POST "/djomy/payments/{transaction}/confirm-otp".
    QCoro::Task<QVariantMap> confirmOtp(qint64 apiExterneId, QString otp, QString transactionId);
    // POST "/djomy/auth/test".
    QCoro::Task<QVariantMap> testAuth(qint64 apiExterneId);
    // GET "/djomy/payments": the first page of 15.
    QCoro::Task<QVariantMap> getPayments(std::optional<qint64> apiExterneId = std::nullopt);

    // The transaction id as one path segment, percent-encoded; none for an
    // empty id or one holding "/", "?", "#" or "..".
    static std::optional<QString> transactionSegment(const QString &transactionId);

private:
    enum class Acceptance { Status200, Any2xx };
    enum class DataShape { Any, List };
    QCoro::Task<QVariantMap> call(HttpRequest request, QString defaultFailure, Acceptance acceptance,
                                  DataShape shape = DataShape::Any);
    QVariantMap failedRequest(const HttpError &error) const;

    bool m_initialized = false;
};

} // namespace app
