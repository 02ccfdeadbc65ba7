/*
 * Drives a real Router over a QStackedWidget with a small set of routes and checks its route
 * stack, the visible page and the lifetime of what a route's binding registers. init() builds a
 * new router for each test and cleanup() takes it down, with the shared ServiceRegistry cleared on
 * both sides. The "/screen" route shows when a controller is created and destroyed. The "/loading"
 * route goes further: its page starts a coroutine that stays suspended until the test emits an
 * answer, so a test can leave the route first and then see whether the late answer still has an
 * effect.
 */
#include "tests/support/test_registry.h"

#include "tests/support/fake_ui_port.h"

#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/shell/kit/controller_base.h"

#include <QCoroSignal>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>

#include <memory>
#include <vector>

using app::Router;
using app::RouteDefinition;

namespace {

// Counts its live instances, so a test can see that the controller was destroyed without holding a
// pointer to it.
struct ScreenController {
    static inline int alive = 0;
    ScreenController() { ++alive; }
    ~ScreenController() { --alive; }
};

// Registers only a factory. The controller is built for the page by the find() in the "/screen"
// page builder.
class ScreenBinding : public app::Binding {
public:
    void dependencies() override
    {
        app::ServiceRegistry::instance().lazyPut<ScreenController>([]() { return std::make_unique<ScreenController>(); },
                                                                  app::RegistryOptions{false, {}});
    }
};

// What a screen's load waits for; the test answers it when it chooses.
class PendingAnswer : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void answered(const QString &value);
};

// A QCoro task starts running when it is called, so the coroutine is already listening for the
// signal when this returns. An answer emitted before the call would be missed.
QCoro::Task<QString> answerOf(PendingAnswer *pending)
{
    const QString value = co_await qCoro(pending, &PendingAnswer::answered);
    co_return value;
}

// A screen controller whose load writes what it gets and tells the user.
class LoadingController : public app::ControllerBase {
public:
    // Static, because the tests read these after the controller may have been destroyed. init()
    // resets both, or counts would carry over from one test to the next.
    static inline QStringList written;
    static inline int closings = 0;
    LoadingController()
    {
        // Counts every emission, so a controller closed twice would show as 2 and fail the tests
        // that expect exactly 1.
        connect(this, &ControllerBase::closedChanged, this, []() { ++closings; });
    }
    void load(QCoro::Task<QString> answer)
    {
        // Both effects sit in the callback: a text in written and a notice through ui(). The tests
        // look at both to tell whether a late answer got through.
        whenDone(std::move(answer), [this](QString value) {
            written << value;
            ui().notify(value, QString(), app::WriteOutcome::Tone::Success);
        });
    }
};

class LoadingBinding : public app::Binding {
public:
    void dependencies() override
    {
        app::ServiceRegistry::instance().lazyPut<LoadingController>(
            []() { return std::make_unique<LoadingController>(); }, app::RegistryOptions{false, {}});
    }
};

// Redirects to a fixed target, or lets the route show when the target is empty.
class RedirectGuard : public app::RouteGuard {
public:
    explicit RedirectGuard(QString to)
        : m_to(std::move(to))
    {
    }
    std::optional<QString> redirect(const QString &) override
    {
        if (m_to.isEmpty())
            return std::nullopt;
        return m_to;
    }

private:
    QString m_to;
};

QWidget *page(const QString &name)
{
    // The object name carries the route name, which is how the tests recognise the page that the
    // stack currently shows.
    auto *label = new QLabel(name);
    label->setObjectName(name);
    return label;
}

// A plain route with no binding and no guards. makeRouter() takes such a definition and fills in
// the fields that the special routes need.
RouteDefinition route(const QString &name)
{
    return RouteDefinition{name, [name]() { return page(name); }, nullptr, {}};
}

} // namespace

class RouterTest : public QObject {
    Q_OBJECT
private:
    // Declared before the router, which is given a raw pointer to it. Members are destroyed in
    // reverse order, so the router goes first even without cleanup().
    std::unique_ptr<QStackedWidget> stack;
    std::unique_ptr<Router> router;
    // Read when a guard is created, not when the routes are set up, so a test can change it
    // between two navigations.
    QString guardTarget;
    // Each "/loading" page built: the controller it got and its pending load.
    std::vector<QPointer<LoadingController>> loaders;
    // Held by pointer because a suspended coroutine keeps the raw address. When a second
    // "/loading" page makes the vector grow, the objects themselves must not move. The test owns
    // them, so they also outlive the controller that waits on them.
    std::vector<std::unique_ptr<PendingAnswer>> pendings;

