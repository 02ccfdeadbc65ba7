// The enrolment list and details screens over the real controller, a real
// database file and the fake back end: key figures, the filters sheet's
// classes of a cycle and its reset, the rights (no view right: nothing
// opens and nothing is asked; no create right: no add buttons, no drafts
// chip), the details page online, offline from the cache, for an unknown
// uuid, and its offline deletion; renders of both routes.
#include "tests/shell/inscriptions/inscriptions_screen_world.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/core/navigation/router.h"
#include "app/modules/inscriptions/views/inscription_details_page.h"
#include "app/modules/inscriptions/views/inscription_filters_sheet.h"
#include "app/modules/inscriptions/views/inscription_list_card.h"
#include "app/modules/inscriptions/views/inscription_list_rules.h"
#include "app/modules/inscriptions/views/inscription_list_table.h"
#include "app/modules/inscriptions/views/inscriptions_api_view.h"
#include "app/modules/inscriptions/views/inscriptions_header_section.h"
#include "app/shell/layouts/screen_refresh_hooks.h"
#include "app/shell/my_app.h"
#include "app/startup/app_pages.h"
#include "app/translations/app_locale.h"
#include "app/translations/current_locale.h"
#include "app/widgets/staggered_animation_container.h"
#include "app/widgets/state_view.h"
#include "app/widgets/window_overlay.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace app;

namespace inscriptions_screen_test {

using World = inscriptions_screen_world::World;

// The full set of rights handed to the fake world. A test about a right passes a shorter list, and
// the strings must match the keys the code asks for to the letter, accents included.
const QStringList kAllKeys{QStringLiteral("afficher_inscription"), QStringLiteral("créer_inscription"),
                           QStringLiteral("modifier_inscription"), QStringLiteral("supprimer_inscription"),
                           QStringLiteral("imprimer_recu")};

// A window holding `content` at `width`, shown, the overlay host.
struct Host
{
    // The window takes ownership of the content, so tests create it with new and do not delete it.
    // Zero margins give the content the full width, which matters because the layout under test
    // changes at 600 px. Declare a Host after the World or controller its content uses: locals are
    // destroyed in reverse order, so the content goes first.
    explicit Host(QWidget *content, int width = 1280, int height = 844)
    {
        window.resize(width, height);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        content->setParent(&window);
        column->addWidget(content);
        WindowOverlay::setApplicationHost(&window);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // The body of a destructor runs before the members are destroyed, so the overlay lets go of
    // the window while it still exists.
    ~Host() { WindowOverlay::setApplicationHost(nullptr); }
    QWidget window;
};

// Collects the texts of the labels with this object name anywhere below the root. Hidden labels
// are found too, so values on a tab that is not in front are included.
QStringList valuesOf(const QWidget *root)
{
    QStringList out;
    for (const QLabel *label : root->findChildren<QLabel *>(QStringLiteral("inscription_detail_value")))
        out << label->text();
    return out;
}


class InscriptionsScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the other slots. The tests compare French texts such as
    // "Inscription non trouvée", so the locale has to be set before any screen is built.
    void initTestCase() { CurrentLocale::instance().setLocale(AppLocale::frFR()); }

    void listShowsTheFilteredShare()
    {
        World w(kAllKeys, 120);
        InscriptionApiController *c = w.makeController();
        auto *view = new InscriptionsApiView(*c);
        Host host(view);
        // The list loads asynchronously, so both the page and the total are awaited: 15 rows are
        // loaded out of the 120 on the server.
        QVERIFY(World::settle([&]() { return c->filteredInscriptions().size() == 15 && c->total() == 120; }));
        // The controller was made before the window: the table is chosen here.
        if (!c->isTableView())
            c->toggleViewMode();
        // Toggling only flips the controller's mode; the view follows later, so the table is
        // awaited before its contents are read.
        QVERIFY(World::settle([&]() { return view->bodyShown() == QLatin1String("items") && view->showsTable(); }));
        InscriptionsHeaderPanel *panel = view->header()->panel();
        QCOMPARE(panel->totalValue()->text(), QStringLiteral("120"));
        QCOMPARE(panel->filteredValue()->text(), QStringLiteral("15"));
        // The share is the loaded rows over the server's total: 15 / 120 = 12.5%.
        QCOMPARE(panel->filteredPercent()->text(), QStringLiteral("12.5%"));
        QCOMPARE(panel->classesValue()->text(), QStringLiteral("3"));
        // 1280 px with the table chosen: the wide table and its paging.
        QVERIFY(view->showsTable());
        QCOMPARE(view->table()->rowCount(), 15);
        QVERIFY(view->table()->isWide());
        // 120 enrolments at 15 a page make 8 pages. On the first one there is nothing before, so
        // the previous button is off.
        QCOMPARE(view->table()->pageLabel()->text(), QStringLiteral("1 / 8"));
        QVERIFY(!view->table()->previousButton()->isEnabled());
        QVERIFY2(view->table()->rangeLabel()->text().startsWith(QStringLiteral("1 - 15")), qPrintable(view->table()->rangeLabel()->text()));
    }

