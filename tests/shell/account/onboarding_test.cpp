// The onboarding's story clock, hold, completion and its screen.
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/modules/onboarding/controllers/onboarding_controller.h"
#include "app/modules/onboarding/views/onboarding_view.h"

#include <QCoroTask>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace app;

namespace {

// A controller on a clock the test moves, with an instant page strip.
struct Rig {
    // The controller reads this through Options::nowMs, so adding to it passes time without any
    // real waiting.
    qint64 nowMs = 1000;
    int stores = 0;
    bool failStore = false;
    QStringList routes;
    QList<QVariant> args;
    std::unique_ptr<OnboardingController> c;

    // The hooks capture this, so a Rig has to stay at the address where it was built. A moved Rig
    // would leave its controller calling into the old object.
    Rig()
    {
        OnboardingController::Options o;
        o.nowMs = [this]() { return nowMs; };
        // Progress then changes only through the test's own tick() calls, which keeps every
        // position exact.
        o.autoTick = false;
        // Reports the new page at once and finishes without suspending, so a goToPage() awaited by
        // a test has already changed currentIndex() when it returns. c is looked up when the hook
        // runs, not when it is captured, which is why the options can be filled in before c
        // exists.
        o.animateTo = [this](int index, int) -> QCoro::Task<void> {
            c->onPageChanged(index);
            co_return;
        };
        // Throws before counting, so stores holds successful writes only.
        o.storeCompleted = [this]() {
            if (failStore)
                throw std::runtime_error("disk full");
            ++stores;
        };
        // Both lists grow together, so the argument at a position belongs to the route at the same
        // position.
        o.replaceAll = [this](const QString &route, const QVariant &a) {
            routes << route;
            args << a;
        };
        c = std::make_unique<OnboardingController>(o);
        // Runs after c is assigned, because the page hook dereferences it.
        c->onInit();
    }
    // Moves the clock in 40 ms beats, ticking each time.
    void advance(int ms)
    {
        // The last beat is cut short so that the total is exact: advance(100) moves by 40, 40 and
        // 20. Zero or a negative value moves nothing and does not tick.
        for (int done = 0; done < ms; done += 40) {
            nowMs += std::min(40, ms - done);
            c->tick();
        }
    }
};

} // namespace

