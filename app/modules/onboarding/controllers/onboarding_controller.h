#pragma once

#include "app/shell/kit/controller_base.h"

#include "app/utils/service_clock.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QTimer;

namespace app {

// The four welcome slides told as a story: each slide fills its bar in 5 s
// of unpaused time and then moves on; a hold freezes it; finishing or
// skipping records that the onboarding was seen.
class OnboardingController : public ControllerBase {
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool isCompleting READ isCompleting NOTIFY isCompletingChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
public:
    static constexpr int kPageCount = 4;
    static constexpr int kSlideMs = 5000;
    static constexpr int kTickMs = 40;

    struct Options {
        // Unset: the system clock.
        std::function<qint64()> nowMs;
        // Unset: a 40 ms timer. False: nothing ticks by itself (tests call tick()).
        bool autoTick = true;
        // Moves the page strip to a page over `ms`; the strip reports the new
        // page through onPageChanged. Unset: the view's strip if connected,
        // the change reported at once and the duration waited on a timer.
        std::function<QCoro::Task<void>(int index, int ms)> animateTo;
        // Unset: the "onboarding_completed" preference.
        std::function<void()> storeCompleted;
        // Unset: the running router.
        std::function<void(const QString &route, const QVariant &arguments)> replaceAll;
    };

    explicit OnboardingController(QObject *parent = nullptr);
    explicit OnboardingController(Options options, QObject *parent = nullptr);
    ~OnboardingController() override;

    static QString completedKey() { return QStringLiteral("onboarding_completed"); }
    // False when the flag is absent or unreadable.
    static bool isCompleted();

    void onInit();
    void onClose();

    int currentIndex() const { return m_currentIndex; }
    bool isCompleting() const { return m_completing; }
    double progress() const { return m_progress; }
    bool isPaused() const { return m_paused; }
    bool isLastPage() const { return m_currentIndex >= kPageCount - 1; }
    bool isFirstPage() const { return m_currentIndex == 0; }
    bool isTicking() const;

    void onPageChanged(int index);
    QCoro::Task<void> nextOrFinish();
    QCoro::Task<void> previous();
    QCoro::Task<void> goToPage(int index);
    QCoro::Task<void> skip();
    QCoro::Task<void> goLoginAfterOnboarding();
    // Throws when the flag cannot be stored or the navigation fails.
    QCoro::Task<void> complete(bool toLogin);
    void pauseAutoPlay();
    void resumeAutoPlay();
    // One beat of the auto-advance.
    void tick();

Q_SIGNALS:
    void currentIndexChanged(int index);
    void isCompletingChanged(bool completing);
    void progressChanged(double progress);
    void isPausedChanged(bool paused);
    // The page strip should slide to `index` over `ms`.
    void pageAnimationRequested(int index, int ms);

private:
    qint64 now() const;
    void restartSegment();
    void startTicker();
    void stopTicker();
    void goNextFromAutoPlay();
    QCoro::Task<void> animateTo(int index, int ms);
    void setProgress(double value);
    void setPaused(bool paused);
    void setCompleting(bool completing);

    Options m_options;
    bool m_initialised = false;
    int m_currentIndex = 0;
    bool m_completing = false;
    double m_progress = 0.0;
    bool m_paused = false;
    bool m_tickerRunning = false;
    QTimer *m_timer = nullptr;
    qint64 m_segmentStart = 0;
    qint64 m_elapsed = 0;
};

} // namespace app
