/*
 * Leads a user through a password reset in two stages: a six-digit code is checked first, then the
 * new password is entered and sent. Both stages hang on the remaining seconds, the expired flag
 * and the verified flag, from which refresh() derives, together with the controller's loading
 * flag, what is shown and enabled. The ticker drives onTick(), which lets the code expire;
 * verifyCode() sets the verified flag, submit() requires it, and resend() starts the countdown
 * anew. Error texts are set on the controller and come back to the fields by signal.
 */
#include "app/modules/auth/views/reset_password_view.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/modules/auth/controllers/auth_controller.h"
#include "app/modules/auth/controllers/second_ticker.h"
#include "app/modules/auth/views/widgets/auth_brand_panel.h"
#include "app/modules/auth/views/widgets/auth_page_parts.h"
#include "app/modules/auth/views/widgets/auth_text_field.h"
#include "app/widgets/app_form.h"
#include "app/widgets/app_icons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace app {

namespace {

// Shared by the verify and submit buttons. Both are disabled by refresh() at times, so the sheet
// carries a muted colour for that state.
QString resetPrimaryButtonSheet()
{
    return StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:{primary};color:{onPrimary};border:none;border-radius:12px;"
                       "padding:12px;font-weight:600;}QPushButton:disabled{background:{primaryMuted};}"));
}

} // namespace

