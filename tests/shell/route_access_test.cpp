/*
 * Checks who may open which route, first on the application's own tables and then on a running
 * router. The table tests compare the route list with the sign-in guard's public names, the
 * features' steps with the synchronisation order, and the home names with the routes. The last
 * test signs in with one permission, installs the application's access rule on a small router and
 * tries to open a guarded page, watching the current route, the page builder, the back end and the
 * snackbar. It replaces application-wide state, so it has to put that back before its local
 * objects go.
 */
#include "tests/services/session_fixture.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/services/sync/sync_service.h"
#include "app/shell/my_app.h"
#include "app/shell/route_guards.h"
#include "app/startup/app_pages.h"
#include "app/translations/app_locale.h"
#include "app/translations/current_locale.h"
#include "app/widgets/animation_clock.h"
#include "app/widgets/app_snackbar.h"
#include "app/widgets/snackbar_helper.h"
#include "app/widgets/window_overlay.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>

using namespace app;

class RouteAccessTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after each test function and after each data row, so a session registered
    // by one row is not found by the next.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // Every route says who may open it, and the sign-in guard agrees on
    // which routes are public.
    void everyRouteDeclaresItsAccess()
    {
        // The agreement is checked in both directions: a non-public route must be missing from the
        // guard's list inside the loop, and the public ones gathered here must be present in it
        // afterwards.
        QStringList publicRoutes;
        for (const RouteDefinition &route : AppPages::routes()) {
            QVERIFY2(route.access.kind != RouteAccess::Kind::Unset, qPrintable(route.name));
            // A permission rule with an empty key would name no right to check, so it counts as
            // undeclared too.
            if (route.access.kind == RouteAccess::Kind::Permission)
                QVERIFY2(!route.access.key.isEmpty(), qPrintable(route.name));
            if (route.access.kind == RouteAccess::Kind::Public)
                publicRoutes << route.name;
            else
                QVERIFY2(!AuthRequiredMiddleware::publicRoutes().contains(route.name), qPrintable(route.name));
        }
        for (const QString &name : publicRoutes)
            QVERIFY2(AuthRequiredMiddleware::publicRoutes().contains(name), qPrintable(name));
    }

    // A step a feature declares stands in the engine's run order.
    void everyDeclaredStepIsInTheRunOrder()
    {
        // The check goes one way: a step in the run order that no feature declares passes.
        for (const FeatureModule &feature : AppPages::features()) {
            for (const QString &step : feature.syncSteps)
                QVERIFY2(SyncService::runOrder().contains(step), qPrintable(feature.name + QLatin1Char(' ') + step));
        }
    }

    void roleHomeRoutesOpenTheFrame()
    {
        QStringList names;
        for (const RouteDefinition &route : AppPages::routes())
            names << route.name;
        for (const char *home : {"/home", "/parent-dashboard", "/enseignant-dashboard"})
            QVERIFY2(names.contains(QLatin1String(home)), home);
    }

    // A signed-in user without the route's key stays where they are, sees
    // "Accès refusé"; nothing is built and the back end hears nothing.
    void routeBehindAKeyOpensOnlyForItsHolder_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<bool>("opens");
        // The refused user does hold a key, just a different one, so the row shows that the
        // particular key matters and not merely having some permission.
        QTest::newRow("without the key") << QStringList{"afficher_eleve"} << false;
        QTest::newRow("with the key") << QStringList{"afficher_classe"} << true;
    }
    void routeBehindAKeyOpensOnlyForItsHolder()
    {
        QFETCH(QStringList, held);
        QFETCH(bool, opens);
        sessiontest::SessionFixture f;
        // Set before signIn(), so that the session starts with these permissions.
        f.routes->state().permissions = held;
        f.connect();
        f.start();
        QCOMPARE(f.signIn().value("success").toBool(), true);
        // The registry takes over the session here; f.session has been moved from and must not be
        // used after this line.
        ServiceRegistry::instance().put<JwtApiService>(std::move(f.session));

        // The expected message below is French, so the locale is fixed rather than taken from the
        // machine.
        CurrentLocale::instance().setLocale(AppLocale::frFR());
        QWidget window;
        // In manual mode time moves by the advance() calls below, so the result does not depend on
        // how fast the test runs.
        AnimationClock clock{AnimationClock::Mode::Manual};
        AnimationClock *previous = AnimationClock::current();
        AnimationClock::setCurrent(&clock);
        window.resize(800, 600);
        window.show();
        QApplication::setActiveWindow(&window);
        WindowOverlay::setApplicationHost(&window);
        auto *stack = new QStackedWidget(&window);
        // Counts the calls of the "/classes" builder, which shows whether a refused page was
        // created and then thrown away.
        int built = 0;
        std::vector<RouteDefinition> routes;
        routes.push_back({QStringLiteral("/start"), []() -> QWidget * { return new QLabel(QStringLiteral("start")); },
                          {}, {}, RouteAccess::signedIn()});
        routes.push_back({QStringLiteral("/classes"),
                          [&built]() -> QWidget * {
                              ++built;
                              return new QLabel(QStringLiteral("classes"));
                          },
                          {}, {}, RouteAccess::permission(QStringLiteral("afficher_classe"))});
        Router router(stack, routes, QStringLiteral("/unknown"), []() { return new QLabel(); });
        // Installed before the first navigation, so "/start" passes through the rule as well; it
        // asks just for a signed-in user.
        MyApp::installAccessRule(router);
        router.offAllNamed(QStringLiteral("/start"));
        // Drops the sign-in traffic, so the count of 0 below is about the navigation alone.
        f.backend.clearRequests();

        router.toNamed(QStringLiteral("/classes"));
        clock.advance(16);
        QCOMPARE(router.currentRoute(), opens ? QStringLiteral("/classes") : QStringLiteral("/start"));
        QCOMPARE(built, opens ? 1 : 0);
        // Holds for both rows: the decision is made from what the session already knows, without
        // asking the server.
        QCOMPARE(f.backend.requests().size(), 0);
        AppSnackbar *bar = SnackbarHelper::current();
        if (opens) {
            QVERIFY(!bar);
        } else {
            QVERIFY(bar);
            QCOMPARE(bar->message(), QStringLiteral("Accès refusé"));
            QCOMPARE(bar->background(), SnackbarHelper::defaultColor());
        }
        clock.advance(5000);
        // The host window and the clock are locals, so the global pointers to them are cleared
        // before they are destroyed.
        WindowOverlay::setApplicationHost(nullptr);
        // The previous clock was read after this one was constructed, so it could be this very
        // clock; putting it back would then leave a pointer to a destroyed object, and null is set
        // instead.
        AnimationClock::setCurrent(previous == &clock ? nullptr : previous);
        CurrentLocale::instance().setLocale(std::nullopt);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included at the end,
// after the class is defined.
TAVELO_TEST(RouteAccessTest)
#include "route_access_test.moc"
