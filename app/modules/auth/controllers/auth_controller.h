#pragma once

#include "app/shell/kit/controller_base.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class DemandeEcoleApiService;
class JwtApiService;
class PasswordRecoveryClient;
class TextController;

// The one controller behind the account screens: sign-in (with the choice of
// establishment, the second factor and the forced password change), password
// change, recovery request and reset with a code. Its texts and flags
// survive moves between those screens.
class AuthController : public ControllerBase {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool obscurePassword READ obscurePassword NOTIFY obscurePasswordChanged)
    Q_PROPERTY(bool obscureConfirmPassword READ obscureConfirmPassword NOTIFY obscureConfirmPasswordChanged)
    Q_PROPERTY(bool isPhoneLogin READ isPhoneLogin NOTIFY isPhoneLoginChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY emailErrorChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY passwordErrorChanged)
public:
    // What the controller reaches outside itself; each unset entry goes
    // through the UI port (`ui()`) or the registry.
    struct Hooks {
        std::function<QCoro::Task<std::optional<QVariantMap>>(QList<QVariantMap>)> chooseInstance;
        std::function<void(const QString &route, const QVariant &arguments)> push;
        std::function<void(const QString &route, const QVariant &arguments)> replaceAll;
        std::function<void(const QString &route, const QVariant &arguments)> replaceTop;
        std::function<void(const QString &message, const QString &title, WriteOutcome::Tone tone, int ms)> snackbar;
        std::function<QCoro::Task<void>(int ms)> wait;
        std::function<JwtApiService *()> session;
        std::function<PasswordRecoveryClient *()> recovery;
        std::function<DemandeEcoleApiService *()> schoolRequests;
        // The temporary password the server gives new and reset accounts;
        // unset: the "auth/temporary_password" setting (empty: no check).
        std::optional<QString> temporaryPassword;
    };

    // The dialog (`UiPort::openDialog`) that chooses one establishment of
    // several: a list of entry maps in, the chosen map out.
    static constexpr const char *kInstanceSelectionDialog = "auth/instance_selection";

    explicit AuthController(QObject *parent = nullptr);
    explicit AuthController(Hooks hooks, QObject *parent = nullptr);
    ~AuthController() override;

    void onInit();
    void onClose();

    // ---- state ------------------------------------------------------------
    bool isLoading() const { return m_isLoading; }
    bool obscurePassword() const { return m_obscurePassword; }
    bool obscureConfirmPassword() const { return m_obscureConfirmPassword; }
    bool isPhoneLogin() const { return m_isPhoneLogin; }
    QString fullPhoneNumber() const { return m_fullPhoneNumber; }
    void setFullPhoneNumber(const QString &number) { m_fullPhoneNumber = number; }
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }
    void setEmailError(const QString &text);
    void setPasswordError(const QString &text);
    std::optional<qint64> resetInstanceId() const { return m_resetInstanceId; }
    std::optional<qint64> resetUtilisateurId() const { return m_resetUtilisateurId; }
    void setResetInstanceId(std::optional<qint64> id) { m_resetInstanceId = id; }
    void setResetUtilisateurId(std::optional<qint64> id) { m_resetUtilisateurId = id; }
    QString temporaryPassword() const;

    TextController *emailController() const { return m_email; }
    TextController *phoneController() const { return m_phone; }
    TextController *passwordController() const { return m_password; }
    TextController *nameController() const { return m_name; }
    TextController *schoolNameController() const { return m_schoolName; }
    TextController *addressController() const { return m_address; }
    TextController *studentsController() const { return m_students; }
    TextController *roleDemandeurController() const { return m_roleDemandeur; }
    TextController *messageController() const { return m_message; }

    // ---- sign-in ----------------------------------------------------------
    // Signs in with the typed values (the view has checked its form). Does
    // nothing while another operation of this controller runs.
    QCoro::Task<void> submitLogin();
    void toggleLoginMethod();
    void togglePasswordVisibility();
    void toggleConfirmPasswordVisibility();
    static std::optional<QString> validateEmail(const std::optional<QString> &value);
    static std::optional<QString> validatePassword(const std::optional<QString> &value);
    // The phone number tested is `fullPhoneNumber` when set, else `composed`.
    std::optional<QString> validateRequiredPhone(const QString &composed) const;
    static bool isEmailAddress(const QString &value);
    void clearErrors();
    void clearLoginCredentials();
    void resetControllers();
    void goToRegister();
    void goToLogin();

    // ---- school request ---------------------------------------------------
    // Sends the request with the typed values (the view has checked its
    // form); does nothing while another operation of this controller runs.
    QCoro::Task<void> submitSchoolRequest();
    static std::optional<QString> validateSchoolName(const std::optional<QString> &value);
    static std::optional<QString> validateContactName(const std::optional<QString> &value);

    // ---- password change --------------------------------------------------
    QCoro::Task<bool> changePassword(QString current, QString newPassword, QString confirmation);
    // The rule of a new password (change and reset): at least 8 characters,
    // and not the temporary password. None when acceptable, else the message.
    std::optional<QString> newPasswordRuleMessage(const QString &password) const;

    // ---- recovery ---------------------------------------------------------
    QCoro::Task<void> requestPasswordReset(QString email, std::optional<qint64> instanceId = std::nullopt,
                                           std::optional<qint64> utilisateurId = std::nullopt);
    QCoro::Task<bool> verifyResetOtp(QString email, QString code);
    QCoro::Task<void> resetPasswordWithToken(QString email, QString password, QString confirmation, QString token);
    // The message shown under the e-mail field for a failed recovery request.
    static QString recoveryErrorMessage(const QString &cleaned);
    // An integer stays; any other value is read as the decimal text of one.
    static std::optional<qint64> readInteger(const QVariant &value);
    // Only a boolean true counts.
    static bool isExactlyTrue(const QVariant &value);