// Minutes and seconds are padded to two digits: 125 gives 125 / 60 = 2 and 125 % 60 = 5, so
// "02:05". Hours are not split off, so 3600 reads "60:00".
QString ResetPasswordView::formatDuration(int seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// A ticker passed in is used as it is and gets no new parent here; without one the view creates
// its own as a child. The ticker starts near the end, once the label and buttons that refresh()
// touches exist.
ResetPasswordView::ResetPasswordView(std::optional<QString> email, SecondTicker *ticker, QWidget *parent)
    : QWidget(parent)
    , m_controller(ServiceRegistry::instance().find<AuthController>())
    , m_email(std::move(email))
    , m_ticker(ticker ? ticker : new SecondTicker(this))
{
    // The arguments are copied before anything calls emailValue(), which reads them to choose
    // between the address row and the address field. Without a current router they stay unset and
    // the route adds nothing.
    if (const Router *router = Router::current())
        m_arguments = router->arguments();
    AuthPageParts::stylePage(this, QStringLiteral("reset_password_view"));
    m_brand = new AuthBrandPanel(QStringLiteral("TAVELO"),
                                 QStringLiteral("Réinitialisation sécurisée de votre mot de passe"), {}, this);
    m_form = AuthPageParts::brandAndForm(this, m_brand).form;
    auto *column = new QVBoxLayout(m_form);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    auto *title = new QLabel(QStringLiteral("Réinitialiser le mot de passe"), m_form);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{primary};font-size:22px;font-weight:bold;")));
    column->addWidget(title);
    auto *line = new QLabel(QStringLiteral("Entrez le code OTP reçu par email et votre nouveau mot de passe."), m_form);
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
    line->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};")));
    column->addWidget(line);

    auto *card = AuthPageParts::card(QStringLiteral("reset_password_card"), m_form);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(20, 20, 20, 20);
    cardLayout->setSpacing(10);
    // The choice is made once. With a known address it is shown as fixed text and m_emailField is
    // not created, which is why later code tests that pointer before reading it. Otherwise the
    // field is added with its own rule and error connection.
    const QString address = emailValue();
    if (!address.isEmpty()) {
        auto *row = new QLabel(address, card);
        row->setObjectName(QStringLiteral("reset_email_row"));
        row->setStyleSheet(StyleSheetBuilder::themed(
            QStringLiteral("background:{primaryContainer};color:{textPrimary};border-radius:10px;padding:10px;")));
        cardLayout->addWidget(row);
    } else {
        m_emailField
            = new AuthTextField(QStringLiteral("reset_email_field"), QStringLiteral("Email"),
                                QStringLiteral("Entrez votre adresse email"), QStringLiteral("mail"), nullptr, card);
        cardLayout->addWidget(m_emailField);
        m_form->addField(
            m_emailField,
            [this]() { return AuthController::validateEmail(m_emailField->text()).value_or(QString()); },
            m_emailField->errorLabel());
        // Typing withdraws the controller's old message, and the test skips the call when there is
        // none to withdraw.
        connect(m_emailField, &AuthTextField::edited, this, [this]() {
            if (!m_controller->emailError().isEmpty())
                m_controller->setEmailError(QString());
        });
        connect(m_controller, &AuthController::emailErrorChanged, m_emailField, &AuthTextField::setExternalError);
    }
    m_otp = new AuthTextField(QStringLiteral("reset_otp_field"), QStringLiteral("Code OTP"),
                              QStringLiteral("Entrez le code reçu par email"), QStringLiteral("pin"), nullptr, card);
    // The limit stops a seventh character, but shorter input and letters still get through, so
    // verifyCode() checks the format itself.
    m_otp->edit()->setMaxLength(6);
    m_otp->edit()->setAlignment(Qt::AlignCenter);
    cardLayout->addWidget(m_otp);
    connect(m_otp, &AuthTextField::edited, this, [this]() {
        if (!m_controller->passwordError().isEmpty())
            m_controller->setPasswordError(QString());
        // A verification belongs to the code that was checked. Changing the text drops it, which
        // hides the password fields and disables the submit button again. The test saves a refresh
        // on keystrokes made before any verification.
        if (m_otpVerified) {
            m_otpVerified = false;
            refresh();
        }
    });
    m_validity = new QLabel(card);
    m_validity->setObjectName(QStringLiteral("reset_validity"));
    m_validity->setAlignment(Qt::AlignCenter);
    cardLayout->addWidget(m_validity);
    m_verify = new QPushButton(QStringLiteral("Vérifier le code"), card);
    m_verify->setObjectName(QStringLiteral("reset_verify_button"));
    m_verify->setStyleSheet(resetPrimaryButtonSheet());
    cardLayout->addWidget(m_verify);

    m_new
        = new AuthTextField(QStringLiteral("reset_new_password_field"), QStringLiteral("Nouveau mot de passe"),
                            QStringLiteral("Entrez votre nouveau mot de passe"), QStringLiteral("lock"), nullptr, card);
    // The eye toggle does not change the field directly: it flips the controller's flag, and the
    // signal connected below sets the field. The setObscured() call in between supplies the
    // starting state, which the signal would not report.
    m_new->setObscurable([this]() { m_controller->togglePasswordVisibility(); });
    m_new->setObscured(m_controller->obscurePassword());
    connect(m_controller, &AuthController::obscurePasswordChanged, m_new, &AuthTextField::setObscured);
    m_confirm = new AuthTextField(
        QStringLiteral("reset_confirm_password_field"), QStringLiteral("Confirmer le mot de passe"),
        QStringLiteral("Confirmez votre nouveau mot de passe"), QStringLiteral("lock"), nullptr, card);
    m_confirm->setObscurable([this]() { m_controller->toggleConfirmPasswordVisibility(); });
    m_confirm->setObscured(m_controller->obscureConfirmPassword());
    connect(m_controller, &AuthController::obscureConfirmPasswordChanged, m_confirm, &AuthTextField::setObscured);
    for (AuthTextField *f : {m_new, m_confirm}) {
        cardLayout->addWidget(f);
        connect(f, &AuthTextField::edited, this, [this]() {
            if (!m_controller->passwordError().isEmpty())
                m_controller->setPasswordError(QString());
        });
    }
    // The new password follows the rule of a change: 8 characters at
    // least, and not the temporary password.
    m_form->addField(
        m_new,
        [this]() {
            // Before verification the password fields are hidden, so their rules report no error
            // that the user could not see or mend. Afterwards the general password rule speaks
            // first, and the controller's further rule is asked once that one passes.
            if (!m_otpVerified)
                return QString();
            if (const auto basic = AuthController::validatePassword(m_new->text()))
                return *basic;
            return m_controller->newPasswordRuleMessage(m_new->text()).value_or(QString());
        },
        m_new->errorLabel());
    m_form->addField(
        m_confirm,
        [this]() {
            if (!m_otpVerified)
                return QString();
            // An empty confirmation is tested before the comparison, so it gets its own message
            // rather than the one about differing passwords.
            if (m_confirm->text().isEmpty())
                return QStringLiteral("Veuillez confirmer votre mot de passe");
            if (m_confirm->text() != m_new->text())
                return QStringLiteral("Les mots de passe ne correspondent pas");
            return QString();
        },
        m_confirm->errorLabel());

    m_resend = new QPushButton(QStringLiteral("Renvoyer le code OTP"), card);
    m_resend->setObjectName(QStringLiteral("reset_resend_button"));
    m_resend->setStyleSheet(
        StyleSheetBuilder::themed(QStringLiteral("QPushButton{color:{primary};border:none;background:transparent;}"
                                                 "QPushButton:disabled{color:{primaryMuted};}")));
    cardLayout->addWidget(m_resend);
    m_submit = new QPushButton(QStringLiteral("Réinitialiser"), card);
    AppIcons::setButtonIcon(m_submit, QStringLiteral("check"), QStringLiteral("onPrimary"), 18);
    m_submit->setObjectName(QStringLiteral("reset_submit_button"));
    m_submit->setStyleSheet(resetPrimaryButtonSheet());
    cardLayout->addWidget(m_submit);
    column->addWidget(card);
    column->addStretch(1);

    // One controller text serves the code and the passwords. It is shown under the code field in
    // either stage, and under the two password fields once they are in use.
    connect(m_controller, &AuthController::passwordErrorChanged, this, [this](const QString &text) {
        m_otp->setExternalError(text);
        if (m_otpVerified) {
            m_new->setExternalError(text);
            m_confirm->setExternalError(text);
        }
    });
    connect(m_controller, &AuthController::isLoadingChanged, this, &ResetPasswordView::refresh);
    connect(m_verify, &QPushButton::clicked, this, &ResetPasswordView::verifyCode);
    connect(m_submit, &QPushButton::clicked, this, &ResetPasswordView::submit);
    connect(m_resend, &QPushButton::clicked, this, &ResetPasswordView::resend);
    connect(m_ticker, &SecondTicker::ticked, this, &ResetPasswordView::onTick);

    // The ids that came with the route replace the remembered ones.
    if (m_arguments.typeId() == QMetaType::QVariantMap) {
        const QVariantMap args = m_arguments.toMap();
        // Each id is set on its own and after a successful read, so an absent or unreadable value
        // leaves the controller's id as it was.
        if (const auto id = AuthController::readInteger(args.value(QStringLiteral("instance_id"))))
            m_controller->setResetInstanceId(id);
        if (const auto id = AuthController::readInteger(args.value(QStringLiteral("utilisateur_id"))))
            m_controller->setResetUtilisateurId(id);
    }
    m_ticker->start();
    refresh();
}