    void typingScrollingAndSortingAskTheListOnce()
    {
        World w(kAllKeys, 40);
        InscriptionApiController *c = w.makeController();
        auto *view = new InscriptionsApiView(*c);
        // The window is only 500 px high so that 15 enrolments overflow it and the scroll bar gets
        // a range; without a range the scrolling step below could not run.
        Host host(view, 1280, 500);
        QVERIFY(World::settle([&]() { return c->filteredInscriptions().size() == 15 && !c->isLoading(); }));
        // Requests still under way from the start must finish before the counter is cleared, or
        // they would be counted against the scrolling.
        QVERIFY(testsupport::settleNetwork());

        // Scrolled near the end: page 2 appended once.
        w.f.backend.clearRequests();
        QScrollBar *bar = view->scrollArea()->verticalScrollBar();
        QVERIFY(World::settle([&]() { return bar->maximum() > 0; }));
        // Two moves near the end give two scroll signals in a row. The second arrives while page 2
        // is being asked for and must not ask again, nor skip on to page 3.
        bar->setValue(bar->maximum());
        bar->setValue(bar->maximum() - 1);
        QVERIFY(World::settle([&]() { return c->inscriptions().size() == 30 && !c->isLoadingMore(); }));
        // The wait gives a second, unwanted request time to appear; counting at once could pass
        // too early. The same pattern of wait, settle and count recurs in the later tests.
        QTest::qWait(100);
        QVERIFY(testsupport::settleNetwork());
        QCOMPARE(w.listRequests(), 1);
        QCOMPARE(c->currentPage(), 2);

        // Fast typing: one reload, after the pause (from the top of the
        // list: near its end the shorter list would also append a page).
        bar->setValue(0);
        QVERIFY(testsupport::settleNetwork());
        w.f.backend.clearRequests();
        // Four keystrokes change the text four times. The controller's query follows at once, as
        // the next line checks, while the request waits for the typing to stop.
        QTest::keyClicks(view->header()->searchField(), QStringLiteral("awa1"));
        QCOMPARE(c->searchQuery(), QStringLiteral("awa1"));
        QVERIFY(World::settle([&]() { return view->header()->clearButton()->isVisibleTo(view->header()); }));
        QVERIFY(World::settle([&]() { return w.listRequests() == 1 && !c->isLoading(); }));
        QTest::qWait(450);
        QVERIFY(testsupport::settleNetwork());
        QCOMPARE(w.listRequests(), 1);
        // The single request must carry the whole word: a request started by the first key would
        // have searched for "a".
        QCOMPARE(w.f.backend.requestsTo(QStringLiteral("GET"), QStringLiteral("/inscriptions")).first().query.queryItemValue(
                     QStringLiteral("search")),
                 QStringLiteral("awa1"));

        // The sort already shown asks nothing; another asks once.
        w.f.backend.clearRequests();
        QComboBox *sort = view->header()->sortControl();
        QCOMPARE(sort->currentIndex(), 0);
        // QComboBox emits activated only when the user picks an entry, so the test emits it by
        // hand. Index 0 is the sort already in use, hence no request.
        Q_EMIT sort->activated(0);
        QTest::qWait(100);
        QVERIFY(testsupport::settleNetwork());
        QCOMPARE(w.listRequests(), 0);
        // The box itself stays at index 0; the handler goes by the index in the signal. Entry 3
        // sorts by the student's name, descending.
        Q_EMIT sort->activated(3);
        QVERIFY(World::settle([&]() { return w.listRequests() == 1; }));
        QCOMPARE(c->sortField(), QStringLiteral("eleve.nom"));
        QCOMPARE(c->sortDirection(), QStringLiteral("desc"));
    }

