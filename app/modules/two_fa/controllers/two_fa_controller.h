#pragma once

#include "app/shell/kit/controller_base.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace app {

class DeviceAuthenticator;
class JwtApiService;
class SecondTicker;
class TextController;

// The second factor of a sign-in: the method in use, six one-digit boxes,
// verification by code or by the device's biometrics, and a new code after
// a 60-second wait.
class TwoFaController : public ControllerBase {
    Q_OBJECT
    Q_PROPERTY(QString selectedMethod READ selectedMethod NOTIFY selectedMethodChanged)
    Q_PROPERTY(bool isVerifying READ isVerifying NOTIFY isVerifyingChanged)
    Q_PROPERTY(bool isResending READ isResending NOTIFY isResendingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(int resendCountdown READ resendCountdown NOTIFY resendCountdownChanged)
public:
    static constexpr int kBoxes = 6;
    static constexpr int kResendSeconds = 60;

    struct Options {
        // Unset: the route's arguments.
        std::optional<QVariant> arguments;
        std::function<JwtApiService *()> session;
        // Unset: a one-second timer.
        SecondTicker *ticker = nullptr;
        // Unset: the local-auth channel.
        DeviceAuthenticator *device = nullptr;
        // Unset: the UI port.
        std::function<void(const QString &route, const QVariant &arguments)> replaceAll;
        // The code the server expects with a biometric method; unset: the
        // "auth/biometric_2fa_code" setting.
        std::optional<QString> biometricCode;
        // Focus moves of the boxes; the screen follows them.
        std::function<void(int box)> focusBox;
    };

    explicit TwoFaController(QObject *parent = nullptr);
    explicit TwoFaController(Options options, QObject *parent = nullptr);
    ~TwoFaController() override;

    void onInit();
    void onClose();

    qint64 userId() const { return m_userId; }
    QStringList methods() const { return m_methods; }
    QString challenge() const { return m_challenge; }
    QString selectedMethod() const { return m_selectedMethod; }
    bool isVerifying() const { return m_isVerifying; }
    bool isResending() const { return m_isResending; }
    QString errorMessage() const { return m_errorMessage; }
    int resendCountdown() const { return m_resendCountdown; }
    bool isBiometric() const;
    QString currentOtp() const;
    TextController *otpField(int index) const { return m_otpFields.value(index); }
    // The box that should hold the focus; -1: none.
    int focusedBox() const { return m_focusedBox; }
    bool isResendTimerRunning() const;

    QCoro::Task<void> verifyOtp();
    QCoro::Task<void> verifyBiometric();
    QCoro::Task<void> resendOtp();
    void selectMethod(const QString &method);
    // The change handler of box `index`: the text it now holds.
    void onBoxChanged(int index, const QString &text);
    void fillOtpFromInput(const QString &text, int index);
    void clearOtp();
    void goBackToLogin();

Q_SIGNALS:
    void selectedMethodChanged(const QString &method);
    void isVerifyingChanged(bool verifying);
    void isResendingChanged(bool resending);
    void errorMessageChanged(const QString &message);
    void resendCountdownChanged(int seconds);
    void focusRequested(int box);

private:
    void startResendCountdown();
    void onTick();
    void setErrorMessage(const QString &message);
    void setVerifying(bool verifying);
    void setBox(int index, const QString &text);
    void focus(int box);
    void navigateAfterSuccess(const QVariantMap &answer);
    // False while a verification runs, and without a challenge (said).
    bool canStartVerification();
    // Routes on an accepted answer; else shows its message, or fallback.
    bool routeIfAccepted(const QVariantMap &answer, const QString &fallback);
    JwtApiService *session() const;
    // The session service; throws when there is none.
    JwtApiService *requireSession() const;

    Options m_options;
    bool m_initialised = false;
    qint64 m_userId = 0;
    QStringList m_methods;
    QString m_challenge;
    QString m_selectedMethod;
    QList<TextController *> m_otpFields;
    bool m_isVerifying = false;
    bool m_isResending = false;
    QString m_errorMessage;
    int m_resendCountdown = 0;
    int m_focusedBox = 0;
    bool m_filling = false;
    SecondTicker *m_ticker = nullptr;
    DeviceAuthenticator *m_device = nullptr;
};

} // namespace app
