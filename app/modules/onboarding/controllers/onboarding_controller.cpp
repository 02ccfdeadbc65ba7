/*
 * Times the welcome slides and handles moving between and leaving them. Each tick turns elapsed
 * time into progress, a full bar asks for the next page, and the page report sets the index and
 * starts the timing again. Moves by the user pause this cycle around their animation. Coroutines
 * that touch the controller after a wait check a guard first, since it may be gone by then.
 */
#include "app/modules/onboarding/controllers/onboarding_controller.h"


#include <QCoroTimer>
#include <QElapsedTimer>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace app {

namespace {

// Counts from the first call, so only the difference between two readings has meaning.
qint64 monotonicNowMs()
{
    static QElapsedTimer timer = []() {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

QCoro::Task<void> waitMs(int ms)
{
    // Lives in the coroutine and not under the controller, so the wait can end after the
    // controller is gone.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

} // namespace

OnboardingController::OnboardingController(QObject *parent)
    : OnboardingController(Options{}, parent)
{
}

OnboardingController::OnboardingController(Options options, QObject *parent)
    : ControllerBase(parent)
    , m_options(std::move(options))
{
}

OnboardingController::~OnboardingController()
{
    stopTicker();
}

bool OnboardingController::isCompleted()
{
    QSettings settings;
    return settings.value(completedKey(), false).toBool();
}

void OnboardingController::onInit()
{
    if (m_initialised)
        return;
    m_initialised = true;
    m_currentIndex = 0;
    restartSegment();
}

void OnboardingController::onClose()
{
    stopTicker();
}

qint64 OnboardingController::now() const
{
    return m_options.nowMs ? m_options.nowMs() : monotonicNowMs();
}

bool OnboardingController::isTicking() const
{
    return m_tickerRunning;
}

void OnboardingController::restartSegment()
{
    m_elapsed = 0;
    m_segmentStart = now();
    setProgress(0.0);
    setPaused(false);
    startTicker();
}

void OnboardingController::startTicker()
{
    stopTicker();
    m_tickerRunning = true;
    if (!m_options.autoTick)
        return;
    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &OnboardingController::tick);
    m_timer->start();
}

void OnboardingController::stopTicker()
{
    m_tickerRunning = false;
    if (m_timer) {
        m_timer->stop();
        // Deleted later, because a tick on the last slide stops the ticker from inside this
        // timer's own signal.
        m_timer->deleteLater();
        m_timer = nullptr;
    }
}

void OnboardingController::tick()
{
    if (!m_tickerRunning || m_completing || m_paused)
        return;
    // Measured on the clock, so a late beat never slows the bar.
    const qint64 t = m_elapsed + (now() - m_segmentStart);
    // With 2000 ms kept from before a hold and 500 ms since, t is 2500 and the bar stands at 0.5.
    // A beat at 5030 ms is clamped to 1.0.
    setProgress(std::clamp(double(t) / kSlideMs, 0.0, 1.0));
    if (m_progress >= 1.0)
        goNextFromAutoPlay();
}

void OnboardingController::goNextFromAutoPlay()
{
    if (isLastPage()) {
        // The last slide waits for the user.
        pauseAutoPlay();
        setProgress(1.0);
        return;
    }
    // The index moves only when the strip reports the page, so beats during
    // the slide ask for the same page.
    const int target = m_currentIndex + 1;
    whenDone(animateTo(target, 520), []() {});
}

QCoro::Task<void> OnboardingController::animateTo(int index, int ms)
{
    if (m_options.animateTo) {
        co_await m_options.animateTo(index, ms);
        co_return;
    }
    const Guard self = guard();
    Q_EMIT pageAnimationRequested(index, ms);
    // A connected strip may have reported the page during the signal; reporting it again would
    // restart the slide. The guard covers a slot that destroyed the controller.
    if (self && m_currentIndex != index)
        onPageChanged(index);
    co_await waitMs(ms);
}

void OnboardingController::onPageChanged(int index)
{
    index = std::clamp(index, 0, kPageCount - 1);
    if (index != m_currentIndex) {
        m_currentIndex = index;
        Q_EMIT currentIndexChanged(index);
    }
    // A report of the page already shown restarts its bar too, without an index signal.
    restartSegment();
}

void OnboardingController::pauseAutoPlay()
{
    // A second pause would add the same stretch to m_elapsed twice.
    if (m_paused)
        return;
    setPaused(true);
    m_elapsed += now() - m_segmentStart;
    stopTicker();
}

void OnboardingController::resumeAutoPlay()
{
    if (!m_paused)
        return;
    setPaused(false);
    // Leaves the held time out: after 1200 ms of play and a 3000 ms hold, counting goes on from
    // 1200.
    m_segmentStart = now();
    startTicker();
}

QCoro::Task<void> OnboardingController::nextOrFinish()
{
    const Guard self = guard();
    pauseAutoPlay();
    if (m_currentIndex < kPageCount - 1) {
        co_await animateTo(m_currentIndex + 1, 420);
        // A page change has already restarted the slide, and this then does nothing. If no page
        // was reported, it frees the bar from the pause above.
        if (self)
            resumeAutoPlay();
        co_return;
    }
    co_await complete(false);
}

QCoro::Task<void> OnboardingController::previous()
{
    // Returns before pausing, so the first slide plays on.
    if (m_currentIndex == 0)
        co_return;
    const Guard self = guard();
    pauseAutoPlay();
    co_await animateTo(m_currentIndex - 1, 360);
    if (self)
        resumeAutoPlay();
}

QCoro::Task<void> OnboardingController::goToPage(int index)
{
    const Guard self = guard();
    pauseAutoPlay();
    const int target = std::clamp(index, 0, kPageCount - 1);
    // Choosing the present slide only pauses and resumes it, and its bar keeps its place.
    if (target != m_currentIndex)
        co_await animateTo(target, 380);
    if (self)
        resumeAutoPlay();
}

QCoro::Task<void> OnboardingController::skip()
{
    co_await complete(false);
}

QCoro::Task<void> OnboardingController::goLoginAfterOnboarding()
{
    co_await complete(true);
}

QCoro::Task<void> OnboardingController::complete(bool toLogin)
{
    if (m_completing)
        co_return;
    setCompleting(true);
    stopTicker();
    const Guard self = guard();
    // Held back so that the completing flag is reset before the caller gets the error. A failed
    // store also skips the navigation.
    std::exception_ptr failure;
    try {
        if (m_options.storeCompleted) {
            m_options.storeCompleted();
        } else {
            QSettings settings;
            settings.setValue(completedKey(), true);
            // setValue() may only cache the flag; sync() writes it, so that status() can tell of a
            // failure.
            settings.sync();
            if (settings.status() != QSettings::NoError)
                throw std::runtime_error("onboarding flag not stored");
        }
        const QString route = toLogin ? QStringLiteral("/login") : QStringLiteral("/splash");
        const QVariant args = toLogin ? QVariant() : QVariant(QVariantMap{{QStringLiteral("fromOnboarding"), true}});
        if (m_options.replaceAll)
            m_options.replaceAll(route, args);
        else
            ui().replaceAll(route, args);
    } catch (...) {
        failure = std::current_exception();
    }
    // The navigation may have dropped this controller with its route.
    if (self)
        setCompleting(false);
    if (failure)
        std::rethrow_exception(failure);
}

void OnboardingController::setProgress(double value)
{
    // qFuzzyCompare() is unreliable against 0.0, so both sides are moved up by 1. The first 40 ms
    // step, from 0.0 to 0.008, is still reported.
    if (qFuzzyCompare(m_progress + 1.0, value + 1.0))
        return;
    m_progress = value;
    Q_EMIT progressChanged(value);
}

void OnboardingController::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    Q_EMIT isPausedChanged(paused);
}

void OnboardingController::setCompleting(bool completing)
{
    if (m_completing == completing)
        return;
    m_completing = completing;
    Q_EMIT isCompletingChanged(completing);
}

} // namespace app