    void choosingACycleListsItsClassesAndResetReloadsOnce()
    {
        World w(kAllKeys, 40);
        InscriptionApiController *c = w.makeController();
        auto *view = new InscriptionsApiView(*c);
        Host host(view);
        // The sheet is filled from the loaded classes, so it is opened only once all four are
        // there and the first list request is over.
        QVERIFY(World::settle([&]() { return c->classes().size() == 4 && !c->isLoading() && c->total() == 40; }));
        QVERIFY(testsupport::settleNetwork());
        w.f.backend.clearRequests();
        view->openFilters();
        InscriptionFiltersSheet *sheet = view->filtersSheet();
        QVERIFY(sheet);
        // No cycle: the class field is off and offers no class.
        QVERIFY(!sheet->classeChoice()->isEnabled());
        // The single entry is the neutral one that stands for no class chosen.
        QCOMPARE(sheet->classeChoice()->count(), 1);

        const int lycee = sheet->cycleChoice()->findData(QStringLiteral("Lycée"));
        // findData gives -1 for an unknown value and index 0 is the neutral entry, so only a
        // positive index is a real cycle.
        QVERIFY(lycee > 0);
        sheet->cycleChoice()->setCurrentIndex(lycee);
        // Setting the index from code does not emit activated, so the choice is announced by hand,
        // as a user's pick would be.
        Q_EMIT sheet->cycleChoice()->activated(lycee);
        QVERIFY(World::settle([&]() { return sheet->classeChoice()->isEnabled() && w.listRequests() == 1 && !c->isLoading(); }));
        // The neutral entry plus the one class of this cycle. The label's count, checked below,
        // leaves the neutral entry out and so says 1.
        QCOMPARE(sheet->classeChoice()->count(), 2);
        QCOMPARE(sheet->classeChoice()->itemText(1), QStringLiteral("10e"));
        QVERIFY(sheet->classeLabel()->text().endsWith(QStringLiteral("(Lycée) - 1")));

        // A group too, then the reset: every filter cleared, one reload.
        c->filterByGroupe(7);
        QVERIFY(World::settle([&]() { return w.listRequests() == 2 && !c->isLoading(); }));
        QVERIFY(testsupport::settleNetwork());
        w.f.backend.clearRequests();
        sheet->resetButton()->click();
        // At least one is awaited here, and the exact count is checked after a further 400 ms.
        // Clearing several filters could start a reload for each, and the later ones would show up
        // only in that pause.
        QVERIFY(World::settle([&]() { return w.listRequests() >= 1 && !c->isLoading(); }));
        QTest::qWait(400);
        QVERIFY(testsupport::settleNetwork());
        QCOMPARE(w.listRequests(), 1);
        QVERIFY(!c->selectedCycleFilter());
        QVERIFY(!c->selectedClasseFilter());
        QVERIFY(!c->selectedGroupeFilter());
        QCOMPARE(sheet->cycleChoice()->currentIndex(), 0);
        QCOMPARE(sheet->groupeChoice()->currentIndex(), 0);
        // "Appliquer les filtres" only closes the sheet.
        w.f.backend.clearRequests();
        sheet->applyButton()->click();
        QTest::qWait(100);
        QVERIFY(testsupport::settleNetwork());
        QCOMPARE(w.listRequests(), 0);
        // The view gives no sheet once it is closed, so the accessor can be null and has to be
        // checked before use.
        QVERIFY(!view->filtersSheet());
    }

