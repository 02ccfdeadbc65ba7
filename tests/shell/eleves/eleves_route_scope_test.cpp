// The students list on its route: a page closing above it refreshes the
// list, and the widget port hands back the result a route is closed with.
#include "tests/shell/eleves/eleves_controller_world.h"
#include "tests/support/test_registry.h"

#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/modules/eleves/views/eleves_route_scope.h"
#include "app/shell/kit/widget_ui_port.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTest>

#include <memory>

using namespace app;

namespace {

// The list's controller on the test's stand-in, for the route's life.
class ElevesScopeTestBinding : public Binding
{
public:
    explicit ElevesScopeTestBinding(std::shared_ptr<elevesctl::FakeEleveSource> source) : m_source(std::move(source)) {}
    void dependencies() override
    {
        auto source = m_source;
        ServiceRegistry::instance().lazyPut<EleveApiController>(
            [source]() {
                auto controller = std::make_unique<EleveApiController>(source);
                controller->onInit(1280);
                return controller;
            },
            RegistryOptions{false, {}});
    }

private:
    std::shared_ptr<elevesctl::FakeEleveSource> m_source;
};

struct ScopeWorld
{
    ScopeWorld()
        : source(std::make_shared<elevesctl::FakeEleveSource>())
        , stack(std::make_unique<QStackedWidget>())
    {
        std::vector<RouteDefinition> routes;
        RouteDefinition list;
        list.name = EleveApiController::kRoute;
        list.access = RouteAccess::publicRoute();
        list.page = []() { return new ElevesRouteScope(new QLabel(QStringLiteral("élèves"))); };
        auto shared = source;
        list.binding = [shared]() { return std::make_unique<ElevesScopeTestBinding>(shared); };
        routes.push_back(list);
        RouteDefinition detail;
        detail.name = EleveApiController::kDetailRoute;
        detail.access = RouteAccess::publicRoute();
        detail.page = []() { return new QLabel(QStringLiteral("fiche")); };
        routes.push_back(detail);
        router = std::make_unique<Router>(stack.get(), routes, QStringLiteral("/error"),
                                          []() { return new QLabel(QStringLiteral("?")); });
        Router::setCurrent(router.get());
        stack->resize(800, 600);
        stack->show();
    }
    ~ScopeWorld()
    {
        Router::setCurrent(nullptr);
        ServiceRegistry::instance().clear();
    }

    std::shared_ptr<elevesctl::FakeEleveSource> source;
    testsupport::FakeUiPort ui;
    std::unique_ptr<QStackedWidget> stack;
    std::unique_ptr<Router> router;
};

} // namespace

class ElevesRouteScopeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Back on the list, its controller reads the rights, the form data and
    // the list again; a page pushed above a page that is not the list
    // changes nothing.
    void pageClosedAboveRefreshesTheList()
    {
        ScopeWorld w;
        w.router->offAllNamed(EleveApiController::kRoute);
        QVERIFY(w.stack->findChild<ElevesRouteScope *>());
        w.router->toNamed(EleveApiController::kDetailRoute);
        w.source->serverCalls.clear();
        w.router->back();
        QTRY_VERIFY(!w.source->serverCalls.isEmpty());
        auto *controller = ServiceRegistry::instance().findOrNull<EleveApiController>();
        QVERIFY(controller);
        QTRY_VERIFY(!controller->isFetching());
        QCOMPARE(controller->eleves().size(), 2);
    }

    // The widget port's awaited route: the result it is closed with, none
    // when it is dropped without one.
    void navigateForResult()
    {
        ScopeWorld w;
        WidgetUiPort port;
        w.router->offAllNamed(EleveApiController::kRoute);
        QCoro::Task<QVariant> opened = port.navigateForResult(EleveApiController::kDetailRoute, QVariantMap{});
        QCOMPARE(w.router->currentRoute(), EleveApiController::kDetailRoute);
        w.router->back(true);
        QCOMPARE(QCoro::waitFor(std::move(opened)), QVariant(true));

        QCoro::Task<QVariant> dropped = port.navigateForResult(EleveApiController::kDetailRoute, QVariantMap{});
        w.router->offAllNamed(EleveApiController::kRoute);
        QVERIFY(!QCoro::waitFor(std::move(dropped)).isValid());
    }
};

TAVELO_TEST(ElevesRouteScopeTest)
#include "eleves_route_scope_test.moc"
