/*
 * Carries out the second step of a sign-in. onInit takes the challenge, user id and methods from
 * the route arguments; without a challenge no verification starts. The boxes feed verifyOtp once
 * they are full, while verifyBiometric asks the device first, and both send the challenge to the
 * session service. An accepted answer navigates on, and a refusal or an exception ends as an error
 * message. The coroutines take a guard before they suspend and test it afterwards, because the
 * controller may be gone by then. Options can replace the collaborators and the navigation.
 */
#include "app/modules/two_fa/controllers/two_fa_controller.h"

#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/modules/auth/controllers/second_ticker.h"
#include "app/modules/auth/services/sign_in_destination.h"
#include "app/modules/two_fa/services/device_authenticator.h"
#include "app/services/session/jwt_api_service.h"
#include "app/translations/app_translations.h"
#include "app/widgets/text_controller.h"

#include <QSettings>
#include <QVariantMap>

namespace app {

namespace {


bool exactlyTrue(const QVariant &v)
{
    // Checks the type as well, because toBool alone would also accept the number 1 or the text
    // "true".
    return v.typeId() == QMetaType::Bool && v.toBool();
}

QString messageOr(const QVariantMap &answer, const QString &fallback)
{
    // A missing message reads as an empty string, so it gets the fallback too.
    const QString message = answer.value(QStringLiteral("message")).toString();
    return message.isEmpty() ? fallback : message;
}

} // namespace

TwoFaController::TwoFaController(QObject *parent)
    : TwoFaController(Options{}, parent)
{
}

TwoFaController::TwoFaController(Options options, QObject *parent)
    : ControllerBase(parent)
    , m_options(std::move(options))
{
    for (int i = 0; i < kBoxes; ++i)
        m_otpFields << new TextController(this);
    // A ticker made here is a child of the controller and dies with it; one passed in the options
    // keeps its own owner. The same goes for the device below.
    m_ticker = m_options.ticker ? m_options.ticker : new SecondTicker(this);
    connect(m_ticker, &SecondTicker::ticked, this, &TwoFaController::onTick);
    m_device = m_options.device ? m_options.device : new DeviceAuthenticator(nullptr, this);
}

TwoFaController::~TwoFaController()
{
    // Stops the ticker even if it was passed in and outlives the controller.
    onClose();
}

JwtApiService *TwoFaController::session() const
{
    // Looked up at each use and not stored, so a service replaced or removed in the meantime is
    // noticed.
    return ServiceRegistry::seamOrRegistered<JwtApiService>(m_options.session);
}

JwtApiService *TwoFaController::requireSession() const
{
    JwtApiService *service = session();
    if (!service)
        throw std::runtime_error("service de session indisponible");
    return service;
}

void TwoFaController::onInit()
{
    // Running twice would reset the chosen method and restart the countdown.
    if (m_initialised)
        return;
    m_initialised = true;
    QVariant arguments;
    // Arguments from the options win over the router's. With neither, the map is empty and the
    // missing challenge is reported below.
    if (m_options.arguments)
        arguments = *m_options.arguments;
    else if (Router *router = Router::current())
        arguments = router->arguments();
    const QVariantMap map = arguments.toMap();
    m_userId = map.value(QStringLiteral("user_id")).toLongLong();
    m_methods = map.value(QStringLiteral("methods")).toStringList();
    const QVariant challenge = map.value(QStringLiteral("challenge"));
    m_challenge = challenge.isNull() ? QString() : challenge.toString();
    if (m_challenge.isEmpty())
        setErrorMessage(t("2fa_session_invalid"));
    if (!m_methods.isEmpty()) {
        // The first method starting with "otp_" wins over the order of the list: "biometric_face",
        // "otp_email" selects "otp_email". Without such a method the first entry stays, and an
        // empty list leaves the selection alone.
        QString chosen = m_methods.first();
        for (const QString &m : m_methods) {
            if (m.startsWith(QLatin1String("otp_"))) {
                chosen = m;
                break;
            }
        }
        m_selectedMethod = chosen;
        Q_EMIT selectedMethodChanged(chosen);
    }
    // The countdown starts on arrival, and resendOtp does nothing until it reaches zero.
    startResendCountdown();
}

void TwoFaController::onClose()
{
    if (m_ticker)
        m_ticker->stop();
}

bool TwoFaController::isBiometric() const
{
    return m_selectedMethod == QLatin1String("biometric_fingerprint")
           || m_selectedMethod == QLatin1String("biometric_face");
}

QString TwoFaController::currentOtp() const
{
    QString code;
    // Empty boxes add nothing, so with one character per box the length tells how many are filled:
    // "1", empty, "3" gives "13". Callers compare that length with kBoxes to know whether the code
    // is complete.
    for (const TextController *box : m_otpFields)
        code += box->text();
    return code;
}

bool TwoFaController::isResendTimerRunning() const
{
    return m_ticker && m_ticker->isActive();
}

void TwoFaController::setErrorMessage(const QString &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged(message);
}

void TwoFaController::setVerifying(bool verifying)
{
    if (m_isVerifying == verifying)
        return;
    m_isVerifying = verifying;
    Q_EMIT isVerifyingChanged(verifying);
}

void TwoFaController::setBox(int index, const QString &text)
{
    m_otpFields.at(index)->setText(text);
}

void TwoFaController::focus(int box)
{
    // The value -1 means that no box has the focus; it is used once a pasted code is complete.
    m_focusedBox = box;
    if (m_options.focusBox)
        m_options.focusBox(box);
    Q_EMIT focusRequested(box);
}

// ---- countdown ----------------------------------------------------------------

void TwoFaController::startResendCountdown()
{
    m_resendCountdown = kResendSeconds;
    Q_EMIT resendCountdownChanged(m_resendCountdown);
    // The ticker can still be active with the count at zero, since onTick stops it one tick later;
    // it is stopped first to begin afresh.
    m_ticker->stop();
    m_ticker->start();
}

void TwoFaController::onTick()
{
    // With 1 left, this tick reports 0 and the next one stops the ticker. For that last second
    // isResendTimerRunning is still true, although resendOtp, which looks at the count, already
    // lets a request through.
    if (m_resendCountdown > 0) {
        --m_resendCountdown;
        Q_EMIT resendCountdownChanged(m_resendCountdown);
    } else {
        m_ticker->stop();
    }
}

// ---- boxes -----------------------------------------------------------------------

void TwoFaController::onBoxChanged(int index, const QString &text)
{
    // While m_filling is set the controller is writing the boxes itself; changes reported back
    // then must not move the focus or start a verification halfway.
    if (index < 0 || index >= kBoxes || m_filling)
        return;
    // More than one character in a box means a paste or an autofill, which is spread over the
    // boxes.
    if (text.size() > 1) {
        fillOtpFromInput(text, index);
        return;
    }
    setBox(index, text);
    // A typed character moves the focus on and an emptied box moves it back; the last and first
    // box keep it.
    if (text.size() == 1 && index < kBoxes - 1)
        focus(index + 1);
    else if (text.isEmpty() && index > 0)
        focus(index - 1);
    // Tests the whole code and not the position, so filling a gap in the middle submits as well.
    if (currentOtp().size() == kBoxes)
        verifyOtp();
}

void TwoFaController::fillOtpFromInput(const QString &text, int index)
{
    QString digits;
    for (const QChar c : text) {
        // Keeps ASCII digits alone, so separators in a paste vanish: "12-34" becomes "1234".
        // QChar::isDigit would let digits of other scripts through.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    // Input without a digit leaves the boxes and the focus as they were.
    if (digits.isEmpty())
        return;
    // A complete code starts at the first box wherever it was pasted, and surplus digits are
    // dropped. A shorter one starts at the box that received it: "47" at index 1 fills boxes 1 and
    // 2, keeps box 0 and empties the ones after.
    const int start = digits.size() >= kBoxes ? 0 : std::clamp(index, 0, kBoxes - 1);
    m_filling = true;
    for (int b = 0; b < kBoxes; ++b) {
        const int at = b - start;
        if (at >= 0 && at < digits.size())
            setBox(b, QString(digits.at(at)));
        else if (b >= start)
            setBox(b, QString());
    }
    m_filling = false;
    // A short paste can complete the code too, when the boxes before it were already filled.
    if (currentOtp().size() == kBoxes) {
        focus(-1);
        verifyOtp();
    } else {
        // Focus goes to the box after the last digit written, index 3 in the example above, and
        // never past the last box.
        focus(std::clamp(start + int(digits.size()), 0, kBoxes - 1));
    }
}

void TwoFaController::clearOtp()
{
    // Without the flag, each box reported empty would pull the focus back by one.
    m_filling = true;
    for (TextController *box : m_otpFields)
        box->clear();
    m_filling = false;
}

void TwoFaController::selectMethod(const QString &method)
{
    if (m_selectedMethod != method) {
        m_selectedMethod = method;
        Q_EMIT selectedMethodChanged(method);
    }
    // Choosing the current method again sends no signal but still clears the code and the error.
    clearOtp();
    setErrorMessage(QString());
}

void TwoFaController::goBackToLogin()
{
    if (m_options.replaceAll)
        m_options.replaceAll(QStringLiteral("/login"), {});
    else
        ui().replaceAll(QStringLiteral("/login"));
}

void TwoFaController::navigateAfterSuccess(const QVariantMap &answer)
{
    const SignInDestination next = SignInDestination::after(answer, [this]() { return session(); });
    if (m_options.replaceAll)
        m_options.replaceAll(next.route, next.arguments);
    else
        ui().replaceAll(next.route, next.arguments);
}

// The result tells the caller whether it navigated; verifyOtp uses a refusal to empty the boxes
// for another try.
bool TwoFaController::routeIfAccepted(const QVariantMap &answer, const QString &fallback)
{
    if (exactlyTrue(answer.value(QStringLiteral("success")))) {
        navigateAfterSuccess(answer);
        return true;
    }
    setErrorMessage(messageOr(answer, fallback));
    return false;
}

// ---- verification ------------------------------------------------------------------

bool TwoFaController::canStartVerification()
{
    // One verification at a time: the boxes stay editable while it runs.
    if (m_isVerifying)
        return false;
    // The message is set again here because choosing a method clears the one from onInit.
    if (m_challenge.isEmpty()) {
        setErrorMessage(t("2fa_session_invalid"));
        return false;
    }
    return true;
}

QCoro::Task<void> TwoFaController::verifyOtp()
{
    if (!canStartVerification())
        co_return;
    // Copied before the suspension, so edits made while the request runs do not change the code
    // sent.
    const QString code = currentOtp();
    if (code.size() != kBoxes) {
        setErrorMessage(t("2fa_code_required"));
        co_return;
    }
    const Guard self = guard();
    // Set before the first co_await, so that a further change in the boxes cannot start a second
    // request.
    setVerifying(true);
    setErrorMessage(QString());
    QString failure;
    bool failed = false;
    try {
        JwtApiService *service = requireSession();
        const QVariantMap answer = co_await service->verify2fa(m_challenge, m_selectedMethod, code, m_userId);
        if (!self)
            co_return;
        if (!routeIfAccepted(answer, t("2fa_code_invalid"))) {
            // The challenge is kept after a refusal, so the user can type another code straight
            // away.
            clearOtp();
            focus(0);
        }
    } catch (const std::exception &e) {
        // Just noted here: the exception may arrive after the controller is gone, so its members
        // are touched after the guard check below.
        failed = true;
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (failed)
        setErrorMessage(
            AppTranslations::trParams(QStringLiteral("2fa_verification_error_detail"),
                                      {{QStringLiteral("error"), failure}}));
    // Reached on each path where the controller still exists, refusals and exceptions included;
    // otherwise the flag would block any later attempt.
    setVerifying(false);
}

QCoro::Task<void> TwoFaController::verifyBiometric()
{
    if (!canStartVerification())
        co_return;
    const Guard self = guard();
    setVerifying(true);
    setErrorMessage(QString());
    QString failure;
    bool failed = false;
    try {
        bool usable = co_await m_device->canCheckBiometrics();
        if (!self)
            co_return;
        // A negative first answer is not final: a device that reports itself as supported may
        // still go on to authenticate.
        if (!usable) {
            const bool supported = co_await m_device->isDeviceSupported();
            if (!self)
                co_return;
            usable = supported;
        }
        if (!usable) {
            setErrorMessage(t("2fa_biometric_unavailable"));
        } else {
            const bool biometricOnly = m_selectedMethod.startsWith(QLatin1String("biometric_"));
            const QString reason = t("2fa_biometric_reason");
            const bool passed = co_await m_device->authenticate(reason, biometricOnly);
            if (!self)
                co_return;
            // A cancelled or failed prompt ends here, and nothing is sent to the session service.
            if (!passed) {
                setErrorMessage(t("2fa_biometric_cancelled"));
            } else {
                JwtApiService *service = requireSession();
                const QString placeholder = m_options.biometricCode
                                                ? *m_options.biometricCode
                                                : QSettings().value(QStringLiteral("auth/biometric_2fa_code")).toString();
                const QVariantMap answer =
                    co_await service->verify2fa(m_challenge, m_selectedMethod, placeholder, m_userId);
                if (!self)
                    co_return;
                routeIfAccepted(answer, t("2fa_biometric_failed"));
            }
        }
    } catch (const std::exception &e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (failed)
        setErrorMessage(
            AppTranslations::trParams(QStringLiteral("2fa_error_detail"), {{QStringLiteral("error"), failure}}));
    setVerifying(false);
}

QCoro::Task<void> TwoFaController::resendOtp()
{
    // Refuses while the countdown runs or another request is pending, so repeated clicks send one
    // request.
    if (m_resendCountdown > 0 || m_isResending)
        co_return;
    const Guard self = guard();
    m_isResending = true;
    Q_EMIT isResendingChanged(true);
    setErrorMessage(QString());
    // Only a method starting with "otp_" is sent as it is; "biometric_face", for example, requests
    // "otp_email".
    const QString method =
        m_selectedMethod.startsWith(QLatin1String("otp_")) ? m_selectedMethod : QStringLiteral("otp_email");
    QString failure;
    bool failed = false;
    try {
        JwtApiService *service = requireSession();
        const QVariantMap answer = co_await service->resend2fa(m_challenge, method, m_userId);
        if (!self)
            co_return;
        if (exactlyTrue(answer.value(QStringLiteral("success")))) {
            // The wait restarts on success alone, so a failed request can be repeated at once. The
            // typed digits go, as they were meant for the earlier code.
            startResendCountdown();
            clearOtp();
        } else {
            setErrorMessage(messageOr(answer, t("2fa_resend_failed")));
        }
    } catch (const std::exception &e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (failed)
        setErrorMessage(
            AppTranslations::trParams(QStringLiteral("2fa_error_detail"), {{QStringLiteral("error"), failure}}));
    // Also reached after a refusal or an exception, so the next request is not blocked.
    m_isResending = false;
    Q_EMIT isResendingChanged(false);
}

} // namespace app
