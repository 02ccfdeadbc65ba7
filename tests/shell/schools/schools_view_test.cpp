// The establishments screen, its form and its details sheet at a phone's,
// a tablet's and a desktop's width, with what each shows by the rights and
// the status of an establishment.
#include "tests/shell/schools/schools_fixture.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/modules/schools/controllers/school_form.h"
#include "app/modules/schools/views/school_details_sheet.h"
#include "app/modules/schools/views/school_form_dialog.h"
#include "app/modules/schools/views/schools_view.h"
#include "app/modules/schools/views/widgets/school_card.h"
#include "app/modules/schools/views/widgets/schools_hero_header.h"
#include "app/core/navigation/router.h"
#include "app/modules/annees/annees_feature.h"
#include "app/modules/annees/views/annees_api_view.h"
#include "app/modules/schools/schools_feature.h"
#include "app/shell/my_app.h"
#include "app/widgets/animation_clock.h"
#include "app/widgets/window_overlay.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace app;
using schoolstest::SchoolsScreen;
using schoolstest::serverSchool;

namespace {

// The four establishment rights together, for tests where a missing right must not hide anything.
// The tests of narrower rights pass one key instead, so what disappears there comes from the
// rights and not from the data.
const QStringList kAllSchoolKeys{QStringLiteral("afficher_ecole"), QStringLiteral("créer_ecole"),
                           QStringLiteral("modifier_ecole"), QStringLiteral("supprimer_ecole")};

// Covers the status cases in one list: 12 and 21 are active, 22 waits, 23 is refused and 30 is
// inactive. Only 21 has the optional fields, which lets the details test compare filled rows with
// absent ones. Tests pick rows by these ids and expect 5 cards, so a row added here changes their
// counts.
QList<QJsonObject> fiveSchools()
{
    QJsonObject full = serverSchool(21, "Lycée Donka");
    full.insert("telephone2", "664102030");
    full.insert("devise", "Travail, Rigueur, Réussite");
    full.insert("description", "Un lycée public au cœur de Dixinn.");
    full.insert("website", "https://donka.edu.gn");
    return {serverSchool(12, "Groupe Scolaire Horizon"), full, serverSchool(22, "Ecole en attente", "en_attente"),
            serverSchool(23, "Ecole refusée", "refusee"), serverSchool(30, "Ecole archivée", "inactive")};
}

// Gives nullptr when no card shows that id, for example once a filter has removed it. Some callers
// use the result directly, so they ask only for ids they know are on screen.
SchoolCard *cardOf(const SchoolsView &view, qint64 id)
{
    for (SchoolCard *card : view.cards())
        if (card->school().id == id)
            return card;
    return nullptr;
}

// Returns a copy, and a default School when the id is not loaded. Call it after start(5), which
// waits for the list; before that, a test would work on an empty establishment.
School schoolOf(const SchoolsController &controller, qint64 id)
{
    for (const School &school : controller.schools())
        if (school.id == id)
            return school;
    return {};
}

} // namespace

