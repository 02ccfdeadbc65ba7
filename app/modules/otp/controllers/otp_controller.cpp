/*
 * Checks a typed code through AuthService and opens the home route when it is accepted; a resend
 * repeats the phone login and restarts the countdown. onInit() comes first: it starts that
 * countdown and reads the phone number that resendOtp() needs. Collaborators set in the options
 * win over the registry, router and UI port. Both coroutines turn service exceptions into notices
 * and check a guard after waiting, as the controller may be gone by then.
 */
#include "app/modules/otp/controllers/otp_controller.h"

#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/modules/auth/controllers/second_ticker.h"
#include "app/services/auth_service.h"
#include "app/services/session/jwt_api_service.h"
#include "app/translations/app_translations.h"
#include "app/widgets/text_controller.h"

#include <QVariantMap>

#include <exception>

namespace app {

OtpController::OtpController(QObject *parent)
    : OtpController(Options{}, parent)
{
}

OtpController::OtpController(Options options, QObject *parent)
    : ControllerBase(parent)
    , m_options(std::move(options))
    , m_otp(new TextController(this))
{
    // A ticker passed in keeps its owner; the default one is a child of the controller.
    m_ticker = m_options.ticker ? m_options.ticker : new SecondTicker(this);
    connect(m_ticker, &SecondTicker::ticked, this, &OtpController::onTick);
}

OtpController::~OtpController()
{
    // A ticker from the options can outlive the controller, so it is stopped here too.
    onClose();
}

AuthService *OtpController::auth() const
{
    return ServiceRegistry::seamOrRegistered<AuthService>(m_options.auth);
}

AuthService *OtpController::requireAuth() const
{
    AuthService *service = auth();
    if (!service)
        throw std::runtime_error("AuthService non disponible");
    return service;
}

QString OtpController::homeRoute() const
{
    if (m_options.homeRoute)
        return m_options.homeRoute();
    if (auto *session = ServiceRegistry::instance().findOrNull<JwtApiService>())
        return session->homeRoute();
    return QStringLiteral("/home");
}

bool OtpController::isDemoEnabled() const
{
    const AuthService *service = auth();
    return service && service->isDemoEnabled();
}

void OtpController::onInit()
{
    // A repeated call neither restarts the countdown nor reads the arguments again.
    if (m_initialised)
        return;
    m_initialised = true;
    startTimer();
    QVariant arguments;
    if (m_options.arguments)
        arguments = *m_options.arguments;
    else if (Router *router = Router::current())
        arguments = router->arguments();
    // Missing arguments convert to an empty map, which leaves the number unset; resendOtp() then
    // reports it as unavailable.
    const QVariantMap map = arguments.toMap();
    if (map.contains(QStringLiteral("phoneNumber")) && !map.value(QStringLiteral("phoneNumber")).isNull()) {
        m_phoneNumber = map.value(QStringLiteral("phoneNumber")).toString();
        Q_EMIT phoneNumberChanged();
    }
}

void OtpController::onClose()
{
    if (m_ticker)
        m_ticker->stop();
}

void OtpController::startTimer()
{
    setCountdown(kResendSeconds);
    // Stopping first makes a running ticker begin afresh with the new countdown.
    m_ticker->stop();
    m_ticker->start();
}

bool OtpController::isResendTimerRunning() const
{
    return m_ticker && m_ticker->isActive();
}

void OtpController::onTick()
{
    // The tick that reaches 0 leaves the ticker running; the next one stops it. From 60, that is
    // the 61st tick.
    if (m_resendCountdown < 1) {
        m_ticker->stop();
        return;
    }
    setCountdown(m_resendCountdown - 1);
}

void OtpController::setCountdown(int seconds)
{
    if (m_resendCountdown == seconds)
        return;
    m_resendCountdown = seconds;
    Q_EMIT resendCountdownChanged(seconds);
}

void OtpController::setVerifying(bool verifying)
{
    if (m_isVerifying == verifying)
        return;
    m_isVerifying = verifying;
    Q_EMIT isVerifyingChanged(verifying);
}

void OtpController::snack(const QString &title, const QString &message, WriteOutcome::Tone tone)
{
    // The two targets take title and message in opposite order.
    if (m_options.snackbar)
        m_options.snackbar(title, message, tone);
    else
        ui().notify(message, title, tone);
}

// 75 gives "01:15". Minutes are not folded into hours, so 3600 gives "60:00".
QString OtpController::formatTime(int seconds)
{
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(seconds / 60) + QLatin1Char(':') + two(seconds % 60);
}

QCoro::Task<void> OtpController::validateOtp()
{
    // Read once before waiting, so edits made meanwhile do not change the code being checked.
    const QString code = m_otp->text();
    if (code.size() != m_otpLength) {
        snack(t("otp_code_incomplete_title"),
              AppTranslations::trParams(QStringLiteral("otp_code_incomplete"),
                                        {{QStringLiteral("count"), QString::number(m_otpLength)}}),
              WriteOutcome::Tone::Error);
        co_return;
    }
    // Taken before the wait, while the controller surely exists.
    const Guard self = guard();
    setVerifying(true);
    QString failure;
    bool accepted = false;
    bool failed = false;
    try {
        // Inside the try, so a missing service ends as a notice like a failed call.
        AuthService *service = requireAuth();
        accepted = co_await service->verifyOtp(code);
    } catch (const std::exception &e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    }
    // Nothing of the controller may be touched before this check.
    if (!self)
        co_return;
    if (failed) {
        snack(t("common_error"),
              AppTranslations::trParams(QStringLiteral("otp_error_detail"),
                                        {{QStringLiteral("error"), failure}}), WriteOutcome::Tone::Error);
    } else if (accepted) {
        snack(t("common_success"), t("otp_code_validated"), WriteOutcome::Tone::Success);
        const QString home = homeRoute();
        if (m_options.replaceAll)
            m_options.replaceAll(home);
        else
            ui().replaceAll(home);
    } else {
        snack(t("common_error"), t("otp_code_invalid"), WriteOutcome::Tone::Error);
    }
    // Changing route can destroy this controller, so the guard is checked again.
    if (self)
        setVerifying(false);
}

QCoro::Task<void> OtpController::resendOtp()
{
    if (!m_phoneNumber) {
        snack(t("common_error"), t("otp_phone_unavailable"), WriteOutcome::Tone::Error);
        co_return;
    }
    const Guard self = guard();
    // A local copy keeps the number unchanged while the coroutine is suspended.
    const QString number = *m_phoneNumber;
    QString failure;
    bool failed = false;
    try {
        AuthService *service = requireAuth();
        co_await service->loginWithPhone(number);
    } catch (const std::exception &e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (failed) {
        snack(t("common_error"),
              AppTranslations::trParams(QStringLiteral("otp_resend_failed_detail"),
                                        {{QStringLiteral("error"), failure}}), WriteOutcome::Tone::Error);
        co_return;
    }
    // Reached only on success; a failed resend leaves the countdown as it was.
    startTimer();
    // Nothing goes to the telephone; saying a code was sent would mislead.
    snack(t("common_code"), t("otp_demo_code_notice"), WriteOutcome::Tone::Success);
}

} // namespace app
