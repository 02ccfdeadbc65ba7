#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QVariantMap>

#include <optional>

class QNetworkAccessManager;

namespace app {


// The three password-recovery requests ("/auth/forgot-password",
// "/auth/verify-otp", "/auth/reset-password"), public paths without a
// bearer. Each answers a result map on success and throws a RecoveryError
// whose message is the user text on failure.
class PasswordRecoveryClient {
public:
    // Empty: the build's base URL.
    explicit PasswordRecoveryClient(QString baseUrl = QString());
    virtual ~PasswordRecoveryClient();

    struct Response {
        int status = 0;
        QJsonObject data;
    };
    // POST with JSON; a status outside 200-299 or a transport failure throws
    // a RecoveryError with the message of that failure.
    virtual QCoro::Task<Response> post(QString path, QJsonObject body);

    virtual QCoro::Task<QVariantMap> forgotPassword(QString email, std::optional<qint64> instanceId,
                                                    std::optional<qint64> utilisateurId);
    virtual QCoro::Task<QVariantMap> verifyResetOtp(QString email, QString otp, std::optional<qint64> instanceId,
                                                    std::optional<qint64> utilisateurId);
    virtual QCoro::Task<QVariantMap> resetPassword(QString email, QString password, QString confirmation,
                                                   QString token, std::optional<qint64> instanceId,
                                                   std::optional<qint64> utilisateurId);

    // Removes, in order and each once where it starts what is left, the
    // prefixes the REST client and the recovery request put in front.
    static QString cleanResetError(const QString &text);

private:
    QString m_baseUrl;
    QNetworkAccessManager *m_network = nullptr;
};

} // namespace app