// A non-empty address from the constructor wins over the route's "email" entry, and the result is
// empty when neither gives one. Text typed into m_emailField is not part of it; verifyCode() and
// submit() fall back to that themselves.
QString ResetPasswordView::emailValue() const
{
    if (m_email && !m_email->isEmpty())
        return *m_email;
    if (m_arguments.typeId() == QMetaType::QVariantMap)
        return m_arguments.toMap().value(QStringLiteral("email")).toString();
    return {};
}

QString ResetPasswordView::validityText() const
{
    return m_otpExpired ? QStringLiteral("Code OTP expiré. Veuillez renvoyer un nouveau code.")
                        : QStringLiteral("Code OTP valable encore ") + formatDuration(m_remainingSeconds);
}

// The panel's visibility is set here alone. Qt delivers a resize event before a widget is first
// shown, so the constructor needs no call of its own.
void ResetPasswordView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_brand->setVisible(ResponsiveLayout::isAtLeastTablet(width()));
}

// The last second ends the code instead of counting down further: from 2 a tick gives 1, and the
// next tick gives 0, sets the expired flag, withdraws any verification and stops the ticker. The
// count therefore does not go below zero.
void ResetPasswordView::onTick()
{
    if (m_remainingSeconds > 1) {
        --m_remainingSeconds;
    } else {
        m_remainingSeconds = 0;
        m_otpExpired = true;
        m_otpVerified = false;
        m_ticker->stop();
    }
    refresh();
}

