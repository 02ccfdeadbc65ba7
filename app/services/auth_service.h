#pragma once

#include "app/data/models/user.h"

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace app {

class ApiService;
class SecureStorage;

// The first-generation account service: the password-recovery requests
// through the legacy REST client, the older session (its user rebuilt at
// start, cleared at sign-out) and the demonstration sign-in by code. The
// real session belongs to JwtApiService; nothing here touches it.
class AuthService : public QObject {
    Q_OBJECT
public:
    // Preference keys of the older session; the token itself is kept in the
    // secure store under "token", never in the preferences.
    static QString tokenKey() { return QStringLiteral("token"); }
    static QStringList profileKeys();
    // "auth/demo_code": the six digits the demonstration sign-in accepts;
    // empty (the default) turns the demonstration off.
    static QString demoCodeSetting() { return QStringLiteral("auth/demo_code"); }
    static QString demoEmailSetting() { return QStringLiteral("auth/demo_email"); }

    struct Options {
        // Unset: the registry's ApiService, looked up at the first request.
        std::function<ApiService *()> api;
        // Unset: the store on the engine's secure-storage channel.
        SecureStorage *storage = nullptr;
        // Unset: the "auth/demo_code" setting.
        std::optional<QString> demoCode;
        // Unset: the running router.
        std::function<void(const QString &route, const QVariant &arguments)> push;
        std::function<QString()> currentRoute;
    };

    explicit AuthService(QObject *parent = nullptr);
    explicit AuthService(Options options, QObject *parent = nullptr);
    ~AuthService() override;

    // Restores the older session; throws only when the stores cannot be read.
    QCoro::Task<AuthService *> init();
    QCoro::Task<bool> checkLoginStatus();
    const std::optional<User> &currentUser() const { return m_currentUser; }
    // Never throws.
    QCoro::Task<void> logout();

    // Each answers its result map, or throws a RecoveryError whose message
    // is the text for the user.
    QCoro::Task<QVariantMap> forgotPassword(QString email, std::optional<qint64> instanceId = std::nullopt,
                                            std::optional<qint64> utilisateurId = std::nullopt);
    QCoro::Task<QVariantMap> verifyResetOtp(QString email, QString otp, std::optional<qint64> instanceId = std::nullopt,
                                            std::optional<qint64> utilisateurId = std::nullopt);
    QCoro::Task<QVariantMap> resetPassword(QString email, QString password, QString confirmation, QString token,
                                           std::optional<qint64> instanceId = std::nullopt,
                                           std::optional<qint64> utilisateurId = std::nullopt);

    // Opens "/otp" for the number; nothing is sent to the telephone.
    QCoro::Task<bool> loginWithPhone(QString phoneNumber);
    // True only when the demonstration is on and the code is its code.
    QCoro::Task<bool> verifyOtp(QString code);
    bool isDemoEnabled() const { return !demoCode().isEmpty(); }

    static UserRole parseRole(const QString &role);
    // "user_name" split back into prénom and nom.
    static std::pair<QString, QString> splitName(const QString &fullName);
    // Removes, in order and each once where it starts what is left, the
    // prefixes the REST client and the recovery request put in front.
    static QString cleanResetError(const QString &text);

Q_SIGNALS:
    void currentUserChanged();

private:
    QCoro::Task<void> saveUserInfo(User user);
    ApiService *api();
    SecureStorage *storage();
    QString demoCode() const;
    void setCurrentUser(std::optional<User> user);

    Options m_options;
    ApiService *m_api = nullptr;
    SecureStorage *m_storage = nullptr;
    std::optional<User> m_currentUser;
};

} // namespace app
