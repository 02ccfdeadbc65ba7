/*
 * Picks where a start leads: a signed-in user goes to their home route, an unfinished onboarding
 * to the onboarding, and otherwise loading ends and the view can offer its buttons. The view calls
 * onInit, which starts the decision as a coroutine that checks after each wait that the controller
 * still exists. The pauses are shared by the whole process, so setDelays has to come before onInit
 * to shorten both.
 */
#include "app/modules/splash/controllers/splash_controller.h"

#include "app/core/navigation/route_args.h"
#include "app/core/service_registry.h"
#include "app/modules/onboarding/controllers/onboarding_controller.h"
#include "app/services/session/jwt_api_service.h"

#include <QCoroTimer>
#include <QDebug>
#include <QPointer>
#include <QTimer>

namespace app {

namespace {

SplashController::Delays g_delays;

QCoro::Task<> wait(int ms)
{
    // A local of a coroutine lives in its frame, so the timer survives the suspension.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

bool cameFromOnboarding()
{
    return RouteArgs::current().flag(QStringLiteral("fromOnboarding")).value_or(false);
}

} // namespace

SplashController::SplashController(QObject *parent)
    : ControllerBase(parent)
{
}

void SplashController::setDelays(Delays delays)
{
    g_delays = delays;
}

SplashController::Delays SplashController::delays()
{
    return g_delays;
}

void SplashController::onInit()
{
    // A second call must not start a second decision, which could navigate twice.
    if (m_initialised)
        return;
    m_initialised = true;
    initializeServices();
}

void SplashController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged(loading);
}

QCoro::Task<> SplashController::initializeServices()
{
    const Guard self = guard();
    const bool fromOnboarding = cameFromOnboarding();
    // With the default delays a plain start waits 2000 ms, plus 500 ms when a session service is
    // registered; coming from the onboarding skips both.
    if (!fromOnboarding)
        co_await wait(g_delays.beforeDecisionMs);
    if (!self)
        co_return;

    auto &registry = ServiceRegistry::instance();
    if (registry.isRegistered<JwtApiService>()) {
        try {
            if (!fromOnboarding)
                co_await wait(g_delays.sessionSettleMs);
            if (!self)
                co_return;
            // Looked up after the wait: the service may have gone meanwhile.
            JwtApiService *session = registry.findOrNull<JwtApiService>();
            if (session && session->isLoggedIn() && session->user()) {
                qDebug().noquote() << QStringLiteral("✅ Splash: Utilisateur déjà connecté - ") + session->user()->email;
                ui().replaceAll(session->homeRoute());
                co_return;
            }
        } catch (const std::exception &e) {
            // A failed check is not fatal: the flow goes on below as if nobody were signed in.
            qDebug().noquote() << QStringLiteral("⚠️ Splash: Erreur lors de la vérification JWT - ")
                                      + QString::fromUtf8(e.what());
        }
    }

    if (OnboardingController::isCompleted())
        setLoading(false);
    else
        ui().replaceAll(QStringLiteral("/onboarding"));
}

void SplashController::goToLogin()
{
    ui().replaceAll(QStringLiteral("/login"));
}

void SplashController::goToRegister()
{
    ui().replaceAll(QStringLiteral("/register"));
}

} // namespace app