    void withoutTheViewRightNothingOpensAndNothingIsAsked()
    {
        World w({QStringLiteral("créer_inscription")});
        // Through the application's route table and access rule.
        QWidget window;
        window.resize(800, 600);
        auto *stack = new QStackedWidget(&window);
        std::vector<RouteDefinition> routes = AppPages::routes();
        // An extra route that any signed-in user may open. It gives the router a page to stay on
        // when the enrolment routes are refused.
        routes.push_back({QStringLiteral("/start"), []() -> QWidget * { return new QLabel(QStringLiteral("start")); },
                          {}, {}, RouteAccess::signedIn()});
        Router router(stack, routes, QStringLiteral("/unknown"), []() { return new QLabel(); });
        // The rule is installed before the first navigation, so it applies to every route opened
        // below.
        MyApp::installAccessRule(router);
        window.show();
        WindowOverlay::setApplicationHost(&window);
        router.offAllNamed(QStringLiteral("/start"));
        w.f.backend.clearRequests();
        for (const QString &route : {QStringLiteral("/inscriptions"), QStringLiteral("/inscription-detail")}) {
            router.toNamed(route, QStringLiteral("ins-1"));
            // The short pause lets a late page change or request come through before the checks; a
            // refused route must leave the current one in place.
            QTest::qWait(50);
            QCOMPARE(router.currentRoute(), QStringLiteral("/start"));
        }
        // The route's controller is not even created, so the refusal comes before the page and its
        // dependencies are built.
        QVERIFY(!ServiceRegistry::instance().isRegistered<InscriptionApiController>());
        QCOMPARE(w.listRequests(), 0);
        QCOMPARE(w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/inscriptions/show/{}")), 0);
        WindowOverlay::setApplicationHost(nullptr);

        // The screen itself, should the right go while it is built: its
        // locked state, no list asked.
        InscriptionApiController controller(w.f.database.get());
        auto *view = new InscriptionsApiView(controller);
        Host host(view);
        QVERIFY(World::settle([&]() { return view->bodyShown() == QLatin1String("locked"); }));
        QTest::qWait(300);
        QCOMPARE(w.listRequests(), 0);
        QVERIFY(controller.filteredInscriptions().isEmpty());
        // The details page checks the right before asking.
        auto *page = new InscriptionDetailsPage(controller, QStringLiteral("ins-1"));
        Host pageHost(page);
        QVERIFY(World::settle([&]() { return page->state() == InscriptionDetailsPage::State::Locked; }));
        QCOMPARE(w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/inscriptions/show/{}")), 0);
    }

    void theListRefreshesWhenTheDetailsPageCloses()
    {
        World w(kAllKeys, 20);
        QWidget window;
        window.resize(1280, 844);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto *stack = new QStackedWidget(&window);
        column->addWidget(stack);
        std::vector<RouteDefinition> routes = AppPages::routes();
        Router router(stack, routes, QStringLiteral("/unknown"), []() { return new QLabel(); });
        // The router is a local of this test. The previous one is kept and put back at the end, so
        // nothing later reaches a router that no longer exists.
        Router *previous = Router::current();
        Router::setCurrent(&router);
        MyApp::installAccessRule(router);
        window.show();
        WindowOverlay::setApplicationHost(&window);

        router.offAllNamed(QStringLiteral("/inscriptions"));
        QCOMPARE(router.currentRoute(), QStringLiteral("/inscriptions"));
        // Opening the route creates and registers the controller, so it is fetched from the
        // registry here instead of being made by the test.
        auto *c = ServiceRegistry::instance().findOrNull<InscriptionApiController>();
        QVERIFY(c);
        QVERIFY(World::settle([&]() { return c->filteredInscriptions().size() == 15 && !c->isLoading(); }));
        // The list screen registers a refresh hook under its route name.
        QVERIFY(ScreenRefreshHooks::has(QStringLiteral("/inscriptions")));

        router.toNamed(QStringLiteral("/inscription-detail"), QStringLiteral("ins-4"));
        QCOMPARE(router.currentRoute(), QStringLiteral("/inscription-detail"));
        // Both pages share the route's controller.
        QCOMPARE(ServiceRegistry::instance().findOrNull<InscriptionApiController>(), c);
        auto *page = stack->currentWidget()->findChild<InscriptionDetailsPage *>();
        QVERIFY(page);
        QCOMPARE(page->uuid(), QStringLiteral("ins-4"));
        QVERIFY(World::settle([&]() { return page->state() == InscriptionDetailsPage::State::Content; }));

        QVERIFY(testsupport::settleNetwork());
        // Cleared after the details have loaded, so the one request counted below can come only
        // from going back.
        w.f.backend.clearRequests();
        router.back();
        QCOMPARE(router.currentRoute(), QStringLiteral("/inscriptions"));
        QVERIFY(World::settle([&]() { return w.listRequests() == 1; }));
        // The refresh starts again from page 1 instead of asking for the page last loaded.
        QCOMPARE(w.f.backend.requestsTo(QStringLiteral("GET"), QStringLiteral("/inscriptions")).first().query.queryItemValue(
                     QStringLiteral("page")),
                 QStringLiteral("1"));
        Router::setCurrent(previous);
        WindowOverlay::setApplicationHost(nullptr);
    }

    void withoutTheCreateRightNoAddButtonsNorDrafts()
    {
        // The view right alone, and no enrolments, so that the empty state shows: it has an add
        // button of its own, which must be hidden along with the floating ones.
        World w({QStringLiteral("afficher_inscription")}, 0);
        InscriptionApiController *c = w.makeController();
        auto *view = new InscriptionsApiView(*c);
        Host host(view, 1280);
        QVERIFY(World::settle([&]() { return view->bodyShown() == QLatin1String("empty"); }));
        QVERIFY(!view->floatingButtons()->isVisible());
        QVERIFY(!view->emptyAddButton()->isVisible());
        QVERIFY(!view->header()->panel()->draftsChip()->isVisible());
        QVERIFY(!view->header()->barDrafts()->isVisible());
        QCOMPARE(view->emptyState()->messageLabel()->text(), QStringLiteral("Commencez par créer une nouvelle inscription"));
    }

    void withTheCreateRightTheAddButtonsAndDraftsShow()
    {
        World all(kAllKeys, 0);
        InscriptionApiController *c2 = all.makeController();
        auto *view2 = new InscriptionsApiView(*c2);
        Host host2(view2, 1280);
        // The empty list may show before the rights are known, so the create right is awaited as
        // well; the buttons depend on it.
        QVERIFY(World::settle([&]() { return view2->bodyShown() == QLatin1String("empty") && c2->canCreerInscription(); }));
        // The counterpart of the test above, with the same size and an equally empty list. It
        // shows that the buttons are hidden there for want of the right and not because the screen
        // is empty.
        QVERIFY(World::settle([&]() { return view2->floatingButtons()->isVisible(); }));
        QVERIFY(view2->emptyAddButton()->isVisible());
        QVERIFY(view2->header()->panel()->draftsChip()->isVisible());
    }

    void detailsOnlineShowTheirFormats()
    {
        World w(kAllKeys, 4);
        InscriptionApiController *c = w.makeController();
        // The page checks the view right before it asks for anything, so the right has to be
        // loaded before the page is built, or it could end up locked.
        QVERIFY(World::settle([&]() { return c->canAfficherInscription(); }));
        auto *page = new InscriptionDetailsPage(*c, QStringLiteral("ins-1"));
        Host host(page, 800);
        QVERIFY(World::settle([&]() { return page->state() == InscriptionDetailsPage::State::Content; }));
        QCOMPARE(page->headerName()->text(), QStringLiteral("AWA1 DIALLO"));
        const QStringList values = valuesOf(page);
        // Amounts are written without grouping and followed by the currency, dates as
        // day/month/year with the time after "à". When this check fails, the message lists all the
        // values found.
        QVERIFY2(values.contains(QStringLiteral("1500000 FGN")), qPrintable(values.join(QLatin1Char('|'))));
        QVERIFY(values.contains(QStringLiteral("150000 FGN")));
        QVERIFY(values.contains(QStringLiteral("02/09/2024 à 08:00")));
        QVERIFY(values.contains(QStringLiteral("30/09/2024 à 08:07")));
        QList<QLabel *> months = page->findChildren<QLabel *>(QStringLiteral("inscription_details_month"));
        QCOMPARE(months.size(), 3);
        // Two of the three months are paid. The state is read from a property of the label, and
        // the amount paid for the first month also stands in its text.
        QCOMPARE(months.at(0)->property("paid").toBool(), true);
        QCOMPARE(months.at(1)->property("paid").toBool(), true);
        QCOMPARE(months.at(2)->property("paid").toBool(), false);
        QVERIFY(months.at(0)->text().contains(QStringLiteral("(150000 FGN)")));
        // isVisibleTo asks whether the button would show if its panel did, so the check depends on
        // the rights and not on whether the panel itself is on screen.
        QVERIFY(page->editButton()->isVisibleTo(page->quickActions()));
        QVERIFY(page->deleteButton()->isVisibleTo(page->quickActions()));
        QCOMPARE(page->tabBar()->count(), 4);
    }

    void anEditFromTheDetailsLoadsFreshDetailsAndASaveReloadsThePage()
    {
        World w(kAllKeys, 3);
        InscriptionApiController *c = w.makeController();
        QVERIFY(World::settle([&]() { return c->canModifierInscription(); }));
        auto *page = new InscriptionDetailsPage(*c, QStringLiteral("ins-1"));
        Host host(page, 800);
        QVERIFY(World::settle([&]() { return page->state() == InscriptionDetailsPage::State::Content; }));
        const auto shows = [&]() { return w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/inscriptions/show/{}")); };
        // Counted from here because opening the page has already asked for the details once; the
        // checks below add to this figure.
        const int before = shows();

        // The form closed without a save: fresh details for the form, the
        // page's own data kept.
        w.ui.dialogAnswer = QVariant(false);
        // openEdit is a coroutine; waitFor runs the event loop until it has finished, so the
        // dialog has been answered by the next line. The answer is set beforehand because the fake
        // dialog replies without a user.
        QCoro::waitFor(page->openEdit());
        QCOMPARE(w.ui.dialogs.last(), InscriptionApiController::kFormDialog);
        QCOMPARE(shows(), before + 1);
        QVERIFY(c->isEditMode());
        QCOMPARE(page->state(), InscriptionDetailsPage::State::Content);

        // Saved: the page asks again and shows the new details.
        w.server[1]["eleve"] = QJsonObject{{"id", 901}, {"prenom", "Awa"}, {"nom", "Camara"}};
        w.ui.dialogAnswer = QVariant(true);
        QCoro::waitFor(page->openEdit());
        // One request for the first edit, one for the second edit's form, and one for the page's
        // reload make three. The count is needed next to the state, because the page already shows
        // its content before the reload starts.
        QVERIFY(World::settle([&]() { return page->state() == InscriptionDetailsPage::State::Content && shows() == before + 3; }));
        QCOMPARE(page->headerName()->text(), QStringLiteral("AWA CAMARA"));
    }

    void unknownUuidShowsTheNotFoundView()
    {
        World w(kAllKeys, 2);
        InscriptionApiController *c = w.makeController();
        // No enrolment in this world has this uuid. The page must end in its own not-found state
        // instead of loading for ever or showing empty fields.
        auto *page = new InscriptionDetailsPage(*c, QStringLiteral("inconnue"));
        Host host(page, 800);
        QVERIFY(World::settle([&]() { return page->state() == InscriptionDetailsPage::State::NotFound; }));
        QCOMPARE(page->stateView()->titleLabel()->text(), QStringLiteral("Inscription non trouvée"));
    }

    void offlineDetailsComeFromTheCacheAndAnOfflineDeleteClosesWithTrue()
    {
        World w(kAllKeys, 6);
        InscriptionApiController *c = w.makeController();
        // Online once: the list fills the cache.
        QVERIFY(World::settle([&]() { return c->filteredInscriptions().size() == 6; }));
        // The list can be on screen before its rows are written to the local database, so the
        // stored rows are awaited too. Going offline earlier could leave the details page without
        // data. Six enrolments fit in one page, so a single load stores them all.
        QVERIFY(World::settle([&]() {
            return QCoro::waitFor(w.service->getInscriptionsFromLocal({})).value(QStringLiteral("data")).toList().size() == 6;
        }));
        w.f.goOffline();
        w.f.backend.clearRequests();
        auto *page = new InscriptionDetailsPage(*c, QStringLiteral("ins-2"));
        Host host(page, 800);
        QVERIFY(World::settle([&]() { return page->state() == InscriptionDetailsPage::State::Content; }));
        // The content was reached without a details request, so it came from the local copy.
        QCOMPARE(w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/inscriptions/show/{}")), 0);
        QVERIFY(page->headerName()->text().startsWith(QStringLiteral("AWA2")));

        // The spy must exist before the click, or it would not see the signal. The confirmation's
        // answer is set beforehand too, since the fake interface gives it during the click.
        QSignalSpy closing(page, &InscriptionDetailsPage::closing);
        w.ui.confirmAnswer = true;
        page->deleteButton()->click();
        QVERIFY(World::settle([&]() { return closing.size() == 1; }));
        // The page closes with true, the sign that something changed, and goes back, even though
        // no DELETE request reached the server.
        QCOMPARE(closing.first().first(), QVariant(true));
        QVERIFY(w.ui.routes.contains(QStringLiteral("back")));
        QCOMPARE(w.f.backend.count(QStringLiteral("DELETE"), QStringLiteral("/inscriptions/{}")), 0);
    }

    void screensRenderAtTheThreeWidths()
    {
        World w(kAllKeys, 20);
        InscriptionApiController *c = w.makeController();
        // Both rounds share one controller while each builds its own view and window, which are
        // destroyed at the end of the round. The chosen mode stays in the controller, so it is
        // toggled only when it differs from the wanted one.
        for (bool table : {false, true}) {
            auto *view = new InscriptionsApiView(*c);
            Host host(view);
            QVERIFY(World::settle([&]() { return c->filteredInscriptions().size() == 15 && c->canCreerInscription(); }));
            if (c->isTableView() != table)
                c->toggleViewMode();
            testsupport::renderAtWidths(&host.window, table ? QStringLiteral("inscriptions_table")
                                                           : QStringLiteral("inscriptions_cards"),
                                        844, [&](int width) {
                                            QTest::qWait(20);
                                            QCOMPARE(view->bodyShown(), QStringLiteral("items"));
                                            // At 600 px and below, cards are shown even if the
                                            // table is chosen. The collapsed header starts just
                                            // below that: at exactly 600 px there are cards, but
                                            // no collapsed bar.
                                            QCOMPARE(view->showsTable(), table && width > 600);
                                            if (!view->showsTable()) {
                                                // The column count is compared with the shared rule
                                                // for the window's width, so the view and the rule
                                                // cannot drift apart.
                                                QCOMPARE(view->cardColumns(),
                                                         InscriptionListRules::cardColumnsForWindow(width));
                                                QCOMPARE(view->cards().size(), 15);
                                            }
                                            QCOMPARE(view->header()->collapsedBar()->isVisible(), width < 600);
                                        });
        }
        auto *page = new InscriptionDetailsPage(*c, QStringLiteral("ins-3"));
        Host host(page);
        QVERIFY(World::settle([&]() { return page->state() == InscriptionDetailsPage::State::Content; }));
        // The entrance animations run on the manual clock, once shown.
        QTest::qWait(50);
        // Waiting in real time does not move these animations. 120 steps of 16 ms advance the
        // manual clock by 1920 ms, enough for the staggered entrances to end.
        for (int i = 0; i < 120; ++i)
            w.clock.advance(16);
        // Every container must be fully opaque before the rendering, or the images would show it
        // half faded.
        for (auto *wrap : page->findChildren<StaggeredAnimationContainer *>())
            QCOMPARE(wrap->childOpacity(), 1.0);
        testsupport::renderAtWidths(&host.window, QStringLiteral("inscription_detail"), 844, [&](int) {
            QTest::qWait(20);
            QVERIFY(page->tabBar()->isVisible());
        });
    }
};

} // namespace inscriptions_screen_test

using InscriptionsScreenTest = inscriptions_screen_test::InscriptionsScreenTest;
TAVELO_TEST(InscriptionsScreenTest)
#include "inscriptions_screen_test.moc"
