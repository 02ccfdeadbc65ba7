/*
 * Drives a list controller through paging, searching, filtering, falling back to local rows and
 * reloading after table writes, and checks a plain controller's handling of tasks. Each list test
 * builds its own fixture, which pairs a fake paged back end with a real database file and hands
 * both to the controller as its sources. The work is asynchronous, so tests run the event loop
 * until a state or a count is reached, then let late answers or notices pass before checking that
 * nothing more happened. Counts of requests and load generations show whether a reload took place,
 * which the rows alone would not tell.
 */
#include "tests/support/fake_backend.h"
#include "tests/support/fake_ui_port.h"
#include "tests/support/paged_resource.h"
#include "tests/support/settle.h"
#include "tests/support/table_notices.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include "app/data/models/classe.h"
#include "app/database/app_database.h"
#include "app/database/daos/classe_dao.h"
#include "app/core/navigation/router.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/services/rest/rest_service_base.h"
#include "app/shell/kit/controller_base.h"
#include "app/shell/kit/list_controller.h"

#include <QCoroTimer>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

using namespace app;
using testsupport::RecordedRequest;

namespace {

// Rows stored locally must carry this instance, because the local source passes it to the page
// query.
constexpr qint64 kInstance = 7;

// A class list against the fake back end's declared resource and, when it
// cannot answer, the local classes table of a real database file.
struct ClassListFixture {
    // With `reachable` false the back end is never started, yet the controller still gets a server
    // source whose requests fail. That is how the offline path is reached.
    explicit ClassListFixture(bool reachable = true)
        : database(std::make_unique<AppDatabase>(dir.filePath(QStringLiteral("tavelo.db"))))
        , resource(backend, QStringLiteral("/classes"), {QStringLiteral("nom")}, {QStringLiteral("cycle")})
        , dao(*database)
    {
        if (reachable)
            backend.start();
        // 45 rows, every third one Collège: 15 Collège and 30 Primaire. The two-digit numbers make
        // text order agree with number order, so "Classe 01" comes first.
        QList<QJsonObject> rows;
        for (int i = 1; i <= 45; ++i)
            rows << QJsonObject{{"id", i}, {"nom", QStringLiteral("Classe %1").arg(i, 2, 10, QLatin1Char('0'))},
                                {"cycle", i % 3 == 0 ? "Collège" : "Primaire"}, {"instance_id", kInstance}};
        resource.seed(rows);
        RestContext context;
        // Port 9 is closed here: nothing answers.
        context.baseUrl = reachable ? backend.apiBaseUrl() : QStringLiteral("http://127.0.0.1:9/api");
        client = std::make_unique<RestServiceBase>(QStringLiteral("Classes"), RestPolicy{}, context);
    }

    // Passing false leaves the server source unset, which differs from a fixture built as
    // unreachable, where the source exists but fails. The functions hold plain pointers to the
    // fixture's client and dao, so the fixture must outlive any controller using them: declare it
    // first.
    ListController<Classe>::Sources sources(bool serverReachable = true)
    {
        ListController<Classe>::Sources s;
        RestServiceBase *rest = client.get();
        if (serverReachable) {
            s.server = [rest](ListQuery q) {
                QUrlQuery query = RestServiceBase::listQuery(q.page, q.pageSize, q.search, q.filters);
                return rest->list<Classe>(QStringLiteral("/classes"), query, QStringLiteral("le chargement des classes"));
            };
        }
        const ClasseDao *local = &dao;
        s.local = [local](ListQuery q) {
            // A filter that is not set gives an invalid variant and becomes no filter at all; an
            // empty search is likewise turned into none, rather than matched as an empty text.
            const QVariant cycle = q.filters.value(QStringLiteral("cycle"));
            const std::optional<QString> cycleFilter = cycle.isValid() ? std::optional<QString>(cycle.toString()) : std::nullopt;
            const std::optional<QString> search = q.search.isEmpty() ? std::nullopt : std::optional<QString>(q.search);
            return local->queryClassesPage(cycleFilter, kInstance, q.pageSize, q.page, search);
        };
        // The keys written here are the names the controllers are built with, "nom" and "id". A
        // class without an id gives an empty text.
        s.toRow = [](const Classe &c) { return QVariantMap{{"id", c.id.value_or(QString())}, {"nom", c.nom}}; };
        return s;
    }

