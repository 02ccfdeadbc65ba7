#pragma once

#include "app/modules/djomy/controllers/djomy_accounts.h"
#include "app/services/djomy/djomy_payment_api_service.h"
#include "app/shell/kit/controller_base.h"
#include "app/shell/kit/request_generation.h"
#include "app/widgets/text_controller.h"

#include <QCoroTask>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>

namespace app {

class DjomyPaymentApiService;

// The state and actions of the payment provider's administration screen
// ("/djomy-integration"): which external account is the provider's, its
// credentials (typed anew, never read back), the ready-made sandbox account,
// the credential test, the webhook settings the back end reports, a trial
// payment (mobile money confirmed with the payer's code, or the provider's
// hosted page) followed to its status, and the recent payments. Every
// outcome goes to the two page messages. Showing needs the view key;
// writing, testing, trial payments and the credentials need
// "modifier_configuration". Opening the screen rewrites no account: only an
// account URL pointing at a webhook is repaired, after the user agrees.
class DjomyIntegrationController : public ControllerBase {
    Q_OBJECT
public:
    static inline const QString kConfigureKey = QStringLiteral("modifier_configuration");

    struct Options {
        DjomyAccounts accounts;
        // Null: the registered service.
        DjomyPaymentApiService *payments = nullptr;
        // The pause before a new direct payment's first status check.
        std::function<QCoro::Task<void>(std::chrono::milliseconds)> wait;
        // Opens an address in the browser; false when it could not.
        std::function<QCoro::Task<bool>(QUrl)> openUrl;
        // Null: the session's keys.
        std::function<bool(const QString &)> hasPermission;
        // Starts the first load when made (the screen's way).
        bool loadOnStart = true;
    };

    explicit DjomyIntegrationController(Options options, QObject *parent = nullptr);
    ~DjomyIntegrationController() override;

    // State.
    bool isLoading() const { return m_isLoading; }
    bool isTesting() const { return m_isTesting; }
    bool isCreatingPayment() const { return m_isCreatingPayment; }
    bool isConfirmingOtp() const { return m_isConfirmingOtp; }
    bool isRefreshingStatus() const { return m_isRefreshingStatus; }
    bool isSavingCredentials() const { return m_isSavingCredentials; }
    bool showSecret() const { return m_showSecret; }
    int selectedTab() const { return m_selectedTab; }
    QString errorMessage() const { return m_errorMessage; }
    QString successMessage() const { return m_successMessage; }
    const QList<ApiExterne> &djomyApis() const { return m_djomyApis; }
    std::optional<qint64> selectedApiId() const { return m_selectedApiId; }
    const QVariantMap &djomyConfig() const { return m_djomyConfig; }
    const std::optional<QVariantMap> &testResult() const { return m_testResult; }
    const std::optional<QVariantMap> &lastPayment() const { return m_lastPayment; }
    const std::optional<QVariantMap> &lastVerifyResult() const { return m_lastVerifyResult; }
    const QList<QVariantMap> &payments() const { return m_payments; }
    QString selectedMethod() const { return m_selectedMethod; }
    QString payerInput() const { return m_payerInput; }
    // Whether the user may write, test, pay and set the credentials.
    bool canConfigure() const;

    TextController &clientIdField() { return m_clientId; }
    TextController &clientSecretField() { return m_clientSecret; }
    TextController &amountField() { return m_amount; }
    TextController &countryCodeField() { return m_countryCode; }
    TextController &payerNumberField() { return m_payerNumber; }
    TextController &descriptionField() { return m_description; }
    TextController &referenceField() { return m_reference; }
    TextController &otpField() { return m_otp; }
    TextController &transactionIdField() { return m_transactionId; }

    // Derived values.
    QStringList directPaymentMethods() const;
    QStringList gatewayOnlyMethods() const;
    QStringList selectablePaymentMethods() const;
    bool methodIsGatewayOnly(const QString &code) const;
    bool selectedMethodIsGatewayOnly() const { return methodIsGatewayOnly(m_selectedMethod); }
    QString normalizedPhonePreview() const;
    int paymentStep() const;
    bool awaitingOtp() const;
    std::optional<ApiExterne> selectedApi() const;
    // The chosen account holds both credentials, or both were typed.
    bool hasValidCredentials() const;
    // The URL the chosen account calls the provider at (the default one when
    // none is chosen).
    QString selectedBaseUrl() const;
    QString webhookUrl() const;
    bool webhookIsLocal() const;
    QString webhookNgrokUrlTemplate() const;
    QString webhookNgrokCommand() const;

