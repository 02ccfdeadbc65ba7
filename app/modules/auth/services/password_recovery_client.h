#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace app {

class ApiService;
class AuthService;

// The three password-recovery requests of the account screens, carried by
// the first-generation account service. Each answers a result map on
// success and throws a RecoveryError whose message is the user text.
class PasswordRecoveryClient {
public:
    // Empty: the registered AuthService (or one on the build's base URL).
    // A base URL given here gets a client of its own on that address.
    explicit PasswordRecoveryClient(QString baseUrl = QString());
    virtual ~PasswordRecoveryClient();

    virtual QCoro::Task<QVariantMap> forgotPassword(QString email, std::optional<qint64> instanceId,
                                                    std::optional<qint64> utilisateurId);
    virtual QCoro::Task<QVariantMap> verifyResetOtp(QString email, QString otp, std::optional<qint64> instanceId,
                                                    std::optional<qint64> utilisateurId);
    virtual QCoro::Task<QVariantMap> resetPassword(QString email, QString password, QString confirmation,
                                                   QString token, std::optional<qint64> instanceId,
                                                   std::optional<qint64> utilisateurId);

    static QString cleanResetError(const QString &text);

private:
    QCoro::Task<AuthService *> service();

    QString m_baseUrl;
    std::unique_ptr<ApiService> m_ownApi;
    std::unique_ptr<AuthService> m_ownService;
};

} // namespace app