Q_SIGNALS:
    void isLoadingChanged(bool loading);
    void obscurePasswordChanged(bool obscure);
    void obscureConfirmPasswordChanged(bool obscure);
    void isPhoneLoginChanged(bool phone);
    void emailErrorChanged(const QString &text);
    void passwordErrorChanged(const QString &text);

private:
    QCoro::Task<QVariantMap> attemptLogin(std::optional<qint64> instanceId, std::optional<qint64> utilisateurId);
    void handleLoginResult(const QVariantMap &answer);
    QCoro::Task<void> runLogin();
    void setLoading(bool loading);
    void setObscurePassword(bool obscure);
    void rememberPasswordResetContext(const QVariant &instanceId, const QVariant &utilisateurId);
    void createControllers();
    void disposeControllers();

    JwtApiService *session() const;
    PasswordRecoveryClient *recovery() const;
    DemandeEcoleApiService *schoolRequests() const;
    QCoro::Task<std::optional<QVariantMap>> chooseInstance(const QList<QVariantMap> &candidates);
    void push(const QString &route, const QVariant &arguments = {});
    void replaceAll(const QString &route, const QVariant &arguments = {});
    void replaceTop(const QString &route, const QVariant &arguments = {});
    void snackbar(const QString &message, const QString &title, WriteOutcome::Tone tone, int ms);
    QCoro::Task<void> wait(int ms);

    Hooks m_hooks;
    std::unique_ptr<PasswordRecoveryClient> m_ownRecovery;
    bool m_initialised = false;
    bool m_isLoading = false;
    bool m_obscurePassword = true;
    bool m_obscureConfirmPassword = true;
    bool m_isPhoneLogin = false;
    QString m_fullPhoneNumber;
    QString m_emailError;
    QString m_passwordError;
    std::optional<qint64> m_resetInstanceId;
    std::optional<qint64> m_resetUtilisateurId;

    TextController *m_email = nullptr;
    TextController *m_phone = nullptr;
    TextController *m_password = nullptr;
    TextController *m_name = nullptr;
    TextController *m_schoolName = nullptr;
    TextController *m_address = nullptr;
    TextController *m_students = nullptr;
    TextController *m_roleDemandeur = nullptr;
    TextController *m_message = nullptr;
};

} // namespace app