    std::unique_ptr<ListController<Classe>> controller(bool serverReachable = true)
    {
        auto made = std::make_unique<ListController<Classe>>(QStringList{"nom", "id"}, sources(serverReachable));
        // The first flag is the right to view, without which nothing is loaded.
        made->setPermissions({true, true, true, true});
        // Short enough to keep the tests quick, yet long enough for the typing test to look at the
        // log after 20 ms, before the search is sent.
        made->setSearchDelay(std::chrono::milliseconds(40));
        return made;
    }

    // Reads what the model shows, in its order, rather than the controller's own items.
    static QStringList names(const ListControllerBase &list)
    {
        QStringList out;
        for (const QVariantMap &row : list.model()->rows())
            out << row.value("nom").toString();
        return out;
    }

    // The order of these members matters: the database is opened inside `dir`, `resource` is built
    // on `backend` and `dao` on the database. Destruction runs the other way, so each user goes
    // before what it uses.
    testsupport::TempDir dir;
    std::unique_ptr<AppDatabase> database;
    testsupport::FakeBackend backend;
    testsupport::PagedResource resource;
    ClasseDao dao;
    std::unique_ptr<RestServiceBase> client;
};

// A list read that keeps what it fetched, as the feature services' reads do.
QCoro::Task<RestResult<Page<Classe>>> cachingClassPage(RestServiceBase *rest, const ClasseDao *dao, ListQuery q)
{
    RestResult<Page<Classe>> page = co_await rest->list<Classe>(
        QStringLiteral("/classes"), RestServiceBase::listQuery(q.page, q.pageSize), QStringLiteral("le chargement des classes"));
    // Only a successful page is stored. The write touches the same `classes` table that the list
    // watches, which makes this read able to wake its own list.
    if (page.ok())
        co_await dao->insertOrUpdatePage(page.value->items, true, true);
    co_return page;
}

QCoro::Task<int> numberAfterAWhile(int number)
{
    // Long enough for a test to close the controller while the task is still waiting.
    co_await QCoro::sleepFor(std::chrono::milliseconds(30));
    co_return number;
}

QCoro::Task<void> nothingAfterAWhile()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(30));
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in `_data` supplies the rows for the
// slot of the same name, which then runs once per row.
class ListControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pagesTheServerList()
    {
        ClassListFixture f;
        auto list = f.controller();
        list->setPageSize(20);
        list->start();
        QTRY_COMPARE(int(list->state()), int(ListState::Ready));
        QCOMPARE(list->model()->rowCount(), 20);
        QCOMPARE(list->total(), qint64(45));
        // 45 rows in pages of 20 make pages of 20, 20 and 5.
        QCOMPARE(list->lastPage(), 3);
        QVERIFY(list->model()->canFetchMore({}));
        // The second page is added below the first, so the count goes from 20 to 40.
        list->model()->fetchMore({});
        QTRY_COMPARE(list->model()->rowCount(), 40);
        // Changing a filter starts again at page 1, whatever page had been reached; 15 of the 45
        // rows are Collège.
        list->setFilter(QStringLiteral("cycle"), QStringLiteral("Collège"));
        QTRY_COMPARE(list->total(), qint64(15));
        QCOMPARE(list->page(), 1);
        QCOMPARE(f.backend.requests().last().query.queryItemValue("cycle", QUrl::FullyDecoded), QStringLiteral("Collège"));
    }

    // The answer to an older query arrives last: the newer query's rows stay.
    void newestQueryWinsOverLateAnswers()
    {
        ClassListFixture f;
        // Only the first search is slowed, so its answer comes after that of the second although
        // it was asked earlier.
        f.resource.delay = [](const RecordedRequest &r) {
            return r.query.queryItemValue("search") == QLatin1String("Classe 1") ? 400 : 0;
        };
        auto list = f.controller();
        list->start();
        QTRY_COMPARE(int(list->state()), int(ListState::Ready));
        list->setSearch(QStringLiteral("Classe 1"));
        list->submitSearch();
        list->setSearch(QStringLiteral("Classe 2"));
        list->submitSearch();
        // One request from start() and one from each submitted search: the older one is sent and
        // answered too, and its rows have to be dropped on arrival.
        QTRY_COMPARE(f.backend.count("GET", "/classes"), 3);
        QVERIFY(testsupport::settleNetwork()); // the slow answer has come and gone
        QTRY_VERIFY(!list->busy());
        const QStringList shown = ClassListFixture::names(*list);
        QVERIFY(!shown.isEmpty());
        // The two searches cannot share a row: one finds names such as "Classe 10", the other
        // "Classe 20", so a single late row would show here.
        for (const QString &name : shown)
            QVERIFY2(name.startsWith(QLatin1String("Classe 2")), qPrintable(name));
        QVERIFY(!list->busy());
    }

    // Typing a word sends one request, after the delay.
    void typingIsDebounced()
    {
        ClassListFixture f;
        auto list = f.controller();
        list->start();
        QTRY_COMPARE(int(list->state()), int(ListState::Ready));
        f.backend.clearRequests();
        // Each call restarts the 40 ms delay, so only the last text is ever sent.
        for (const QString &typed : {"C", "Cl", "Cla", "Classe 0"})
            list->setSearch(typed);
        // Half the delay has gone by: a request seen now would mean that typing sends at once.
        QTest::qWait(20);
        QCOMPARE(f.backend.count("GET", "/classes"), 0);
        QTRY_COMPARE(f.backend.count("GET", "/classes"), 1);
        QCOMPARE(f.backend.requests().first().query.queryItemValue("search"), QStringLiteral("Classe 0"));
    }

    // A reset clears the search, then the filters, and asks again only for
    // what changes the rows shown.
    void resetAsksOnlyForWhatChanges_data()
    {
        // `requests` is what the reset alone may send: one for a search that was set and one for a
        // cycle that was set, so two when both were.
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("cycle");
        QTest::addColumn<int>("requests");
        QTest::newRow("search and cycle") << "Classe 0" << "Collège" << 2;
        QTest::newRow("cycle only") << "" << "Collège" << 1;
        QTest::newRow("search only") << "Classe 0" << "" << 1;
        QTest::newRow("nothing set") << "" << "" << 0;
    }
    void resetAsksOnlyForWhatChanges()
    {
        QFETCH(QString, search);
        QFETCH(QString, cycle);
        QFETCH(int, requests);
        ClassListFixture f;
        auto list = f.controller();
        list->start();
        list->setFilter(QStringLiteral("cycle"), cycle);
        list->setSearch(search);
        list->submitSearch();
        // The loads caused by the set-up have to be over before the log is cleared, or their
        // requests would be counted as the reset's.
        QTRY_COMPARE(int(list->state()), int(ListState::Ready));
        QTRY_VERIFY(!list->busy());
        f.backend.clearRequests();
        list->clearSearchAndFilters();
        QTRY_COMPARE(list->total(), qint64(45));
        // Outlasts the 40 ms search delay, so a delayed extra request would be in the log before
        // the count. The total above is no proof by itself: with nothing set it is 45 from the
        // start.
        QTest::qWait(100);
        QVERIFY(testsupport::settleNetwork());
        QCOMPARE(f.backend.count("GET", "/classes"), requests);
        QVERIFY(list->query().search.isEmpty());
        QVERIFY(list->query().filters.isEmpty());
        // With two requests the first may still carry the cycle; the last one has to carry
        // neither. When none was sent there is no last request to read.
        if (requests > 0) {
            const RecordedRequest last = f.backend.requests().last();
            QVERIFY(!last.query.hasQueryItem(QStringLiteral("search")));
            QVERIFY(!last.query.hasQueryItem(QStringLiteral("cycle")));
        }
    }

    // Leaving the route during a load: nothing is written afterwards, and a
    // controller destroyed meanwhile is not touched.
    void leavingTheRouteDuringALoad()
    {
        ClassListFixture f;
        f.resource.delay = [](const RecordedRequest &) { return 200; };
        auto list = f.controller();
        // Watches from before start(), so a change of rows at any moment of the load is caught.
        QSignalSpy rows(list.get(), &ListControllerBase::rowsChanged);
        list->start();
        list->close();
        // Closing does not take the request back: it still reaches the back end, and its answer is
        // what must leave the model untouched.
        QTRY_COMPARE(f.backend.count("GET", "/classes"), 1);
        QVERIFY(testsupport::settleNetwork());
        QTRY_VERIFY(!list->busy());
        QCOMPARE(rows.count(), 0);
        QCOMPARE(list->model()->rowCount(), 0);
        QVERIFY(!list->busy());

        auto gone = f.controller();
        gone->start();
        // Destroyed without close() first, while its request is still on the way. The count below
        // is 2 because the first controller's request is still in the log.
        gone.reset();
        // The answer arrives for a controller that no longer exists.
        QTRY_COMPARE(f.backend.count("GET", "/classes"), 2);
        QVERIFY(testsupport::settleNetwork());
    }

    // The back end cannot be reached: the local page of the same query.
    void offlineUsesLocalRowsWithTheSameFilters()
    {
        ClassListFixture f(false);
        // Even numbers are Collège. "Locale 1" finds 10 to 19, and the cycle keeps the five even
        // ones, so both conditions have to reach the local query to give the expected total.
        for (int i = 1; i <= 30; ++i) {
            Classe c;
            c.id = QString::number(i);
            c.nom = QStringLiteral("Locale %1").arg(i, 2, 10, QLatin1Char('0'));
            c.cycle = i % 2 ? QStringLiteral("Primaire") : QStringLiteral("Collège");
            c.instanceId = QString::number(kInstance);
            QCoro::waitFor(f.dao.insertOrUpdate(c, true));
        }
        // start() is not called here: setting the filter and submitting the search are enough to
        // load the list.
        auto list = f.controller();
        list->setPageSize(5);
        list->setFilter(QStringLiteral("cycle"), QStringLiteral("Collège"));
        list->setSearch(QStringLiteral("Locale 1"));
        list->submitSearch();
        QTRY_COMPARE(int(list->state()), int(ListState::Offline));
        QVERIFY(list->offline());
        QCOMPARE(list->total(), qint64(5)); // 10, 12, 14, 16, 18
        QCOMPARE(ClassListFixture::names(*list).first(), QStringLiteral("Locale 10"));
    }

    // While nothing is shown, the stored page shows until the back end's
    // answer replaces it; a reload over rows already shown waits for the
    // answer instead.
    void storedPageShowsWhileTheBackEndAnswers()
    {
        ClassListFixture f;
        // Leaves a window of 300 ms in which the stored rows can be seen before the answer
        // replaces them.
        f.resource.delay = [](const RecordedRequest &) { return 300; };
        for (int i = 1; i <= 3; ++i) {
            Classe c;
            // Ids 101 to 103 stay clear of the back end's 1 to 45, so the two sets of rows cannot
            // be mixed up.
            c.id = QString::number(100 + i);
            c.nom = QStringLiteral("Locale %1").arg(i);
            c.instanceId = QString::number(kInstance);
            QCoro::waitFor(f.dao.insertOrUpdate(c, true));
        }
        auto sources = f.sources();
        // Has to be set before the controller is built from the sources, which is why this test
        // does not use the fixture's controller().
        sources.storedFirst = true;
        ListController<Classe> list({"nom", "id"}, sources);
        list.setPermissions({true, true, true, true});
        list.start();
        QTRY_COMPARE(list.items().size(), 3);
        QVERIFY(ClassListFixture::names(list).first().startsWith(QLatin1String("Locale")));
        // Showing the stored rows does not end the load: busy stays up until the back end has
        // answered.
        QVERIFY(list.busy());
        QTRY_COMPARE(list.total(), qint64(45));
        // The model's rows and the typed items are two views of the same page and must change
        // together.
        QCOMPARE(ClassListFixture::names(list).first(), QStringLiteral("Classe 01"));
        QCOMPARE(list.items().first().nom, QStringLiteral("Classe 01"));
        QTRY_VERIFY(!list.busy());
        QCOMPARE(int(list.state()), int(ListState::Ready));

        QSignalSpy rows(&list, &ListControllerBase::rowsChanged);
        list.refresh();
        QTRY_VERIFY(!list.busy());
        // One change, the answer's. If the refresh had shown the stored page first, there would
        // have been two.
        QCOMPARE(rows.count(), 1);
        QCOMPARE(ClassListFixture::names(list).first(), QStringLiteral("Classe 01"));
    }

    void refusalsAndRights_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("mayView");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("requests");
        // Locked is reached in two ways, told apart by the count: without the right to view no
        // request leaves, while a 403 needs one.
        QTest::newRow("no view right: nothing asked") << 200 << false << int(ListState::Locked) << 0;
        QTest::newRow("403 locks") << 403 << true << int(ListState::Locked) << 1;
        QTest::newRow("422 is an error, not local rows") << 422 << true << int(ListState::Error) << 1;
        // The state is Empty because the local table holds no class in this test: the fallback
        // took place but found nothing.
        QTest::newRow("503 falls back to local rows") << 503 << true << int(ListState::Empty) << 1;
    }
    void refusalsAndRights()
    {
        QFETCH(int, status);
        QFETCH(bool, mayView);
        ClassListFixture f;
        // The queued answer takes the place of the resource's usual one for this request; with 200
        // nothing is queued and the resource would answer.
        if (status != 200)
            f.backend.enqueue("GET", "/classes",
                              testsupport::ScriptedAnswer::json(status, testsupport::Envelope().success(false).message("Non")));
        auto list = f.controller();
        list->setPermissions({mayView, false, false, false});
        list->start();
        QFETCH(int, state);
        QTRY_COMPARE(int(list->state()), state);
        QTEST(f.backend.count("GET", "/classes"), "requests");
    }

    // A local write to a watched table reloads the list.
    void localWritesReload()
    {
        ClassListFixture f(false);
        auto list = f.controller();
        // The watch is set before the first load, so a write that follows it cannot be missed.
        list->watchTables({QStringLiteral("classes")}, f.database.get());
        list->start();
        QTRY_COMPARE(int(list->state()), int(ListState::Empty));
        Classe c;
        c.id = QStringLiteral("1");
        c.nom = QStringLiteral("Nouvelle");
        c.instanceId = QString::number(kInstance);
        // No refresh is asked for: the table's notice alone has to bring the new row in, through
        // the local source since the back end is down.
        QCoro::waitFor(f.dao.insertOrUpdate(c, false));
        QTRY_COMPARE(list->model()->rowCount(), 1);
    }

    // A list that stores what it fetched is not woken by its own write (that
    // made a request loop); another's write reloads it at once on screen,
    // once when it is on top again after another route covered it, and
    // never after its route was left.
    void reloadsOnlyForOthersWritesWhileOnScreen()
    {
        ClassListFixture f;
        QStackedWidget stack;
        const auto blank = []() { return new QWidget; };
        // Two blank pages are enough: the test needs a route for the list and another one to cover
        // it.
        Router router(&stack, {RouteDefinition{"/liste", blank, nullptr, {}}, RouteDefinition{"/autre", blank, nullptr, {}}},
                      QStringLiteral("/erreur"), blank);
        Router *previous = Router::current();
        // The controller learns whether it is on screen from the current router, so this one is
        // installed, and its route opened, before the list is made.
        Router::setCurrent(&router);
        router.toNamed(QStringLiteral("/liste"));

        ListController<Classe>::Sources sources = f.sources();
        RestServiceBase *rest = f.client.get();
        const ClasseDao *dao = &f.dao;
        // Replaces the plain read with the one that stores its page, so every load now writes to
        // the watched table.
        sources.server = [rest, dao](ListQuery q) { return cachingClassPage(rest, dao, q); };
        auto list = std::make_unique<ListController<Classe>>(QStringList{"nom", "id"}, sources);
        list->setPermissions({true, true, true, true});
        list->watchTables({QStringLiteral("classes")}, f.database.get());
        list->start();
        QTRY_VERIFY(list->state() == ListState::Ready && !list->busy());
        // Waits until the notices of the list's own write have been handed out. Reading the
        // generation earlier could miss a reload that they were about to cause.
        QVERIFY(testsupport::tableNoticesDelivered(*f.database));
        const quint64 first = list->generation();
        QCOMPARE(f.backend.count("GET", "/classes"), 1);

        Classe other;
        other.id = QStringLiteral("900");
        other.nom = QStringLiteral("Écrite ailleurs");
        other.instanceId = QString::number(kInstance);
        QCoro::waitFor(f.dao.insertOrUpdate(other, false));
        // The generation goes up by one for each load, so exactly one reload answers the foreign
        // write.
        QTRY_COMPARE(list->generation(), first + 1);
        QTRY_VERIFY(!list->busy());
        QVERIFY(testsupport::tableNoticesDelivered(*f.database));
        // That reload stored its page as well; the number staying put shows that this second write
        // of its own did not start another.
        QCOMPARE(list->generation(), first + 1);

        // Covered: the write waits for the screen.
        router.toNamed(QStringLiteral("/autre"));
        QVERIFY(!list->onScreen());
        other.nom = QStringLiteral("Encore ailleurs");
        QCoro::waitFor(f.dao.insertOrUpdate(other, false));
        QVERIFY(testsupport::tableNoticesDelivered(*f.database));
        // The notice has been delivered and no load has begun, so the change is being held back
        // rather than still on its way.
        QCOMPARE(list->generation(), first + 1);
        router.back();
        // Coming back to the route is what sets off the held reload, and it runs once.
        QTRY_COMPARE(list->generation(), first + 2);
        QTRY_VERIFY(!list->busy());
        QVERIFY(testsupport::tableNoticesDelivered(*f.database));
        QCOMPARE(list->generation(), first + 2);

        // Left: nothing is listened to any more.
        list->close();
        QCoro::waitFor(f.dao.insertOrUpdate(other, false));
        QVERIFY(testsupport::tableNoticesDelivered(*f.database));
        QCOMPARE(list->generation(), first + 2);
        // The start, the foreign write and the return to the route make three; the write after
        // close() adds none.
        QCOMPARE(f.backend.count("GET", "/classes"), 3);
        VERIFY_NO_REQUEST_LOOP(f.backend);
        // `router` is local to this test, so the earlier one must be current again before it is
        // destroyed.
        Router::setCurrent(previous);
    }

    // A task's value, or its end, reaches the controller only while it is
    // open; the busy flag comes down either way.
    void controllerDeliversOnlyWhileOpen_data()
    {
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("open") << false;
        QTest::newRow("route left meanwhile") << true;
    }
    void controllerDeliversOnlyWhileOpen()
    {
        QFETCH(bool, closeFirst);
        // The base class is used by itself, since delivery and the busy flag do not depend on any
        // list.
        ControllerBase controller;
        int number = -1;
        bool ended = false;
        // Both calls return at once with their tasks still waiting, which is why busy can be
        // checked just below.
        controller.whileBusy(numberAfterAWhile(7), [&number](int value) { number = value; });
        controller.whenDone(nothingAfterAWhile(), [&ended]() { ended = true; });
        QVERIFY(controller.busy());
        if (closeFirst)
            controller.close();
        // Holds in both cases: closing stops the delivery of the results, not the lowering of the
        // flag.
        QTRY_VERIFY(!controller.busy());
        if (closeFirst) {
            // Twice the tasks' 30 ms, so a value delivered after the close would have arrived by
            // now.
            QTest::qWait(60);
        } else {
            QTRY_COMPARE(number, 7);
            QTRY_VERIFY(ended);
        }
        // -1 is the starting value, which the task never gives, so finding it proves that the
        // callback did not run.
        QCOMPARE(number, closeFirst ? -1 : 7);
        QCOMPARE(ended, !closeFirst);
    }
};

TAVELO_TEST(ListControllerTest)
#include "list_controller_test.moc"
