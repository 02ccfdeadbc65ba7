/*
 * Forwards the password-recovery requests to an AuthService that `service` chooses at each call.
 * Without a base URL the registered service is preferred; otherwise one is built on first use and
 * kept for later calls. The requests themselves only await that choice and pass on the result.
 */
#include "app/modules/auth/services/password_recovery_client.h"

#include "app/core/service_registry.h"
#include "app/services/api/api_service.h"
#include "app/services/auth_service.h"

namespace app {

PasswordRecoveryClient::PasswordRecoveryClient(QString baseUrl)
    : m_baseUrl(std::move(baseUrl))
{
}

// Defined here because the header only forward-declares ApiService and AuthService, and the
// unique_ptr members need the complete types to delete them.
PasswordRecoveryClient::~PasswordRecoveryClient() = default;

QCoro::Task<AuthService *> PasswordRecoveryClient::service()
{
    if (m_baseUrl.isEmpty()) {
        // Looked up on every call, so a service registered later is used even after an own one was
        // built.
        if (AuthService *registered = ServiceRegistry::instance().findOrNull<AuthService>())
            co_return registered;
    }
    if (!m_ownService) {
        // The registered ApiService is borrowed only when no base URL was given, since a given
        // address needs a client of its own.
        ApiService *api = m_baseUrl.isEmpty() ? ServiceRegistry::instance().findOrNull<ApiService>() : nullptr;
        if (!api) {
            ApiService::Options options;
            options.baseUrl = m_baseUrl;
            m_ownApi = std::make_unique<ApiService>(options);
            co_await m_ownApi->onInit();
            api = m_ownApi.get();
        }
        AuthService::Options options;
        // The lambda keeps a bare pointer. `m_ownApi` is declared before `m_ownService` and is
        // therefore destroyed after it.
        options.api = [api]() { return api; };
        m_ownService = std::make_unique<AuthService>(options);
    }
    co_return m_ownService.get();
}

QString PasswordRecoveryClient::cleanResetError(const QString &text)
{
    return AuthService::cleanResetError(text);
}

// Arguments are taken by value so that they live in the coroutine frame across both awaits.
QCoro::Task<QVariantMap> PasswordRecoveryClient::forgotPassword(QString email, std::optional<qint64> instanceId,
                                                                std::optional<qint64> utilisateurId)
{
    AuthService *auth = co_await service();
    QVariantMap result = co_await auth->forgotPassword(email, instanceId, utilisateurId);
    co_return result;
}

QCoro::Task<QVariantMap> PasswordRecoveryClient::verifyResetOtp(QString email, QString otp,
                                                                std::optional<qint64> instanceId,
                                                                std::optional<qint64> utilisateurId)
{
    AuthService *auth = co_await service();
    QVariantMap result = co_await auth->verifyResetOtp(email, otp, instanceId, utilisateurId);
    co_return result;
}

QCoro::Task<QVariantMap> PasswordRecoveryClient::resetPassword(QString email, QString password, QString confirmation,
                                                               QString token, std::optional<qint64> instanceId,
                                                               std::optional<qint64> utilisateurId)
{
    AuthService *auth = co_await service();
    QVariantMap result =
        co_await auth->resetPassword(email, password, confirmation, token, instanceId, utilisateurId);
    co_return result;
}

} // namespace app