    void makeRouter()
    {
        stack = std::make_unique<QStackedWidget>();
        std::vector<RouteDefinition> routes{route(QStringLiteral("/a")), route(QStringLiteral("/b")),
                                            route(QStringLiteral("/login"))};
        RouteDefinition screen = route(QStringLiteral("/screen"));
        screen.binding = []() { return std::make_unique<ScreenBinding>(); };
        // The find() is called for its effect: it makes the registry build the controller. Its
        // result is not needed by the page.
        screen.page = []() {
            app::ServiceRegistry::instance().find<ScreenController>();
            return page(QStringLiteral("/screen"));
        };
        routes.push_back(screen);
        // Its page starts a load that waits for the test's answer.
        RouteDefinition loading = route(QStringLiteral("/loading"));
        loading.binding = []() { return std::make_unique<LoadingBinding>(); };
        // Adds one entry to loaders and one to pendings on each build, so the same index in both
        // belongs to the same page. front() is the first page built and back() the latest.
        loading.page = [this]() {
            auto *controller = app::ServiceRegistry::instance().find<LoadingController>();
            loaders.push_back(controller);
            pendings.push_back(std::make_unique<PendingAnswer>());
            controller->load(answerOf(pendings.back().get()));
            return page(QStringLiteral("/loading"));
        };
        routes.push_back(loading);
        RouteDefinition guarded = route(QStringLiteral("/guarded"));
        // The lambda captures this and makes a new guard from the guardTarget of that moment.
        guarded.guards.push_back([this]() { return std::make_unique<RedirectGuard>(guardTarget); });
        routes.push_back(guarded);
        // The last two arguments are the name and page builder of the route used for names that
        // are not in the list.
        router = std::make_unique<Router>(stack.get(), routes, QStringLiteral("/error"),
                                          []() { return page(QStringLiteral("/error")); });
    }

private Q_SLOTS:
    void init()
    {
        // The registry is a process-wide singleton, so it is emptied before the new router can
        // register anything in it.
        app::ServiceRegistry::instance().clear();
        guardTarget.clear();
        loaders.clear();
        pendings.clear();
        LoadingController::written.clear();
        LoadingController::closings = 0;
        makeRouter();
    }
    void cleanup()
    {
        // The router goes before the stack it points to, and the registry is emptied once no route
        // is left.
        router.reset();
        stack.reset();
        app::ServiceRegistry::instance().clear();
    }