    // Plain rules.
    QString normalizePayerNumber(const QString &text) const;
    // An account URL pointing at a webhook instead of the provider's API.
    static bool isMisconfiguredApiUrl(const QString &url);
    // "1500,50" reads 1500.5; none for what is not a positive number.
    static std::optional<double> parseAmount(const QString &text);

    // Actions. Each catches its own failures and reports them in the
    // page messages.
    QCoro::Task<void> loadInitialData();
    QCoro::Task<void> loadPayments();
    void selectTab(int index);
    void selectPaymentMethod(const QString &code);
    void selectApiExterne(std::optional<qint64> id);
    void toggleShowSecret();
    // Typing a credential clears the error shown.
    void clearError();
    QCoro::Task<void> saveCredentials();
    QCoro::Task<void> createDjomyPreset();
    QCoro::Task<void> testConnection();
    QCoro::Task<void> createPayment();
    QCoro::Task<void> createGatewayPayment();
    QCoro::Task<void> confirmOtp();
    QCoro::Task<void> refreshPaymentStatus();
    void mergeVerifyIntoLastPayment(const QVariantMap &verification);
    void resetPaymentFlow();
    void loadPaymentFromHistory(const QVariantMap &entry);

    // The screen's way to run an action without waiting for it.
    void run(QCoro::Task<void> &&action);

Q_SIGNALS:
    // Any value the screen shows changed.
    void stateChanged();
    // The account list or the chosen account changed.
    void accountsChanged();
    // The methods offered changed (a new configuration).
    void methodsChanged();
    void paymentsChanged();

private:
    DjomyPaymentApiService &service() const;
    void setFlag(bool &flag, bool value);
    void setError(const QString &message);
    void setSuccess(const QString &message);
    void setMessages(const QString &error, const QString &success);
    bool requireConfigure();
    // The trial payment the form describes, or none (the reason shown).
    std::optional<DjomyPaymentRequest> trialPaymentRequest(bool cardAllowed);
    // Keeps a started payment and tells it; false (shown) when refused.
    bool takeStartedPayment(const QVariantMap &answer, const char *startedKey);
    std::optional<qint64> chosenAccount();
    QCoro::Task<void> loadAccounts(quint64 generation);
    QCoro::Task<void> repairWebhookUrls(quint64 generation);
    QCoro::Task<void> openPaymentUrl(QString address);
    QStringList methodsFromConfig(const QString &key, const QStringList &fallback) const;
    void ensureValidSelectedMethod();
    void selectBestApi(const QList<ApiExterne> &records);
    void setAccounts(const QList<ApiExterne> &accounts);
    QString repairedUrl() const;

    Options m_options;
    RequestGeneration m_loads;
    RequestGeneration m_paymentLoads;
    QSet<qint64> m_repairDeclined;

    bool m_isLoading = false;
    bool m_isTesting = false;
    bool m_isCreatingPayment = false;
    bool m_isConfirmingOtp = false;
    bool m_isRefreshingStatus = false;
    bool m_isSavingCredentials = false;
    bool m_showSecret = false;
    int m_selectedTab = 1;
    QString m_errorMessage;
    QString m_successMessage;
    QList<ApiExterne> m_djomyApis;
    std::optional<qint64> m_selectedApiId;
    QVariantMap m_djomyConfig;
    std::optional<QVariantMap> m_testResult;
    std::optional<QVariantMap> m_lastPayment;
    std::optional<QVariantMap> m_lastVerifyResult;
    QList<QVariantMap> m_payments;
    QString m_selectedMethod = QStringLiteral("OM");
    QString m_payerInput;

    TextController m_clientId;
    TextController m_clientSecret;
    TextController m_amount;
    TextController m_countryCode;
    TextController m_payerNumber;
    TextController m_description;
    TextController m_reference;
    TextController m_otp;
    TextController m_transactionId;
};

} // namespace app
