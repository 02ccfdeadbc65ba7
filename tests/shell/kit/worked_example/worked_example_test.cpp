// The worked example of docs/ARCHITECTURE.md ("How to add a feature"): a
// mentions list with its creation form, built from the kit over the schema's
// `mentions` table, run against a real database file and the fake back end.
#include "tests/shell/kit/worked_example/mention_entry_service.h"
#include "tests/shell/kit/worked_example/mention_entry_sync_steps.h"
#include "tests/shell/kit/worked_example/mention_feature.h"
#include "tests/shell/kit/worked_example/mention_form.h"
#include "tests/shell/kit/worked_example/mention_form_panel.h"
#include "tests/shell/kit/worked_example/mention_list_controller.h"
#include "tests/shell/kit/worked_example/mention_list_screen.h"
#include "tests/support/feature_fixture.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/services/sync/sync_service.h"
#include "app/shell/my_app.h"
#include "app/translations/app_locale.h"
#include "app/translations/current_locale.h"
#include "app/widgets/animation_clock.h"
#include "app/widgets/app_snackbar.h"
#include "app/widgets/pagination_footer.h"
#include "app/widgets/responsive_list.h"
#include "app/widgets/snackbar_helper.h"
#include "app/widgets/window_overlay.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

using namespace app;
using example::MentionEntryService;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::ScriptedAnswer;

namespace {

// The view right and the create right. Tests that need a refusal pass a shorter list instead.
const QStringList kAllRights{QStringLiteral("afficher_mention"), QStringLiteral("créer_mention")};

// Builds row i as the back end would send it. The label is padded to two digits and the bounds
// wrap at 20, so they stay between 0 and 20: row 3 is "Mention 03" with 3 and 4, row 25 is
// "Mention 25" with 5 and 6.
QJsonObject serverMention(int i)
{
    return QJsonObject{{"id", i},
                       {"libelle", QStringLiteral("Mention %1").arg(i, 2, 10, QLatin1Char('0'))},
                       {"moyenne_min", QString::number(i % 20)},
                       {"moyenne_max", QString::number(i % 20 + 1)},
                       {"commentaire", "Félicitations du conseil"},
                       {"instance_id", FeatureFixture::kInstance},
                       {"created_at", "2024-09-02T08:00:00.000000Z"},
                       {"updated_at", "2024-09-02T08:00:00.000000Z"}};
}

// The example wired as start-up would: the service, its step in the
// synchronisation service, the list controller and the form.
struct MentionExample {
    // The resource is declared through the fixture and filled before the sign-in and before
    // anything can read it. Passing 0 for seeded leaves the back end without rows.
    explicit MentionExample(const QStringList &keys, int seeded = 25)
        : resource(f.declare(MentionEntryService::kResource, {QStringLiteral("libelle")},
                             {QStringLiteral("instance_id")}))
    {
        QList<QJsonObject> rows;
        for (int i = 1; i <= seeded; ++i)
            rows << serverMention(i);
        resource.seed(rows);
        f.signIn(keys);
        service = std::make_unique<MentionEntryService>(*f.database, f.restContext());
        steps = std::make_unique<example::MentionEntrySyncSteps>(*service);
        // The steps come as a QList while startSync() takes a std::vector, hence the copy.
        // attach() needs the running service that startSync() returns, so it can only follow.
        const QList<SyncStep> declared = steps->steps();
        SyncService &sync = f.startSync(std::vector<SyncStep>(declared.cbegin(), declared.cend()));
        steps->attach(sync, f.restContext());
        list = std::make_unique<example::MentionListController>(*service);
        list->setUiPort(&f.ui);
        // With the default 25 rows, 20 a page gives a full first page and a second one of 5.
        list->setPageSize(20);
        list->setSearchDelay(std::chrono::milliseconds(20));
    }