// Every test that needs the screen builds its own SchoolsScreen as a local, so its back end,
// database and controller are gone before cleanup() runs.
class SchoolsViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The tests compare French labels and dates, so the texts are read from the source tree and
    // the locale is fixed before any screen is built.
    void initTestCase()
    {
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // The fixture puts its SchoolApiService in the process-wide registry, and that service was
    // built on the fixture's own database. The registry keeps the first registration of a type, so
    // without this the next SchoolsScreen would be handed the previous test's service.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // Cards one, two or more a row; compact below the desktop width; the
    // actions follow the rights and the status (an unknown status may be
    // activated, never connected to).
    void screenAtEveryWidth()
    {
        SchoolsScreen s(kAllSchoolKeys, fiveSchools(), QStringLiteral("brindel"));
        s.start(5);
        SchoolsView view(*s.controller);
        QTRY_COMPARE(view.cards().size(), 5);
        testsupport::renderAtWidths(&view, QStringLiteral("schools_screen"), 900, [&view](int width) {
            // Qt posts layout requests as events; they must run before columns and card positions
            // are read at the new width.
            QCoreApplication::processEvents();
            QCOMPARE(view.bodyShown(), QStringLiteral("list"));
            QCOMPARE(view.cards().size(), 5);
            QVERIFY(view.hero()->addButton() != nullptr);
            QCOMPARE(view.hero()->countLabel()->text(), QStringLiteral("5 école(s)"));
            // Two thresholds meet here: below 600 one column, from 600 to 999 two, from 1000
            // three. At 390 the cards are compact in one column; at 1280 they are full cards in
            // three.
            const bool wide = width >= 1000;
            QCOMPARE(view.cards().first()->cardLayout() == SchoolCard::Layout::Compact, !wide);
            QCOMPARE(view.columns(), width < 600 ? 1 : (wide ? 3 : 2));
            // The card's right edge, in the view's coordinates, must not pass the screen width: a
            // card 350 wide placed at x = 20 ends at 370, which fits in 390.
            for (SchoolCard *card : view.cards())
                QVERIFY2(card->mapTo(&view, QPoint(card->width(), 0)).x() <= width, qPrintable(QString::number(width)));
            SchoolCard *archived = cardOf(view, 30);
            SchoolCard *donka = cardOf(view, 21);
            QVERIFY(archived && donka);
            // Full cards are checked by their action buttons, compact ones by their menu. The test
            // never connects to a school, so 12 reads "connected" from the session as signed in,
            // while 21 still offers "connect".
            if (wide) {
                QVERIFY(archived->actionNames().contains(QStringLiteral("activate")));
                QVERIFY(!archived->actionNames().contains(QStringLiteral("connect")));
                QVERIFY(donka->actionNames().contains(QStringLiteral("connect")));
                QCOMPARE(cardOf(view, 12)->actionNames().contains(QStringLiteral("connected")), true);
                QVERIFY(donka->actionNames().contains(QStringLiteral("delete")));
            } else {
                // An exact comparison, so the order counts too. The inactive school has no
                // "connect" entry here either; "toggle" is the entry for its status.
                QCOMPARE(archived->menuEntries(),
                         (QStringList{"view", "edit", "years", "toggle", "delete"}));
            }
        });
    }

    // Without rights to write, no add button, no write actions; the empty
    // state and the no-result state.
    void statesAndRights()
    {
        // The read key alone, with the fixture's default role.
        SchoolsScreen s({QStringLiteral("afficher_ecole")}, fiveSchools());
        s.start(5);
        SchoolsView view(*s.controller);
        view.resize(1280, 900);
        view.show();
        QTRY_COMPARE(view.cards().size(), 5);
        QVERIFY(view.hero()->addButton() == nullptr);
        // Whole lists are compared, so one extra action fails the test. School 21 keeps "connect"
        // without any write right: there it is the status that makes the difference, as 30 shows.
        QCOMPARE(cardOf(view, 30)->actionNames(), (QStringList{"details"}));
        QCOMPARE(cardOf(view, 21)->actionNames(), (QStringList{"connect", "details"}));
        QVERIFY(view.clearButton()->isHidden());
        // Chips are taken by position, so reordering them changes this test. One card remains,
        // which fits a status other than active, since two of the five schools are active. The
        // chip acts at once, hence a plain comparison.
        view.statusChips().at(3)->click();
        QCOMPARE(view.cards().size(), 1);
        QVERIFY(!view.clearButton()->isHidden());
        // The search waits for the filter delay, 30 ms in the fixture, so the result has to be
        // polled for. The chip is still set at this point; the clear button must undo both to
        // bring back 5 cards.
        s.controller->setSearchText(QStringLiteral("nulle part"));
        QTRY_COMPARE(view.bodyShown(), QStringLiteral("no_results"));
        view.clearButton()->click();
        QCOMPARE(view.cards().size(), 5);
        QCOMPARE(view.bodyShown(), QStringLiteral("list"));
    }

    // With nothing seeded the body is "empty", distinct from "no_results", which needs a list that
    // the filters have reduced to nothing.
    void emptyState()
    {
        SchoolsScreen none({QStringLiteral("afficher_ecole")});
        none.start(0);
        SchoolsView empty(*none.controller);
        empty.resize(390, 800);
        empty.show();
        QTRY_COMPARE(empty.bodyShown(), QStringLiteral("empty"));
        testsupport::saveShot(&empty, QStringLiteral("schools_screen_empty_390"));
    }

    // The form's three size classes; the administrator only for a creation.
    void formAtEveryWidth()
    {
        SchoolsScreen s(kAllSchoolKeys, fiveSchools(), QStringLiteral("brindel"));
        s.start(5);
        for (const int width : testsupport::screenWidths()) {
            // The form's state is prepared on the controller before the dialog is built, and the
            // dialog must show it from the start, such as the default of 9 in kMoisScolarite.
            s.controller->prepareForAdd();
            SchoolFormDialog add(*s.controller, false, width);
            // The class follows the screen's width, not the dialog's: 600 gives 0, 601 to 1024
            // give 1, and 1025 or more gives 2.
            QCOMPARE(int(add.sizeClass()), width > 1024 ? 2 : (width > 600 ? 1 : 0));
            QVERIFY(add.adminSection() != nullptr);
            QVERIFY(add.editor(SchoolForm::kAdminProfession) != nullptr);
            QCOMPARE(add.editor(SchoolForm::kMoisScolarite)->text(), QStringLiteral("9"));
            testsupport::renderAtWidth(&add, QStringLiteral("schools_form_add"),
                                       SchoolFormDialog::dialogWidthFor(width), 800);
            // An untouched creation form must be refused, and validate() also fills the error
            // label read on the next line.
            QVERIFY(!add.validate());
            QCOMPARE(add.errorLabel(SchoolForm::kNom)->text(), QStringLiteral("Le nom est requis"));

            // Both dialogs work on the same controller, whose form is now refilled for school 21.
            // The checks on the creation dialog therefore come before this line.
            s.controller->prepareForEdit(schoolOf(*s.controller, 21));
            SchoolFormDialog edit(*s.controller, true, width);
            QVERIFY(edit.adminSection() == nullptr);
            QCOMPARE(edit.editor(SchoolForm::kNom)->text(), QStringLiteral("Lycée Donka"));
            testsupport::renderAtWidth(&edit, QStringLiteral("schools_form_edit"),
                                       SchoolFormDialog::dialogWidthFor(width), 800);
            // The counterpart of the refusal above: a school loaded from the server passes as it
            // is, without the user retyping a field.
            QVERIFY(edit.validate());
        }
    }

    // The details sheet: dates on their own fields, rows left out when
    // empty, the users lists only for the platform role, edit by the right.
    void detailsAtEveryWidth()
    {
        // The platform role replaces the fixture's default here, because the users lists depend on
        // the role and not on the four keys.
        SchoolsScreen s(kAllSchoolKeys, fiveSchools(), QStringLiteral("brindel"));
        s.start(5);
        for (const int width : testsupport::screenWidths()) {
            SchoolDetailsSheet sheet(*s.controller, schoolOf(*s.controller, 21), width);
            // The server's created_at is 2024-03-05T09:07 in UTC and its updated_at is in
            // September, so showing the wrong field would fail here.
            QCOMPARE(sheet.valueOf(QStringLiteral("schools_label_created_at")), QStringLiteral("5 mars 2024 à 09:07"));
            QCOMPARE(sheet.valueOf(QStringLiteral("schools_label_secondary_phone")), QStringLiteral("664102030"));
            QCOMPARE(sheet.valueOf(QStringLiteral("schools_label_status")), QStringLiteral("Active"));
            QVERIFY(sheet.usersSections() != nullptr);
            QVERIFY(!sheet.editButton()->isHidden());
            // The sheet takes nine tenths of the screen, at most 800: a width of 390 gives 351,
            // and 1280 would give 1152 but is held to 800.
            testsupport::renderAtWidth(&sheet, QStringLiteral("schools_details"), std::min(800, int(width * 0.9)), 900);
            SchoolDetailsSheet bare(*s.controller, schoolOf(*s.controller, 22), width);
            // School 22 has neither field. valueOf() must then give an empty string, which is how
            // the test sees that the row was left out.
            QCOMPARE(bare.valueOf(QStringLiteral("schools_label_secondary_phone")), QString());
            QCOMPARE(bare.valueOf(QStringLiteral("schools_label_website")), QString());
        }
    }

    // The two absences differ: the users part is not built, so its pointer is null, while the edit
    // button exists and is hidden. Code using usersSections() has to check for null.
    void detailsForAReader()
    {
        SchoolsScreen reader({QStringLiteral("afficher_ecole")}, fiveSchools());
        reader.start(5);
        SchoolDetailsSheet sheet(*reader.controller, schoolOf(*reader.controller, 21), 1280);
        QVERIFY(sheet.usersSections() == nullptr);
        QVERIFY(sheet.editButton()->isHidden());
    }

    // "/schools" opens only with "afficher_ecole"; from it, a school's years
    // open on "/annees" for that school; left, its controller goes.
    void routeNeedsItsKeyAndOpensTheYears_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("opens");
        QTest::newRow("with the key") << kAllSchoolKeys << true;
        // This user does hold an establishment right, just not the one the route asks for, so
        // having some right is not enough.
        QTest::newRow("without it") << QStringList{QStringLiteral("modifier_ecole")} << false;
    }
    void routeNeedsItsKeyAndOpensTheYears()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, opens);
        // start() is not called: the route must build and register its own controller. The fixture
        // supplies the back end, the session and the service.
        SchoolsScreen s(keys, fiveSchools());
        const FeatureModule feature = schoolsFeature();
        QCOMPARE(feature.routes.front().access.key, QStringLiteral("afficher_ecole"));
        QCOMPARE(feature.menuEntries.size(), 1);
        QCOMPARE(feature.menuEntries.front().route, QStringLiteral("/schools"));
        // Declared before the window and the router so that it outlives them, and moved by hand so
        // that page transitions advance only when the test says so.
        AnimationClock clock{AnimationClock::Mode::Manual};
        AnimationClock *previous = AnimationClock::current();
        AnimationClock::setCurrent(&clock);
        QWidget window;
        window.resize(1280, 900);
        window.show();
        WindowOverlay::setApplicationHost(&window);
        auto *stack = new QStackedWidget(&window);
        std::vector<RouteDefinition> routes = feature.routes;
        for (const RouteDefinition &route : anneesFeature().routes)
            routes.push_back(route);
        // A neutral page that needs only a signed-in user. A refused navigation must leave the
        // router here.
        routes.push_back({QStringLiteral("/start"), []() -> QWidget * { return new QLabel(QStringLiteral("start")); },
                          {}, {}, RouteAccess::signedIn()});
        Router router(stack, routes, QStringLiteral("/unknown"), []() { return new QLabel(); });
        // The access check is a rule added to the router from outside; the routes only declare the
        // key they need.
        MyApp::installAccessRule(router);
        Router::setCurrent(&router);
        router.offAllNamed(QStringLiteral("/start"));
        // Forgets the requests made while signing in, so the count of "/instances" calls below
        // concerns this navigation alone.
        s.f.backend.clearRequests();

        router.toNamed(QStringLiteral("/schools"));
        clock.advance(16);
        QCOMPARE(router.currentRoute(), opens ? QStringLiteral("/schools") : QStringLiteral("/start"));
        QCOMPARE(stack->findChildren<SchoolsView *>().size(), opens ? 1 : 0);
        if (opens) {
            SchoolsView *view = stack->findChild<SchoolsView *>();
            QTRY_COMPARE(view->cards().size(), 5);
            SchoolsController *controller = SchoolsController::registered();
            QVERIFY(controller);
            // A QPointer turns null when its object is deleted, so the later check can accept a
            // controller already destroyed as well as one closed but still awaiting deletion.
            QPointer<SchoolsController> watched(controller);
            // The years screen for one establishment, as the card asks it.
            router.toNamed(QStringLiteral("/annees"),
                           QVariantMap{{"school", QVariantMap{{"id", 21}, {"nom", "Lycée Donka"}}}});
            clock.advance(16);
            QCOMPARE(router.currentRoute(), QStringLiteral("/annees"));
            QCOMPARE(stack->findChild<AnneesApiView *>()->subtitleLabel()->text(), QStringLiteral("Lycée Donka"));
            // Replacing the whole stack removes "/schools" too, and with it the controller
            // registered for that route.
            router.offAllNamed(QStringLiteral("/start"));
            QTRY_VERIFY(!watched || watched->closed());
            QVERIFY(!ServiceRegistry::instance().isRegistered<SchoolsController>());
        } else {
            // Refusal comes before the screen is built, so the list must not even have been
            // requested.
            QCOMPARE(s.f.backend.count("GET", "/instances"), 0);
        }
        // Lets running transitions end while the window and the clock still exist. The globals
        // reset next point at locals of this function and must not keep them after it returns.
        clock.advance(5000);
        Router::setCurrent(nullptr);
        WindowOverlay::setApplicationHost(nullptr);
        AnimationClock::setCurrent(previous == &clock ? nullptr : previous);
    }

    // The card's years action asks the screen for "/annees" with the school.
    void yearsActionNamesTheSchool()
    {
        SchoolsScreen s(kAllSchoolKeys, fiveSchools(), QStringLiteral("brindel"));
        s.start(5);
        SchoolsView view(*s.controller);
        view.resize(1280, 900);
        view.show();
        QTRY_COMPARE(view.cards().size(), 5);
        for (SchoolCard *card : view.cards())
            if (card->school().id == 21)
                card->action(QStringLiteral("years"))->click();
        // The fake UI port records the route instead of navigating. Comparing the whole list also
        // shows that one click asks for one navigation.
        QCOMPARE(s.f.ui.routes, QStringList{QStringLiteral("/annees")});
    }
};

TAVELO_TEST(SchoolsViewTest)

#include "schools_view_test.moc"