    void pushBackAndResult()
    {
        router->offAllNamed(QStringLiteral("/a"));
        QVariant result;
        // The callback writes to a local by reference. The comparison right after back(true) needs
        // it to have run inside that call, with no event loop turn in between.
        router->toNamed(QStringLiteral("/b"), 5, [&](const QVariant &r) { result = r; });
        QCOMPARE(router->stackNames(), (QStringList{"/a", "/b"}));
        QCOMPARE(router->arguments().toInt(), 5);
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("/b"));
        router->back(true);
        QCOMPARE(result, QVariant(true));
        QCOMPARE(router->currentRoute(), QStringLiteral("/a"));
        // Checked without waiting: the popped page must have left the widget stack by the time
        // back() returns.
        QCOMPARE(stack->count(), 1);
        router->back(); // the last route stays
        QCOMPARE(router->depth(), 1);
    }

    void pushOfCurrentRouteIsIgnored()
    {
        // The route is already on top, so the push must add no second copy and the depth stays 1.
        router->offAllNamed(QStringLiteral("/a"));
        router->toNamed(QStringLiteral("/a"));
        QCOMPARE(router->depth(), 1);
    }

    void unknownRouteShowsErrorPage()
    {
        // The requested name is not kept: currentRoute() gives the name of the error route, not
        // "/nowhere".
        router->offAllNamed(QStringLiteral("/nowhere"));
        QCOMPARE(router->currentRoute(), QStringLiteral("/error"));
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("/error"));
    }

    void offAllReplacesTheStack()
    {
        router->offAllNamed(QStringLiteral("/a"));
        router->toNamed(QStringLiteral("/b"));
        router->offAllNamed(QStringLiteral("/login"));
        QCOMPARE(router->stackNames(), QStringList{QStringLiteral("/login")});
        // Retries while events are processed, as the replaced pages may leave the widget stack
        // later than their names leave the route stack.
        QTRY_COMPARE(stack->count(), 1);
    }

    void bindingRegistrationsLeaveWithTheRoute()
    {
        router->offAllNamed(QStringLiteral("/a"));
        router->toNamed(QStringLiteral("/screen"));
        // The push ran the binding and then the page's find(), so one instance exists. After
        // back() both the instance and its registration must be gone.
        QCOMPARE(ScreenController::alive, 1);
        router->back();
        QCOMPARE(ScreenController::alive, 0);
        QVERIFY(!app::ServiceRegistry::instance().isRegistered<ScreenController>());
    }

    void guardRedirects()
    {
        router->offAllNamed(QStringLiteral("/a"));
        // The guarded route is tried twice: with a target the push ends on "/login", and with the
        // target cleared the guard returns nothing and the route itself shows.
        guardTarget = QStringLiteral("/login");
        router->toNamed(QStringLiteral("/guarded"));
        QCOMPARE(router->currentRoute(), QStringLiteral("/login"));
        guardTarget.clear();
        router->offAllNamed(QStringLiteral("/guarded"));
        QCOMPARE(router->currentRoute(), QStringLiteral("/guarded"));
    }

    void queryPartIsReadable()
    {
        // The part after "?" takes no part in finding the route: the name is "/a" and id=42 is
        // read from currentQuery().
        router->offAllNamed(QStringLiteral("/a?id=42"));
        QCOMPARE(router->currentRoute(), QStringLiteral("/a"));
        QCOMPARE(router->currentQuery().queryItemValue(QStringLiteral("id")), QStringLiteral("42"));
    }

    // Every way of leaving a route closes the controller its binding made:
    // the load it still waits for writes nothing and tells nothing.
    void leftRouteClosesItsControllerBeforeALateAnswer_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::newRow("back") << QStringLiteral("back");
        QTest::newRow("until") << QStringLiteral("until");
        QTest::newRow("replace") << QStringLiteral("replace");
        QTest::newRow("replace all") << QStringLiteral("replaceAll");
    }
    void leftRouteClosesItsControllerBeforeALateAnswer()
    {
        QFETCH(QString, leave);
        testsupport::FakeUiPort ui;
        router->offAllNamed(QStringLiteral("/a"));
        router->toNamed(QStringLiteral("/loading"));
        QCOMPARE(loaders.size(), size_t(1));
        // Shows that the controller is open before the route is left, so the closing counted below
        // comes from leaving it.
        QVERIFY(!loaders.front()->closed());
        if (leave == QLatin1String("back"))
            router->back();
        else if (leave == QLatin1String("until"))
            router->until(QStringLiteral("/a"));
        else if (leave == QLatin1String("replace"))
            router->offNamed(QStringLiteral("/b"));
        else
            router->offAllNamed(QStringLiteral("/login"));
        QCOMPARE(LoadingController::closings, 1);
        // The sender still exists, so this resumes the waiting coroutine even though its route has
        // gone. Processing events then runs what was queued, so that the empty lists below are
        // checked after the answer had its chance.
        Q_EMIT pendings.front()->answered(QStringLiteral("trop tard"));
        QCoreApplication::processEvents();
        QVERIFY(LoadingController::written.isEmpty());
        QVERIFY(ui.notices.isEmpty());
        QVERIFY(!app::ServiceRegistry::instance().isRegistered<LoadingController>());
    }

    // A route replaced by itself gets a controller of its own: the old one
    // is closed and goes, the new page's is open and its answer lands.
    void routeReplacedByItselfGetsItsOwnOpenController_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("replace") << false;
        QTest::newRow("replace all") << true;
    }
    void routeReplacedByItselfGetsItsOwnOpenController()
    {
        QFETCH(bool, all);
        testsupport::FakeUiPort ui;
        router->offAllNamed(QStringLiteral("/a"));
        router->toNamed(QStringLiteral("/loading"));
        // Kept as a raw address, because the QPointer in loaders turns null once the controller is
        // destroyed. It is only compared, never dereferenced.
        LoadingController *first = loaders.front().data();
        if (all)
            router->offAllNamed(QStringLiteral("/loading"));
        else
            router->offNamed(QStringLiteral("/loading"));
        QCOMPARE(loaders.size(), size_t(2));
        QVERIFY(loaders.back());
        QVERIFY(loaders.back().data() != first);
        QVERIFY(loaders.front().isNull());
        QVERIFY(!loaders.back()->closed());
        QCOMPARE(LoadingController::closings, 1);
        // Both loads are answered, the old one first. Only the second text may arrive, so written
        // holds one entry and there is one notice.
        Q_EMIT pendings.front()->answered(QStringLiteral("ancienne"));
        Q_EMIT pendings.back()->answered(QStringLiteral("nouvelle"));
        QCoreApplication::processEvents();
        QCOMPARE(LoadingController::written, QStringList{QStringLiteral("nouvelle")});
        QCOMPARE(ui.notices.size(), 1);
        // Replacing only the top route keeps "/a" below it, while replacing all leaves "/loading"
        // alone.
        QCOMPARE(router->stackNames(), all ? QStringList{QStringLiteral("/loading")}
                                           : (QStringList{QStringLiteral("/a"), QStringLiteral("/loading")}));
    }

    void untilPopsToTheNamedRoute()
    {
        router->offAllNamed(QStringLiteral("/a"));
        router->toNamed(QStringLiteral("/b"));
        router->toNamed(QStringLiteral("/login"));
        QStringList popped;
        // The signal carries the route uncovered by each pop. From /a, /b, /login, the first pop
        // uncovers "/b" and the second "/a", so until() is seen to pop one route at a time.
        connect(router.get(), &Router::didPopNext, this, [&](const QString &n) { popped << n; });
        router->until(QStringLiteral("/a"));
        QCOMPARE(router->stackNames(), QStringList{QStringLiteral("/a")});
        QCOMPARE(popped, (QStringList{"/b", "/a"}));
    }
};

// The .moc include after this is needed because classes with Q_OBJECT, PendingAnswer among them,
// are defined in this .cpp.
TAVELO_TEST(RouterTest)
#include "router_test.moc"
