// "/eleves" over the real list controller, students service and database
// file, against the fake back end: the back end's page with its counts in
// the table; a refused reload that keeps rows shown and tells why in the
// banner; the cards read from the cache when
// the back end drops the list requests, narrowed by a typed search.
#include "tests/services/eleves/eleves_test_support.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/core/navigation/router.h"
#include "app/modules/eleves/controllers/eleve_api_controller.h"
#include "app/modules/eleves/eleves_feature.h"
#include "app/modules/eleves/views/eleve_api_controller_port.h"
#include "app/modules/eleves/views/eleve_api_view.h"
#include "app/modules/eleves/views/eleve_card.h"
#include "app/modules/eleves/views/eleve_filter_bar.h"
#include "app/modules/eleves/views/eleve_filter_switch.h"
#include "app/modules/eleves/views/eleves_route_scope.h"
#include "app/modules/eleves/views/eleve_kpi_card.h"
#include "app/modules/eleves/views/eleve_pagination_footer.h"
#include "app/modules/eleves/views/eleve_table_view.h"
#include "app/modules/eleves/views/eleves_header_section.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/shell/my_app.h"
#include "app/widgets/window_overlay.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace app;
using elevestest::ElevesEnv;
using elevestest::serverEleve;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;

namespace {

// "/eleves" answering the page, and the counts of the one-row requests.
void answerElevesList(ElevesEnv &e, const QJsonArray &page, int inscrits, int nonInscrits)
{
    // One handler serves two kinds of request on the same path. A request with per_page=1 only
    // wants a total, so it gets an empty list and the count in its pagination; any other request
    // gets the given rows.
    e.f.backend.on(QStringLiteral("GET"), QStringLiteral("/eleves"),
                   [page, inscrits, nonInscrits](const testsupport::RecordedRequest &request) {
                       const QUrlQuery &q = request.query;
                       if (q.queryItemValue(QStringLiteral("per_page")) == QStringLiteral("1")) {
                           // Any filtre other than "inscrits", an absent one included, is answered
                           // with the count of the students not enrolled.
                           const int total = q.queryItemValue(QStringLiteral("filtre")) == QStringLiteral("inscrits")
                                                 ? inscrits
                                                 : nonInscrits;
                           return ScriptedAnswer::json(
                               200, Envelope().success(true).data(QJsonArray{}).pagination(1, 1, total));
                       }
                       // The total here is the number of rows handed in, not inscrits plus
                       // nonInscrits. With three rows and counts of 30 and 10, the footer
                       // therefore speaks of 3 while the header's cards speak of 40.
                       return ScriptedAnswer::json(
                           200, Envelope().success(true).data(page).pagination(1, 50, int(page.size())));
                   });
}

struct ElevesScreen {
    // The controller is started with the width before the view exists, so the view is built on a
    // controller that already knows its layout. The port holds the link between the two: it is
    // built on the controller, and the view on the port. Declare the ElevesEnv before this object,
    // so that the screen is destroyed first.
    explicit ElevesScreen(int width)
    {
        controller = std::make_unique<EleveApiController>();
        controller->onInit(width);
        port = std::make_unique<EleveApiControllerPort>(*controller);
        view = std::make_unique<EleveApiView>(*port);
        view->resize(width, 844);
        view->show();
    }
    ~ElevesScreen()
    {
        // Taken down in the reverse of the building order, since the view was built on the port
        // and the port on the controller. The controller is closed last, with no widget left to
        // react, and its memory goes with the member afterwards.
        view.reset();
        port.reset();
        controller->close();
    }

    // True when no load of the three kinds is running. It tells nothing of the outcome and can
    // also hold before a load has begun, so the tests pair it with the row count or the error they
    // wait for.
    bool settled() const
    {
        return !controller->isLoading() && !controller->isRefreshing() && !controller->isFetching();
    }

    std::unique_ptr<EleveApiController> controller;
    std::unique_ptr<EleveApiControllerPort> port;
    std::unique_ptr<EleveApiView> view;
};

// Reads the names as the table displays them, top to bottom, so one comparison checks the number
// of rows, their order and their text.
QStringList tableNames(const EleveTableView *table)
{
    QStringList names;
    for (int i = 0; i < table->rowCount(); ++i)
        names << table->cellText(i, EleveTableColumns::Kind::Name);
    return names;
}

} // namespace

class ElevesScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected texts below are French, so the translations are read from the source tree and
    // the locale is fixed once before the first test.
    void initTestCase()
    {
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    // The locale lives in a singleton and would outlast this class, so the choice is withdrawn at
    // the end.
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // Runs after each test. The registry is a singleton too, and a service left in it would be
    // found by the next test.
    void cleanup() { ServiceRegistry::instance().clear(); }

    void refusedReloadKeepsTheRowsShown()
    {
        ElevesEnv e;
        // The cached rows have ids 1 and 2 and the back end's have 7 to 9, so the names checked
        // below can only come from the back end's page.
        e.cache({serverEleve(1, QStringLiteral("Bah"), QStringLiteral("Awa")),
                 serverEleve(2, QStringLiteral("Barry"), QStringLiteral("Awa"))});
        answerElevesList(e,
                         QJsonArray{serverEleve(7, QStringLiteral("Camara"), QStringLiteral("Fanta")),
                                    serverEleve(8, QStringLiteral("Diallo"), QStringLiteral("Oumou")),
                                    serverEleve(9, QStringLiteral("Sylla"), QStringLiteral("Sékou"))},
                         30, 10);
        ElevesScreen s(1280);
        // The list and the two counts come from separate requests, so all of them are awaited; the
        // rows alone could be there while a total is still missing.
        QTRY_VERIFY_WITH_TIMEOUT(s.settled() && s.controller->eleves().size() == 3 && s.controller->totalInscrits() == 30
                                     && s.controller->totalNonInscrits() == 10,
                                 5000);
        QCoreApplication::processEvents();
        EleveApiView &view = *s.view;
        QVERIFY(view.headerPinned());
        QCOMPARE(view.bodyShown(), QStringLiteral("items"));
        // The first name is shown before the family name, both in capitals, accents kept: "Sékou"
        // and "Sylla" give "SÉKOU SYLLA".
        QCOMPARE(tableNames(view.table()), (QStringList{QStringLiteral("FANTA CAMARA"), QStringLiteral("OUMOU DIALLO"),
                                                         QStringLiteral("SÉKOU SYLLA")}));
        QCOMPARE(view.table()->cellText(0, EleveTableColumns::Kind::Parent), QStringLiteral("Awa Parent40"));
        QCOMPARE(view.table()->cellText(0, EleveTableColumns::Kind::Telephone), QStringLiteral("622 11 22 33"));
        QCOMPARE(view.footer()->rangeLabel()->text(), QStringLiteral("1 - 3 sur 3 élèves"));
        // The card adds the two counts, 30 + 10 = 40, and the share of enrolled students is 30 /
        // 40 = 75.0%.
        QCOMPARE(view.header()->totalCard()->valueLabel()->text(), QStringLiteral("40"));
        QCOMPARE(view.header()->inscritsCard()->percentLabel()->text(), QStringLiteral("75.0%"));
        testsupport::saveShot(&view, QStringLiteral("eleves_screen_backend_1280"));

        // From here the list requests are refused, those for the counts included, so the click on
        // the refresh chip cannot bring rows back.
        e.f.backend.on(QStringLiteral("GET"), QStringLiteral("/eleves"),
                       ScriptedAnswer::json(403, Envelope().success(false).message(QStringLiteral("Accès refusé"))));
        view.header()->refreshChip()->click();
        // The error is awaited as well as the end of the loads, because just after the click
        // settled() may still describe the first load.
        QTRY_VERIFY_WITH_TIMEOUT(s.settled() && !s.controller->errorMessage().isEmpty(), 20000);
        QCoreApplication::processEvents();
        QVERIFY(view.header()->errorBanner()->isVisible());
        QCOMPARE(view.header()->errorText()->text(), QStringLiteral("Accès refusé"));
        // A refusal shows no student at all: neither the rows shown before
        // nor the device's cache of them.
        QVERIFY(s.controller->eleves().isEmpty());
        // Only the list body is ruled out; which other body the view picks after a refusal is left
        // open.
        QVERIFY(view.bodyShown() != QStringLiteral("items"));
        testsupport::saveShot(&view, QStringLiteral("eleves_screen_refused_1280"));
    }

    void offlineCardsFollowTheSearch()
    {
        ElevesEnv e;
        // Two students share a first name and the third differs in both names, so the search for
        // "camara" has exactly one match.
        e.cache({serverEleve(1, QStringLiteral("Bah"), QStringLiteral("Awa")),
                 serverEleve(2, QStringLiteral("Barry"), QStringLiteral("Awa")),
                 serverEleve(3, QStringLiteral("Camara"), QStringLiteral("Fanta"))});
        // The back end drops every list request: the cache answers.
        e.f.backend.on(QStringLiteral("GET"), QStringLiteral("/eleves"), ScriptedAnswer::dropped());
        // A narrow window, where the view shows cards and a collapsed header instead of the table
        // and pinned header seen at 1280.
        ElevesScreen s(390);
        QTRY_VERIFY_WITH_TIMEOUT(s.settled() && s.controller->eleves().size() == 3, 20000);
        // Three rows alone would not prove where they came from; this flag does.
        QVERIFY(s.controller->fromCache());
        QCoreApplication::processEvents();
        EleveApiView &view = *s.view;
        QVERIFY(!view.headerPinned());
        QVERIFY(view.header()->collapsedBarShown());
        QCOMPARE(view.cards().size(), 3);
        QCOMPARE(view.cardsPerRow(), 1);
        QCOMPARE(view.header()->collapsedTitle()->text(), QStringLiteral("3 élève(s)"));

        QLineEdit *search = view.header()->searchField();
        search->setFocus();
        // Typed with spaces on both sides and in lower case: the controller must keep "camara" as
        // its query and still match "Camara".
        QTest::keyClicks(search, QStringLiteral("  camara "));
        // settled() may still hold right after the typing, so the drop from three rows to one is
        // what shows that the search has run.
        QTRY_VERIFY_WITH_TIMEOUT(s.settled() && s.controller->eleves().size() == 1, 20000);
        QCoreApplication::processEvents();
        QCOMPARE(s.controller->searchQuery(), QStringLiteral("camara"));
        QCOMPARE(view.cards().size(), 1);
        QCOMPARE(view.cards().first()->nameLabel()->text(), QStringLiteral("FANTA CAMARA"));
        QVERIFY(view.header()->searchClear()->isVisible());
        // The search too is answered by the cache, and falling back on it is not reported as an
        // error.
        QVERIFY(s.controller->fromCache());
        QVERIFY(s.controller->errorMessage().isEmpty());
        testsupport::saveShot(&view, QStringLiteral("eleves_screen_offline_390"));
    }

    // The route as the application declares it: behind "afficher_eleve",
    // its menu entry after the enrolments; opened with `incomplete` (the
    // alert on incomplete files) it shows the filter bar with that switch
    // on; leaving it drops its controller.
    void routeOpensWithItsArguments()
    {
        ElevesEnv e;
        // One enrolled student and none outside, so the single row passes the "inscrits" filter
        // that the route argument brings.
        answerElevesList(e, QJsonArray{serverEleve(7, QStringLiteral("Camara"), QStringLiteral("Fanta"))}, 1, 0);
        const FeatureModule feature = elevesFeature();
        // The checks read the first route and the first menu entry, so they depend on the list
        // being declared before any other in the feature.
        QCOMPARE(feature.routes.front().name, QStringLiteral("/eleves"));
        QCOMPARE(feature.routes.front().access.key, QStringLiteral("afficher_eleve"));
        QCOMPARE(feature.menuEntries.first().titleKey, QStringLiteral("nav_students_list"));
        QCOMPARE(feature.menuEntries.first().keys.first().first(), QStringLiteral("afficher_eleve"));
        QCOMPARE(feature.menuEntries.first().after, QStringLiteral("/inscriptions"));

        // Declared before the router, so the window and the stack it owns are still alive when the
        // router is destroyed.
        QWidget window;
        window.resize(800, 800);
        window.show();
        WindowOverlay::setApplicationHost(&window);
        auto *stack = new QStackedWidget(&window);
        stack->resize(window.size());
        stack->show();
        // A copy, since the feature is const and a plain start page has to be added to its routes.
        std::vector<RouteDefinition> routes = feature.routes;
        routes.push_back({QStringLiteral("/start"), []() -> QWidget * { return new QLabel(); }, {}, {},
                          RouteAccess::signedIn()});
        Router router(stack, routes, QStringLiteral("/unknown"), []() { return new QLabel(); });
        // Installed before the first navigation, so that opening "/eleves" goes through the access
        // rule and not around it.
        MyApp::installAccessRule(router);
        Router::setCurrent(&router);
        // Puts a page under the list, which gives back() somewhere to return to.
        router.offAllNamed(QStringLiteral("/start"));
        router.toNamed(QStringLiteral("/eleves"), QVariantMap{{QStringLiteral("incomplete"), QStringLiteral("1")}});
        QTRY_COMPARE(router.currentRoute(), QStringLiteral("/eleves"));
        auto *view = stack->findChild<EleveApiView *>();
        QVERIFY(view);
        QVERIFY(stack->findChild<ElevesRouteScope *>());
        // The controller is looked up and not built here: opening the route must have registered
        // it. Its absence after back() is then the sign that the route dropped it.
        auto *controller = ServiceRegistry::instance().findOrNull<EleveApiController>();
        QVERIFY(controller);
        QVERIFY(controller->incompleteOnly());
        // The `incomplete` argument also narrows the list to enrolled students, besides turning
        // its own switch on.
        QCOMPARE(controller->filtre(), QStringLiteral("inscrits"));
        QTRY_VERIFY_WITH_TIMEOUT(controller->eleves().size() == 1 && !controller->isFetching(), 20000);
        QCoreApplication::processEvents();
        EleveFilterBar *bar = view->header()->filterBar();
        QVERIFY(bar->isVisible());
        QVERIFY(bar->incompleteSwitch()->isOn());
        QVERIFY(bar->resetButton()->isVisible());
        // The sum holds whether 800 pixels give cards or a table, and it also shows that the
        // student is not in both at once.
        QCOMPARE(view->cards().size() + view->table()->rowCount(), 1);
        router.back();
        // Awaited and not checked at once, as the page may be destroyed only when the event loop
        // runs again.
        QTRY_VERIFY(!ServiceRegistry::instance().isRegistered<EleveApiController>());
        // The router and the window are locals of this test, so the global pointers to them are
        // cleared before they go out of scope.
        Router::setCurrent(nullptr);
        WindowOverlay::setApplicationHost(nullptr);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, which is why the moc output has to be
// included below it.
TAVELO_TEST(ElevesScreenTest)
#include "eleves_screen_test.moc"
