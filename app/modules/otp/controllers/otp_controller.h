#pragma once

#include "app/shell/kit/controller_base.h"

#include <QCoroTask>
#include <QObject>
#include <QVariant>

#include <functional>
#include <optional>

namespace app {

class AuthService;
class SecondTicker;
class TextController;

// Sign-in with a code for a telephone number. No code is ever sent: the
// code accepted is the deployment's demonstration code, and without it
// every code is refused.
class OtpController : public ControllerBase {
    Q_OBJECT
    Q_PROPERTY(bool isVerifying READ isVerifying NOTIFY isVerifyingChanged)
    Q_PROPERTY(int resendCountdown READ resendCountdown NOTIFY resendCountdownChanged)
public:
    static constexpr int kResendSeconds = 60;

    struct Options {
        // Unset: the route's arguments.
        std::optional<QVariant> arguments;
        // Unset: the registry's AuthService.
        std::function<AuthService *()> auth;
        // Unset: a one-second timer.
        SecondTicker *ticker = nullptr;
        // Unset: the UI port.
        std::function<void(const QString &route)> replaceAll;
        // Unset: the session's home route when a session service runs, else "/home".
        std::function<QString()> homeRoute;
        // Unset: the UI port's notice.
        std::function<void(const QString &title, const QString &message, WriteOutcome::Tone tone)> snackbar;
    };

    explicit OtpController(QObject *parent = nullptr);
    explicit OtpController(Options options, QObject *parent = nullptr);
    ~OtpController() override;

    void onInit();
    void onClose();
    void startTimer();

    TextController *otpController() const { return m_otp; }
    int otpLength() const { return m_otpLength; }
    bool isVerifying() const { return m_isVerifying; }
    int resendCountdown() const { return m_resendCountdown; }
    const std::optional<QString> &phoneNumber() const { return m_phoneNumber; }
    bool isResendTimerRunning() const;
    // Whether this installation accepts a demonstration code at all.
    bool isDemoEnabled() const;

    // Never fail to the caller.
    QCoro::Task<void> validateOtp();
    QCoro::Task<void> resendOtp();

    static QString formatTime(int seconds);

Q_SIGNALS:
    void isVerifyingChanged(bool verifying);
    void resendCountdownChanged(int seconds);
    void phoneNumberChanged();

private:
    void onTick();
    void setVerifying(bool verifying);
    void setCountdown(int seconds);
    void snack(const QString &title, const QString &message, WriteOutcome::Tone tone);
    AuthService *auth() const;
    // The account service; throws when there is none.
    AuthService *requireAuth() const;
    QString homeRoute() const;

    Options m_options;
    bool m_initialised = false;
    TextController *m_otp = nullptr;
    int m_otpLength = 6;
    bool m_isVerifying = false;
    int m_resendCountdown = kResendSeconds;
    SecondTicker *m_ticker = nullptr;
    std::optional<QString> m_phoneNumber;
};

} // namespace app