    // Sets the three fields as typed text and leaves the comment alone. Nothing is checked until
    // create() validates the form.
    void fill(const QString &libelle, const QString &min, const QString &max)
    {
        form.setValue(QStringLiteral("libelle"), libelle);
        form.setValue(QStringLiteral("moyenne_min"), min);
        form.setValue(QStringLiteral("moyenne_max"), max);
    }

    // Runs a creation to its end and returns the outcome carried by created(). Use it only where
    // the creation is expected to pass the controller's guards: when they stop it no signal comes,
    // and this waits the full 20 seconds before returning a kept outcome marked "no outcome".
    WriteOutcome create()
    {
        std::optional<WriteOutcome> got;
        // Connected before the call, so that even an outcome delivered at once is caught.
        const auto link = QObject::connect(list.get(), &example::MentionListController::created,
                                           [&got](const WriteOutcome &outcome) { got = outcome; });
        list->create(&form);
        QTest::qWaitFor([&got]() { return got.has_value(); }, 20000);
        // The lambda writes to a local by reference, so the link must go before this function
        // returns; a late signal would otherwise write to a dead variable.
        QObject::disconnect(link);
        return got.value_or(WriteOutcome::keptOutcome(QStringLiteral("no outcome")));
    }

    // The order of these members matters. The fixture comes first because the resource is taken
    // from it while constructing, and destruction runs backwards: the list goes before the service
    // it reads, and the service before the fixture that holds the database.
    FeatureFixture f;
    testsupport::PagedResource &resource;
    std::unique_ptr<MentionEntryService> service;
    std::unique_ptr<example::MentionEntrySyncSteps> steps;
    std::unique_ptr<example::MentionListController> list;
    example::MentionForm form;
};

} // namespace

