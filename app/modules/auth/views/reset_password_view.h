#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace app {

class AppForm;
class AuthBrandPanel;
class AuthController;
class AuthTextField;
class SecondTicker;

// "/reset-password": the code received by e-mail is checked first; only an
// accepted code shows the new password fields. The code is valid 6 minutes
// from the opening of the screen.
class ResetPasswordView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kValiditySeconds = 360;

    // `email`: the address that came with the route; `ticker`: the
    // countdown's beat (none: a one-second timer).
    explicit ResetPasswordView(std::optional<QString> email = std::nullopt, SecondTicker *ticker = nullptr,
                               QWidget *parent = nullptr);

    static QString formatDuration(int seconds);
    QString emailValue() const;
    bool isOtpVerified() const { return m_otpVerified; }
    bool isOtpExpired() const { return m_otpExpired; }
    int remainingSeconds() const { return m_remainingSeconds; }
    QString validityText() const;
    AuthTextField *otpField() const { return m_otp; }
    AuthTextField *newPasswordField() const { return m_new; }
    AuthTextField *confirmField() const { return m_confirm; }
    QPushButton *verifyButton() const { return m_verify; }
    QPushButton *submitButton() const { return m_submit; }

    void verifyCode();
    void submit();
    void resend();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onTick();
    void restartCountdown();
    void refresh();

    AuthController *m_controller;
    std::optional<QString> m_email;
    QVariant m_arguments;
    SecondTicker *m_ticker;
    AuthBrandPanel *m_brand;
    AppForm *m_form;
    AuthTextField *m_emailField = nullptr;
    AuthTextField *m_otp;
    AuthTextField *m_new;
    AuthTextField *m_confirm;
    QLabel *m_validity;
    QPushButton *m_verify;
    QPushButton *m_resend;
    QPushButton *m_submit;
    bool m_otpVerified = false;
    bool m_otpExpired = false;
    int m_remainingSeconds = kValiditySeconds;
};

} // namespace app
