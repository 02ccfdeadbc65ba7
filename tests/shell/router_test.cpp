#include "tests/support/test_registry.h"

#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTest>

using app::Router;
using app::RouteDefinition;

namespace {

struct ScreenController {
    static inline int alive = 0;
    ScreenController() { ++alive; }
    ~ScreenController() { --alive; }
};

class ScreenBinding : public app::Binding {
public:
    void dependencies() override
    {
        app::ServiceRegistry::instance().lazyPut<ScreenController>([]() { return std::make_unique<ScreenController>(); },
                                                                  app::RegistryOptions{false, {}});
    }
};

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
    auto *label = new QLabel(name);
    label->setObjectName(name);
    return label;
}

RouteDefinition route(const QString &name)
{
    return RouteDefinition{name, [name]() { return page(name); }, nullptr, {}};
}

} // namespace

class RouterTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QStackedWidget> stack;
    std::unique_ptr<Router> router;
    QString guardTarget;

    void makeRouter()
    {
        stack = std::make_unique<QStackedWidget>();
        std::vector<RouteDefinition> routes{route(QStringLiteral("/a")), route(QStringLiteral("/b")),
                                            route(QStringLiteral("/login"))};
        RouteDefinition screen = route(QStringLiteral("/screen"));
        screen.binding = []() { return std::make_unique<ScreenBinding>(); };
        screen.page = []() {
            app::ServiceRegistry::instance().find<ScreenController>();
            return page(QStringLiteral("/screen"));
        };
        routes.push_back(screen);
        RouteDefinition guarded = route(QStringLiteral("/guarded"));
        guarded.guards.push_back([this]() { return std::make_unique<RedirectGuard>(guardTarget); });
        routes.push_back(guarded);
        router = std::make_unique<Router>(stack.get(), routes, QStringLiteral("/error"),
                                          []() { return page(QStringLiteral("/error")); });
    }

private Q_SLOTS:
    void init()
    {
        app::ServiceRegistry::instance().clear();
        guardTarget.clear();
        makeRouter();
    }
    void cleanup()
    {
        router.reset();
        stack.reset();
        app::ServiceRegistry::instance().clear();
    }

    void pushBackAndResult()
    {
        router->offAllNamed(QStringLiteral("/a"));
        QVariant result;
        router->toNamed(QStringLiteral("/b"), 5, [&](const QVariant &r) { result = r; });
        QCOMPARE(router->stackNames(), (QStringList{"/a", "/b"}));
        QCOMPARE(router->arguments().toInt(), 5);
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("/b"));
        router->back(true);
        QCOMPARE(result, QVariant(true));
        QCOMPARE(router->currentRoute(), QStringLiteral("/a"));
        QCOMPARE(stack->count(), 1);
        router->back(); // the last route stays
        QCOMPARE(router->depth(), 1);
    }

    void pushOfCurrentRouteIsIgnored()
    {
        router->offAllNamed(QStringLiteral("/a"));
        router->toNamed(QStringLiteral("/a"));
        QCOMPARE(router->depth(), 1);
    }

    void unknownRouteShowsErrorPage()
    {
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
        QTRY_COMPARE(stack->count(), 1);
    }

    void bindingRegistrationsLeaveWithTheRoute()
    {
        router->offAllNamed(QStringLiteral("/a"));
        router->toNamed(QStringLiteral("/screen"));
        QCOMPARE(ScreenController::alive, 1);
        router->back();
        QCOMPARE(ScreenController::alive, 0);
        QVERIFY(!app::ServiceRegistry::instance().isRegistered<ScreenController>());
    }

    void guardRedirects()
    {
        router->offAllNamed(QStringLiteral("/a"));
        guardTarget = QStringLiteral("/login");
        router->toNamed(QStringLiteral("/guarded"));
        QCOMPARE(router->currentRoute(), QStringLiteral("/login"));
        guardTarget.clear();
        router->offAllNamed(QStringLiteral("/guarded"));
        QCOMPARE(router->currentRoute(), QStringLiteral("/guarded"));
    }

    void queryPartIsReadable()
    {
        router->offAllNamed(QStringLiteral("/a?id=42"));
        QCOMPARE(router->currentRoute(), QStringLiteral("/a"));
        QCOMPARE(router->currentQuery().queryItemValue(QStringLiteral("id")), QStringLiteral("42"));
    }

    void untilPopsToTheNamedRoute()
    {
        router->offAllNamed(QStringLiteral("/a"));
        router->toNamed(QStringLiteral("/b"));
        router->toNamed(QStringLiteral("/login"));
        QStringList popped;
        connect(router.get(), &Router::didPopNext, this, [&](const QString &n) { popped << n; });
        router->until(QStringLiteral("/a"));
        QCOMPARE(router->stackNames(), QStringList{QStringLiteral("/a")});
        QCOMPARE(popped, (QStringList{"/b", "/a"}));
    }
};

TAVELO_TEST(RouterTest)
#include "router_test.moc"