// Each test builds its own MentionExample, so rows, rights and requests don't carry over. What is
// shared by the whole process, such as the registry, the locale, the overlay host and the
// animation clock, has to be put back by hand.
class WorkedExampleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test, even one that stopped at a failed check, so a service left in the
    // registry doesn't reach the next.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // The list pages the back end's rows; the create button follows the
    // create right, and without it nothing is sent.
    void listLoadsWithTheUsersRights_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("canCreate");
        QTest::newRow("view and create") << kAllRights << true;
        QTest::newRow("view only") << QStringList{QStringLiteral("afficher_mention")} << false;
    }
    void listLoadsWithTheUsersRights()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, canCreate);
        MentionExample e(keys);
        // Built before start(), because the footer learns its page count from the controller's
        // pageChanged signal.
        example::MentionListScreen screen(*e.list);
        e.list->start();
        QTRY_COMPARE(int(e.list->state()), int(ListState::Ready));
        // 25 seeded rows at 20 a page: 20 rows shown, a total of 25 and a last page of 2.
        QCOMPARE(e.list->model()->rowCount(), 20);
        QCOMPARE(e.list->total(), qint64(25));
        QCOMPARE(e.list->lastPage(), 2);
        QVERIFY(!e.list->offline());
        QCOMPARE(e.list->model()->rows().first().value("libelle").toString(), QStringLiteral("Mention 01"));
        QCOMPARE(screen.footer()->pageCount(), 2);
        QCOMPARE(e.list->canCreate(), canCreate);
        // The screen is never shown here, and isVisible() would be false for every child of it.
        // isHidden() tells only whether the button itself was hidden.
        QCOMPARE(!screen.createButton()->isHidden(), canCreate);

        e.fill(QStringLiteral("Passable"), QStringLiteral("10"), QStringLiteral("12"));
        // Drops the requests made while loading, so the count below covers the creation alone.
        e.f.backend.clearRequests();
        if (canCreate) {
            QCOMPARE(int(e.create().kind), int(WriteOutcome::Kind::Saved));
        } else {
            // Called directly, since the missing right ends create() without a signal and the
            // helper would wait for nothing. The short pause gives a stray request time to be
            // recorded.
            e.list->create(&e.form);
            QTest::qWait(100);
        }
        QCOMPARE(e.f.backend.count("POST", MentionEntryService::kResource), canCreate ? 1 : 0);
    }

    // Each way a creation can end: what the user is told and in which
    // colour, what the local row becomes, what the back end holds and what
    // the form shows.
    void creationOutcomes_data()
    {
        // Kind and tone travel as int, so the enums need no metatype declaration.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("tone");
        using K = WriteOutcome::Kind;
        using T = WriteOutcome::Tone;
        QTest::newRow("online: saved") << "online" << int(K::Saved) << int(T::Success);
        QTest::newRow("offline: kept, then pushed by a run") << "offline" << int(K::KeptLocally) << int(T::Warning);
        QTest::newRow("422: field errors on the form") << "422" << int(K::Refused) << int(T::Error);
    }
    void creationOutcomes()
    {
        QFETCH(QString, answer);
        // Three seeded rows make the later figures easy to follow: one successful creation brings
        // the back end to 4.
        MentionExample e(kAllRights, 3);
        e.list->start();
        QTRY_COMPARE(int(e.list->state()), int(ListState::Ready));
        // The connection is cut only after the list is ready, so the first load takes place online
        // in each case.
        if (answer == QLatin1String("offline"))
            e.f.goOffline();
        // Queued for the next POST on this resource. The error's key is the form's field name,
        // which is how the message finds its editor.
        if (answer == QLatin1String("422"))
            e.f.backend.enqueue("POST", MentionEntryService::kResource,
                                ScriptedAnswer::json(422, Envelope().success(false).message("Erreur de validation").errors(
                                                              {{"libelle", QJsonArray{"Ce libellé existe déjà"}}})));
        e.fill(QStringLiteral("Très bien"), QStringLiteral("16"), QStringLiteral("20"));
        e.f.backend.clearRequests();

        const WriteOutcome outcome = e.create();

        // QTEST compares with the named column of the current data row.
        QTEST(int(outcome.kind), "kind");
        QTEST(int(outcome.tone()), "tone");
        // One creation gives exactly one notice, in the tone of its outcome.
        QCOMPARE(e.f.ui.notices.size(), 1);
        QCOMPARE(int(e.f.ui.notices.first().tone), int(outcome.tone()));
        // Saved and kept each have a colour of their own; a refusal takes the helper's default
        // one.
        QCOMPARE(SnackbarHelper::toneColor(outcome.tone()),
                 outcome.saved()     ? QColor(0x4C, 0xAF, 0x50)
                 : outcome.refused() ? SnackbarHelper::defaultColor()
                                     : QColor(0xF5, 0x7C, 0x00));
        // Reads the device's table directly by label, past the service and the list, so the checks
        // see what was really stored.
        const auto stored = [&e](const QString &libelle) {
            return QCoro::waitFor(e.f.database->database())
                ->query(QStringLiteral("SELECT * FROM mentions WHERE libelle = ?"), {libelle});
        };

        if (answer == QLatin1String("online")) {
            // Stored under the back end's id, synced; the temporary row is gone.
            const qint64 serverId = outcome.id.toLongLong();
            // Temporary ids are negative, and a text that is no number converts to 0, so only an
            // id given by the back end passes.
            QVERIFY(serverId > 0);
            QVERIFY(e.resource.find(serverId));
            const auto rows = stored(QStringLiteral("Très bien"));
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().value("id").toLongLong(), serverId);
            QCOMPARE(rows.first().value("sync_status").toString(), QStringLiteral("synced"));
            // Retried because the reload after the save is still running: 3 seeded rows and the
            // new one.
            QTRY_COMPARE(e.list->total(), qint64(4));
        }
        if (answer == QLatin1String("offline")) {
            QCOMPARE(e.f.backend.count("POST", MentionEntryService::kResource), 0);
            auto rows = stored(QStringLiteral("Très bien"));
            QCOMPARE(rows.size(), 1);
            // Until it is sent, the row lives under a negative temporary id.
            QVERIFY(rows.first().value("id").toLongLong() < 0);
            QCOMPARE(rows.first().value("sync_status").toString(), QStringLiteral("pending"));
            // The form was never given an instance, yet the stored row has the fixture's.
            QCOMPARE(rows.first().value("instance_id").toLongLong(), FeatureFixture::kInstance);

            e.f.goOnline();
            const SyncOutcome run = QCoro::waitFor(e.f.sync->syncNow());
            QVERIFY(run.completed);
            // Still one row under the label after a single POST: the run replaced the temporary
            // row and didn't add a second one.
            QCOMPARE(e.f.backend.count("POST", MentionEntryService::kResource), 1);
            rows = stored(QStringLiteral("Très bien"));
            QCOMPARE(rows.size(), 1);
            QVERIFY(rows.first().value("id").toLongLong() > 0);
            QCOMPARE(rows.first().value("sync_status").toString(), QStringLiteral("synced"));
            QVERIFY(e.resource.find(rows.first().value("id").toLongLong()));
            // The run's pull stored the back end's rows too.
            QCOMPARE(QCoro::waitFor(e.f.database->database())
                         ->query(QStringLiteral("SELECT id FROM mentions WHERE is_deleted = 0"))
                         .size(),
                     4);
        }
        if (answer == QLatin1String("422")) {
            // Only the field named in the answer gets an error. The notice shows that field's
            // message too, not the envelope's general "Erreur de validation".
            QCOMPARE(e.form.errorText(QStringLiteral("libelle")), QStringLiteral("Ce libellé existe déjà"));
            QVERIFY(e.form.errorText(QStringLiteral("moyenne_min")).isEmpty());
            QCOMPARE(e.f.ui.notices.first().message, QStringLiteral("Ce libellé existe déjà"));
            // Kept on its row, not resent until edited.
            const auto rows = stored(QStringLiteral("Très bien"));
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().value("sync_status").toString(), QStringLiteral("error"));
            // The back end still holds just its 3 seeded rows.
            QCOMPARE(e.resource.rows().size(), 3);
        }
        // However the creation ended, the form can be submitted again and the list is no longer
        // busy.
        QVERIFY(!e.form.isSubmitting());
        QVERIFY(!e.list->busy());
    }

    // The form's own checks stop a bad entry before anything is stored or sent.
    void invalidFormSendsNothing()
    {
        // No seeded rows, so any row found in the table would come from this creation.
        MentionExample e(kAllRights, 0);
        // Two faults at once: an empty label and a minimum of 25. The error for the bounds lands
        // on the minimum alone; the maximum stays without one although 12 is below 25.
        e.fill(QString(), QStringLiteral("25"), QStringLiteral("12"));
        e.f.backend.clearRequests();
        e.list->create(&e.form);
        QTRY_VERIFY(!e.form.errorText(QStringLiteral("libelle")).isEmpty());
        // An absence can't be waited for, so a fixed pause lets a wrongly sent request arrive
        // before the counts.
        QTest::qWait(100);
        QVERIFY(!e.form.errorText(QStringLiteral("moyenne_min")).isEmpty());
        QVERIFY(e.form.errorText(QStringLiteral("moyenne_max")).isEmpty());
        QCOMPARE(e.f.backend.count("POST", MentionEntryService::kResource), 0);
        QCOMPARE(QCoro::waitFor(e.f.database->database())->query(QStringLiteral("SELECT id FROM mentions")).size(), 0);
    }

    // The database stops taking writes while the program runs: the save
    // ends red within a second, the form and the list are given back, and
    // nothing is stored or sent.
    void saveOnAFailingDatabaseEndsRed()
    {
        MentionExample e(kAllRights, 3);
        e.list->start();
        QTRY_COMPARE(int(e.list->state()), int(ListState::Ready));
        app::SqliteConnection *db = QCoro::waitFor(e.f.database->database());
        db->exec(QStringLiteral("PRAGMA query_only = ON"));
        e.fill(QStringLiteral("Très bien"), QStringLiteral("16"), QStringLiteral("20"));
        e.f.backend.clearRequests();
        // Emptied so that the single notice expected below can only be the save's.
        e.f.ui.notices.clear();

        // The create() helper would allow 20 seconds; waiting here keeps the limit at one second.
        std::optional<WriteOutcome> got;
        QObject::connect(e.list.get(), &example::MentionListController::created,
                         [&got](const WriteOutcome &outcome) { got = outcome; });
        e.list->create(&e.form);
        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 1000);

        QVERIFY(got->refused());
        QCOMPARE(int(got->tone()), int(WriteOutcome::Tone::Error));
        QCOMPARE(e.f.ui.notices.size(), 1);
        QCOMPARE(int(e.f.ui.notices.first().tone), int(WriteOutcome::Tone::Error));
        // The wording is taken from the shared outcome, so the test follows it when the text
        // changes.
        QCOMPARE(e.f.ui.notices.first().message, WriteOutcome::localStorageFailure().message);
        QVERIFY(!e.form.isSubmitting());
        QVERIFY(!e.list->busy());
        QCOMPARE(e.f.backend.count("POST", MentionEntryService::kResource), 0);
        db->exec(QStringLiteral("PRAGMA query_only = OFF"));
        QCOMPARE(db->query(QStringLiteral("SELECT id FROM mentions WHERE libelle = ?"), {QStringLiteral("Très bien")})
                     .size(),
                 0);
    }

    // The declared route opens only for a holder of its key: the others stay
    // where they are, see "Accès refusé", and no page is built.
    void routeNeedsItsKey_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("opens");
        // This user is signed in and holds a right, just not the one for mentions, so the refusal
        // comes from the key and not from a missing session.
        QTest::newRow("without the key") << QStringList{QStringLiteral("afficher_eleve")} << false;
        QTest::newRow("with the key") << QStringList{QStringLiteral("afficher_mention")} << true;
    }
    void routeNeedsItsKey()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, opens);
        MentionExample e(keys);
        const FeatureModule feature = example::mentionFeature();
        QCOMPARE(feature.routes.size(), size_t(1));
        QCOMPARE(feature.routes.front().access.key, QStringLiteral("afficher_mention"));
        // The menu entry and the route must name the same key, or the menu could offer a page that
        // then refuses to open.
        QCOMPARE(feature.menuEntries.first().keys.first().first(), feature.routes.front().access.key);
        // A step name absent from the service's run order fails here, and the message prints that
        // name.
        for (const QString &step : feature.syncSteps)
            QVERIFY2(SyncService::runOrder().contains(step), qPrintable(step));
        // The registry takes ownership of what it is given, so it gets a second service over the
        // same database while the example keeps its own.
        ServiceRegistry::instance().put<MentionEntryService>(
            std::make_unique<MentionEntryService>(*e.f.database, e.f.restContext()));

        // The refusal text is compared in French below.
        CurrentLocale::instance().setLocale(AppLocale::frFR());
        QWidget window;
        // The test moves animation time itself through advance(), so it doesn't depend on real
        // delays. The clock in use before is remembered and put back at the end.
        AnimationClock clock{AnimationClock::Mode::Manual};
        AnimationClock *previous = AnimationClock::current();
        AnimationClock::setCurrent(&clock);
        window.resize(800, 600);
        window.show();
        QApplication::setActiveWindow(&window);
        WindowOverlay::setApplicationHost(&window);
        auto *stack = new QStackedWidget(&window);
        std::vector<RouteDefinition> routes = feature.routes;
        // Open to any signed-in user, so both data rows start from the same place and a refused
        // navigation has a page to stay on.
        routes.push_back({QStringLiteral("/start"), []() -> QWidget * { return new QLabel(QStringLiteral("start")); },
                          {}, {}, RouteAccess::signedIn()});
        Router router(stack, routes, QStringLiteral("/unknown"), []() { return new QLabel(); });
        // Installed before the first navigation, so /start passes through the rule as well.
        MyApp::installAccessRule(router);
        router.offAllNamed(QStringLiteral("/start"));
        // Requests are counted from here on, so a GET can only come from opening the mentions
        // page.
        e.f.backend.clearRequests();

        router.toNamed(QStringLiteral("/mentions"));
        clock.advance(16);
        QCOMPARE(router.currentRoute(), opens ? QStringLiteral("/mentions") : QStringLiteral("/start"));
        // Searching the stack's children shows whether the page was built at all, not merely
        // whether it is in front.
        QCOMPARE(stack->findChildren<example::MentionListScreen *>().size(), opens ? 1 : 0);
        if (opens) {
            // The page's list asks the back end.
            QTRY_VERIFY(e.f.backend.count("GET", MentionEntryService::kResource) >= 1);
        } else {
            QCOMPARE(e.f.backend.count("GET", MentionEntryService::kResource), 0);
            AppSnackbar *bar = SnackbarHelper::current();
            QVERIFY(bar);
            QCOMPARE(bar->message(), QStringLiteral("Accès refusé"));
        }
        clock.advance(5000);
        // The window and the clock are locals, so the global host and clock must let go of them
        // before this function returns.
        WindowOverlay::setApplicationHost(nullptr);
        // The previous clock was read after this one was constructed. Should construction already
        // have made it current, the saved pointer is this very clock, and null is restored in its
        // place.
        AnimationClock::setCurrent(previous == &clock ? nullptr : previous);
        CurrentLocale::instance().setLocale(std::nullopt);
    }

    // The list screen and the form (showing a refused field) at a phone's,
    // a tablet's and a desktop's width: the list takes the width's layout
    // and nothing spills past the right edge.
    void rendersAtThreeWidths()
    {
        MentionExample e(kAllRights);
        CurrentLocale::instance().setLocale(AppLocale::frFR());
        example::MentionListScreen screen(*e.list);
        e.list->start();
        QTRY_COMPARE(int(e.list->state()), int(ListState::Ready));
        testsupport::renderAtWidths(&screen, QStringLiteral("worked_example_list"), 844, [&screen](int width) {
            // The expected mode comes from the list's own width, which the layout's margins can
            // make smaller than the width being rendered.
            QCOMPARE(int(screen.list()->mode()), int(ResponsiveList::modeFor(screen.list()->width())));
            QVERIFY(screen.createButton()->isVisible());
            // The button and the footer are direct children of the screen, so their geometry is
            // already in its coordinates.
            QVERIFY(screen.createButton()->geometry().right() <= width);
            QVERIFY(screen.footer()->geometry().right() <= width);
        });

        example::MentionFormPanel panel(e.form);
        // Applied after the panel exists, so the error line has to follow the form through its
        // binding.
        e.form.applyServerErrors({{"libelle", QStringList{"Ce libellé existe déjà"}}});
        testsupport::renderAtWidths(&panel, QStringLiteral("worked_example_form"), 844, [&panel](int width) {
            QCOMPARE(panel.errorLabel(QStringLiteral("libelle"))->text(), QStringLiteral("Ce libellé existe déjà"));
            QVERIFY(panel.editor(QStringLiteral("libelle"))->isVisible());
            // mapTo() converts the button's right edge to the panel's coordinates, which holds
            // however deeply the button is nested.
            QVERIFY(panel.saveButton()->mapTo(&panel, QPoint(panel.saveButton()->width(), 0)).x() <= width);
        });
        CurrentLocale::instance().setLocale(std::nullopt);
    }
};

TAVELO_TEST(WorkedExampleTest)
#include "worked_example_test.moc"