// Slots that need a controller build their own Rig, so the clock, the store counter and the
// recorded routes start fresh in each of them. Awaited calls go through QCoro::waitFor, which lets
// the next line assert on the finished state.
class OnboardingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Sends QStandardPaths to test locations, away from the user's real folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // The registry is shared by the whole process, so a service left in it would reach the next
    // test.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // Pins the slide length at 5000 ms and the last index at 3, approaching the first change from
    // both sides.
    void slidesAdvanceEveryFiveSecondsAndTheLastWaits()
    {
        Rig r;
        QCOMPARE(r.c->currentIndex(), 0);
        // 4960 of 5000 ms gives 0.992, one beat before the change.
        r.advance(4960);
        QCOMPARE(r.c->currentIndex(), 0);
        QVERIFY(r.c->progress() > 0.98 && r.c->progress() < 1.0);
        // The beat that reaches 5000 ms changes the slide and puts the bar back to zero in the
        // same tick.
        r.advance(40);
        QCOMPARE(r.c->currentIndex(), 1);
        QCOMPARE(r.c->progress(), 0.0);
        r.advance(5000);
        r.advance(5000);
        QCOMPARE(r.c->currentIndex(), 3);
        // The first of these two calls fills the last bar. The second shows that more time neither
        // moves the index nor overfills it.
        r.advance(5000);
        r.advance(5000);
        // The last slide keeps a full bar and waits; nothing completes by itself.
        QCOMPARE(r.c->currentIndex(), 3);
        QCOMPARE(r.c->progress(), 1.0);
        QVERIFY(r.c->isPaused());
        QCOMPARE(r.stores, 0);
        QVERIFY(r.routes.isEmpty());
    }

    // The bar follows the clock, not the number of beats.
    void lateBeatsDoNotSlowTheBar()
    {
        Rig r;
        // A single tick after 2500 ms has to give 2500 / 5000 = 0.5. Progress counted per beat
        // would show almost nothing here.
        r.nowMs += 2500;
        r.c->tick();
        QCOMPARE(r.c->progress(), 0.5);
        r.nowMs += 2500;
        r.c->tick();
        QCOMPARE(r.c->currentIndex(), 1);
    }

    // Time spent on hold must not count: 2000 ms before it and 3000 ms after it add up to one full
    // slide.
    void holdFreezesTheSlideAndTheRestStillShows()
    {
        Rig r;
        r.advance(2000);
        r.c->pauseAutoPlay();
        // Pauses are not nested, so the single resumeAutoPlay() below undoes both calls.
        r.c->pauseAutoPlay(); // idempotent
        QVERIFY(!r.c->isTicking());
        // The clock runs on and a tick still arrives during the hold, yet the bar must stay at
        // 2000 / 5000 = 0.4.
        r.nowMs += 3000;
        r.c->tick();
        QCOMPARE(r.c->progress(), 0.4);
        r.c->resumeAutoPlay();
        // 2000 + 2960 = 4960 ms shown, still short of the change. The next 40 ms complete the
        // slide.
        r.advance(2960);
        QCOMPARE(r.c->currentIndex(), 0);
        r.advance(40);
        QCOMPARE(r.c->currentIndex(), 1);
    }

    void userNavigationRestartsTheNewSlide()
    {
        Rig r;
        r.advance(5000);
        QCOMPARE(r.c->currentIndex(), 1);
        r.advance(1000);
        // The second slide is 1000 ms in at this point. That time must be dropped, not carried
        // over to the third slide.
        QCoro::waitFor(r.c->nextOrFinish());
        QCOMPARE(r.c->currentIndex(), 2);
        QCOMPARE(r.c->progress(), 0.0);
        QVERIFY(!r.c->isPaused());
        QVERIFY(r.c->isTicking());

        QCoro::waitFor(r.c->goToPage(0));
        QCOMPARE(r.c->currentIndex(), 0);
        // Puts the bar at 1000 / 5000 = 0.2, so the check below would notice if previous() or
        // goToPage(0) restarted the slide.
        r.advance(1000);
        // Back on the first slide does nothing; the dot of the current slide
        // only pauses and resumes.
        QCoro::waitFor(r.c->previous());
        QCOMPARE(r.c->currentIndex(), 0);
        QCoro::waitFor(r.c->goToPage(0));
        QCOMPARE(r.c->progress(), 0.2);
        QVERIFY(!r.c->isPaused());
    }

    // The action numbers are the cases of the switch in completion(). Every way out stores the
    // flag once, and signing in is the one that leads to the login page.
    void completion_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("route");
        QTest::newRow("skip") << 0 << "/splash";
        QTest::newRow("sign in") << 1 << "/login";
        QTest::newRow("home") << 2 << "/splash";
        QTest::newRow("continue on last") << 3 << "/splash";
    }
    void completion()
    {
        QFETCH(int, action);
        QFETCH(QString, route);
        Rig r;
        // nextOrFinish() completes only from the last slide; elsewhere it would just turn the
        // page.
        if (action == 3)
            QCoro::waitFor(r.c->goToPage(3));
        switch (action) {
        case 0: QCoro::waitFor(r.c->skip()); break;
        case 1: QCoro::waitFor(r.c->goLoginAfterOnboarding()); break;
        case 2: QCoro::waitFor(r.c->complete(false)); break;
        default: QCoro::waitFor(r.c->nextOrFinish()); break;
        }
        QCOMPARE(r.stores, 1);
        QCOMPARE(r.routes, QStringList{route});
        if (route == QLatin1String("/splash"))
            QCOMPARE(r.args.first().toMap().value("fromOnboarding"), QVariant(true));
        QVERIFY(!r.c->isCompleting());
        QVERIFY(!r.c->isTicking());
    }

    // A press that lands while the completion runs is ignored.
    void secondPressWhileCompletingIsIgnored()
    {
        // Only the clock of this Rig is used. The controller under test is the second one, whose
        // route hook presses the button again.
        Rig r;
        OnboardingController::Options o;
        int stores = 0;
        QStringList routes;
        o.nowMs = [&]() { return r.nowMs; };
        o.autoTick = false;
        o.storeCompleted = [&]() { ++stores; };
        std::unique_ptr<OnboardingController> second;
        // The second press comes from inside the first completion, when the flag is stored but the
        // route change has not returned. The size check limits it to one extra press, so an
        // accepted press would show as two stores and two routes instead of endless recursion.
        o.replaceAll = [&](const QString &route, const QVariant &) {
            routes << route;
            if (routes.size() == 1)
                QCoro::waitFor(second->goLoginAfterOnboarding());
        };
        second = std::make_unique<OnboardingController>(o);
        second->onInit();
        QCoro::waitFor(second->goLoginAfterOnboarding());
        QCOMPARE(stores, 1);
        QCOMPARE(routes, QStringList{"/login"});
    }

    // A failed write has to reach the caller, leave the route alone and clear the completing
    // state, so that a second attempt can succeed.
    void failedStoreLeavesTheScreenUsable()
    {
        Rig r;
        r.failStore = true;
        bool threw = false;
        try {
            // The exception is caught inside the coroutine to record its type; any other type ends
            // in the outer catch and fails on threw. The closure is a temporary that lives until
            // waitFor returns, which keeps its captures valid while the coroutine runs.
            QCoro::waitFor([&]() -> QCoro::Task<void> {
                try {
                    co_await r.c->skip();
                } catch (const std::runtime_error &) {
                    threw = true;
                }
            }());
        } catch (...) {
        }
        QVERIFY(threw);
        QVERIFY(!r.c->isCompleting());
        QVERIFY(r.routes.isEmpty());
        r.failStore = false;
        QCoro::waitFor(r.c->skip());
        QCOMPARE(r.routes, QStringList{"/splash"});
    }

    void flagIsReadFromPreferences()
    {
        // Removed at the start as well as at the end, because a failed check returns early and
        // would leave the key behind for the next run. A missing key reads as not completed.
        QSettings().remove(OnboardingController::completedKey());
        QVERIFY(!OnboardingController::isCompleted());
        QSettings().setValue(OnboardingController::completedKey(), true);
        QVERIFY(OnboardingController::isCompleted());
        QSettings().remove(OnboardingController::completedKey());
    }

    // The compact form depends on height, not width: 700 is under the limit of 720, while 844 is
    // over it at both other widths.
    void screen_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("390") << 390 << 700;
        QTest::newRow("800") << 800 << 844;
        QTest::newRow("1280") << 1280 << 844;
    }
    void screen()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        Rig r;
        // Declared after the Rig so that it is destroyed first, as it was given a bare pointer to
        // the controller.
        OnboardingView v(r.c.get());
        v.resize(width, height);
        v.show();
        QCoreApplication::processEvents();
        QCOMPARE(v.isCompact(), height < 720);
        QVERIFY(!v.backButton()->isEnabled());
        QVERIFY(v.continueButton()->isVisible());
        QVERIFY(!v.loginButton()->isVisible());
        QCOMPARE(v.findChild<QLabel *>("onboarding_badge")->text(), QStringLiteral("NOUVEAU"));
        // Half of the first slide, so the saved picture shows a half-filled bar.
        r.advance(2500);
        testsupport::saveShot(&v, QStringLiteral("onboarding_%1").arg(width));
        QCoro::waitFor(r.c->goToPage(3));
        QCoreApplication::processEvents();
        QVERIFY(v.loginButton()->isVisible());
        QVERIFY(v.homeButton()->isVisible());
        QVERIFY(!v.continueButton()->isVisible());
        QVERIFY(v.backButton()->isEnabled());
        testsupport::saveShot(&v, QStringLiteral("onboarding_last_%1").arg(width));
        QTest::mouseClick(v.loginButton(), Qt::LeftButton);
        // Retried because the click only starts the completion, which may finish after mouseClick
        // returns.
        QTRY_COMPARE(r.routes, QStringList{"/login"});
    }

    // Holding the pointer down pauses after the long-press delay; release resumes.
    void holdOnScreenPauses()
    {
        Rig r;
        OnboardingView v(r.c.get());
        v.resize(800, 844);
        v.show();
        QWidget *pages = v.findChild<QWidget *>("onboarding_pages");
        QTest::mousePress(pages, Qt::LeftButton, {}, QPoint(100, 100));
        // Waits out the real long-press delay, which the test clock does not control. The release
        // is checked without a retry, so it has to resume at once.
        QTRY_VERIFY(r.c->isPaused());
        QTest::mouseRelease(pages, Qt::LeftButton, {}, QPoint(100, 100));
        QVERIFY(!r.c->isPaused());
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a source file instead
// of a header.
TAVELO_TEST(OnboardingTest)
#include "onboarding_test.moc"