// Returns to the state of a fresh code. An earlier verification is dropped too, so the password
// fields hide until a code is verified again. After an expiry the ticker stands still, so it has
// to be started here.
void ResetPasswordView::restartCountdown()
{
    m_remainingSeconds = kValiditySeconds;
    m_otpExpired = false;
    m_otpVerified = false;
    m_ticker->stop();
    m_ticker->start();
    refresh();
}

// Reads state and changes none, so it can be called at any time once the widgets exist. Code that
// alters the seconds, the expired flag or the verified flag must call it afterwards, or the page
// keeps showing the old stage.
void ResetPasswordView::refresh()
{
    const bool loading = m_controller->isLoading();
    m_validity->setText(validityText());
    m_validity->setStyleSheet(m_otpExpired ? StyleSheetBuilder::themed(QStringLiteral("color:{error};"))
                                           : StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};")));
    m_verify->setEnabled(!m_otpExpired && !loading);
    m_verify->setText(loading ? QStringLiteral("…") : QStringLiteral("Vérifier le code"));
    const bool showPasswords = m_otpVerified && !m_otpExpired;
    m_new->setVisible(showPasswords);
    m_confirm->setVisible(showPasswords);
    m_resend->setEnabled(!emailValue().isEmpty());
    m_submit->setEnabled(!loading && m_otpVerified && !m_otpExpired);
}

// The checks run from empty code to wrong format to missing address, and the first failure sets
// its message and ends the call. A request thus goes out with six digits and an address: "12a456"
// stops at the pattern.
void ResetPasswordView::verifyCode()
{
    const QString code = m_otp->text().trimmed();
    const QString address = !emailValue().isEmpty() ? emailValue()
                                                     : (m_emailField ? m_emailField->text().trimmed() : QString());
    if (code.isEmpty()) {
        m_controller->setPasswordError(QStringLiteral("Veuillez entrer le code OTP"));
        return;
    }
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    if (!sixDigits.match(code).hasMatch()) {
        m_controller->setPasswordError(QStringLiteral("Le code OTP doit contenir 6 chiffres"));
        return;
    }
    if (address.isEmpty()) {
        m_controller->setEmailError(QStringLiteral("Veuillez entrer votre adresse email"));
        return;
    }
    // The lambda captures nothing and takes its data as parameters by value, because a coroutine
    // keeps its parameters alive across the await but not the captures of a lambda that has gone.
    // The QPointer turns null if the view is destroyed during the wait, so it is tested before any
    // member is touched.
    auto run = [](QPointer<ResetPasswordView> view, AuthController *c, QString a, QString k) -> QCoro::Task<void> {
        const bool accepted = co_await c->verifyResetOtp(a, k);
        if (!accepted || !view)
            co_return;
        // A code that ran out meanwhile stays refused.
        if (view->m_otpExpired)
            co_return;
        // The flag is set before the error is cleared, so that the passwordErrorChanged handler
        // passes the empty text to the password fields as well.
        view->m_otpVerified = true;
        c->setPasswordError(QString());
        view->refresh();
    };
    run(QPointer<ResetPasswordView>(this), m_controller, address, code);
}

void ResetPasswordView::submit()
{
    // The button is disabled in these states, but the function repeats the tests for other
    // callers. validate() stands last, so field errors appear when a reset is otherwise possible.
    if (m_controller->isLoading() || !m_otpVerified || m_otpExpired || !m_form->validate())
        return;
    // Old errors go before the address test; clearing them later would wipe the message set just
    // below.
    m_controller->clearErrors();
    const QString address = !emailValue().isEmpty() ? emailValue()
                                                     : (m_emailField ? m_emailField->text().trimmed() : QString());
    if (address.isEmpty()) {
        m_controller->setEmailError(QStringLiteral("Veuillez entrer votre adresse email"));
        return;
    }
    // The code is trimmed as in verifyCode(), so the same text is sent that was verified. The
    // passwords go out exactly as typed, since spaces may belong to them.
    m_controller->resetPasswordWithToken(address, m_new->text(), m_confirm->text(), m_otp->text().trimmed());
}

// Without a known address there is nobody to send a code to, so the running countdown is left
// untouched.
void ResetPasswordView::resend()
{
    const QString address = emailValue();
    if (address.isEmpty())
        return;
    m_controller->requestPasswordReset(address);
    restartCountdown();
}

} // namespace app
