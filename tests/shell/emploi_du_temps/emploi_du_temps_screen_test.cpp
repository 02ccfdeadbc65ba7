// The timetable screen, its week grid, its header and its dialogs, drawn at
// 390, 800 and 1280 pixels over the fake back end (PNGs saved when
// TAVELO_SHOTS_DIR is set).
#include "tests/shell/emploi_du_temps/emploi_world.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/core/constants/timetable_metrics.h"
#include "app/core/navigation/router.h"
#include "app/modules/emploi_du_temps/emploi_du_temps_feature.h"
#include "app/modules/emploi_du_temps/views/emploi_du_temps_dialog.h"
#include "app/modules/emploi_du_temps/views/emploi_du_temps_view.h"
#include "app/modules/emploi_du_temps/widgets/classe_selector.h"
#include "app/modules/emploi_du_temps/widgets/cour_form_panel.h"
#include "app/modules/emploi_du_temps/widgets/emploi_page_header.h"
#include "app/modules/emploi_du_temps/widgets/week_grid.h"
#include "app/modules/emploi_du_temps/widgets/week_grid_body.h"
#include "app/shell/my_app.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/animation_clock.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/window_overlay.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace app;
using emploitest::EmploiWorld;

namespace {

// A window of `width` holding `content`, shown and laid out.
struct Shown {
    // The layout makes the window the parent of `content`, so callers pass a widget made with new
    // and leave its deletion to Shown. Declare the controller before the Shown: locals are
    // destroyed in reverse order, so the widget goes while its controller still exists.
    Shown(QWidget *content, int width, int height = 844)
    {
        window.resize(width, height);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        window.show();
        // Delivers the pending show and resize events, so that sizes read by the tests are those
        // of the laid out window; the short wait lets work queued by those events run too.
        QCoreApplication::processEvents();
        QTest::qWait(30);
    }
    QWidget window;
};

// The names come in the order of the grid's labels, Monday first, so first() is the text that
// tells the short form from the long one.
QStringList dayTexts(const WeekGrid &grid)
{
    QStringList texts;
    for (const QLabel *label : grid.dayLabels())
        texts << label->text();
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test, except the reserved names and those ending in _data,
// which supply rows to the slot they are named after. Tests build their own EmploiWorld and share
// only process-wide state: the locale, the registry, and the current router, clock and overlay
// host.
class EmploiDuTempsScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before the tests. They compare with French texts such as "Lundi" and
        // "Sélectionner", so both the translations and the locale must be set before a widget is
        // built.
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // Runs after each test, and after each data row, so a service left registered by one cannot be
    // found by the next.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // "/emploi-du-temps" opened on a class through the route, with twelve
    // courses, at the three widths: the header's arrangement, the day names
    // and the cards follow the width.
    void routeRendersAtThreeWidths()
    {
        // Router, overlay and clock are reached through global pointers, which this test points at
        // its own locals; hence the set-up before the first navigation and the resets at the end.
        EmploiWorld w;
        // In manual mode time moves only through advance(), so transitions end where the test says
        // and the pictures do not depend on the machine's speed.
        AnimationClock clock{AnimationClock::Mode::Manual};
        AnimationClock *previous = AnimationClock::current();
        AnimationClock::setCurrent(&clock);
        QWidget window;
        window.resize(1280, 844);
        window.show();
        WindowOverlay::setApplicationHost(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *stack = new QStackedWidget(&window);
        layout->addWidget(stack);
        const FeatureModule feature = emploiDuTempsFeature();
        QCOMPARE(feature.routes.front().access.key, QStringLiteral("afficher_emploi_du_temps"));
        QCOMPARE(feature.menuEntries.size(), 1);
        // The menu entry and the route must ask for the same right, or a user could see an entry
        // that leads to a refusal, or have access with no entry.
        QCOMPARE(feature.menuEntries.front().keys.first().first(), feature.routes.front().access.key);
        QCOMPARE(feature.syncSteps, QStringList{QStringLiteral("syncCours")});
        std::vector<RouteDefinition> routes = feature.routes;
        // A neutral page open to any signed-in user: the test starts there, and goes back there at
        // the end to leave the timetable.
        routes.push_back({QStringLiteral("/start"), []() -> QWidget * { return new QLabel(QStringLiteral("start")); },
                          {}, {}, RouteAccess::signedIn()});
        Router router(stack, routes, QStringLiteral("/unknown"), []() { return new QLabel(); });
        // Installed before the first navigation, so that every route opened below passes through
        // the application's own access rule.
        MyApp::installAccessRule(router);
        Router::setCurrent(&router);
        router.offAllNamed(QStringLiteral("/start"));
        router.toNamed(QStringLiteral("/emploi-du-temps"), QVariantMap{{"classeId", 3}});
        clock.advance(700);
        QCOMPARE(router.currentRoute(), QStringLiteral("/emploi-du-temps"));
        auto *view = stack->findChild<EmploiDuTempsView *>();
        QVERIFY(view);
        // The classes and courses arrive asynchronously; QTRY_COMPARE keeps the event loop running
        // until the value matches or its time runs out.
        QTRY_COMPARE(view->mainShown(), QStringLiteral("grid"));
        QCOMPARE(view->controller()->selectedClasseId(), std::optional<qint64>(3));
        QTRY_COMPARE(view->controller()->cours().size(), 12);

        // Called with each width. A failed check inside returns from the lambda alone, so the
        // other widths and the clean-up after it still run.
        testsupport::renderAtWidths(&window, QStringLiteral("emploi_du_temps"), 844, [view, &clock](int width) {
            clock.advance(700);
            QTest::qWait(20);
            const TimetableMetrics m = view->grid()->metrics();
            // The week fits the width the grid is given.
            QCOMPARE(m, TimetableMetrics::forWindowWidth(view->grid()->width()));
            QVERIFY(view->grid()->width() <= width);
            // While columns are wider than their minimum, all seven fit beside the gutter. At the
            // minimum they stop shrinking and the body may be wider than its view, so nothing is
            // checked then.
            if (m.columnWidth > m.minColumnWidth)
                QVERIFY(view->grid()->body()->width() <= view->grid()->width() - m.gutterWidth);
            QCOMPARE(view->header()->arrangement(), TimetableMetrics::headerFor(width));
            QCOMPARE(dayTexts(*view->grid()).first(), m.compact ? QStringLiteral("Lun") : QStringLiteral("Lundi"));
            QCOMPARE(view->header()->counterText(), QStringLiteral("12"));
            QVERIFY(view->header()->chipTexts().contains(QStringLiteral("6ème A")));
            QVERIFY(view->addButton()->isVisible());
            // Every course of the grid's hours has its card in its cell.
            int cards = 0;
            // Looks at 7 x 12 = 84 cells and counts the occupied ones. Two courses in one cell
            // would count once, so 12 also proves that the twelve courses have a cell each.
            for (int day = 0; day < 7; ++day)
                for (int row = 0; row < 12; ++row)
                    cards += view->grid()->body()->courseAt(day, row) ? 1 : 0;
            QCOMPARE(cards, 12);
        });
        // Leave the timetable while the router, window and clock are all still in place, then let
        // the manual clock run on so that the closing transition can finish. Only then are the
        // global pointers reset, before the locals they point at are destroyed.
        router.offAllNamed(QStringLiteral("/start"));
        clock.advance(5000);
        Router::setCurrent(nullptr);
        WindowOverlay::setApplicationHost(nullptr);
        // Puts back the clock found at the start, but never the address of this local clock, which
        // is about to disappear.
        AnimationClock::setCurrent(previous == &clock ? nullptr : previous);
    }

    // The grid's sizes at 779, 780 and 1400 pixels, and the day names
    // following the cells sideways.
    void gridFollowsTheWindow_data()
    {
        // The column names and types must match the QFETCH calls of gridFollowsTheWindow, which
        // runs once per row.
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("monday");
        QTest::addColumn<int>("header");
        // 779 and 780 stand on either side of the compact limit: one pixel more turns "Lun" into
        // "Lundi" and takes the day row from 50 to 48 pixels high.
        QTest::newRow("779") << 779 << "Lun" << 50;
        QTest::newRow("780") << 780 << "Lundi" << 48;
        QTest::newRow("1400") << 1400 << "Lundi" << 48;
    }
    void gridFollowsTheWindow()
    {
        QFETCH(int, width);
        QFETCH(QString, monday);
        QFETCH(int, header);
        EmploiWorld w;
        auto c = w.controller();
        c->selectClasse(3);
        EmploiWorld::settle(*c);
        auto *grid = new WeekGrid(*c);
        Shown shown(grid, width);
        QCOMPARE(dayTexts(*grid).first(), monday);
        QCOMPARE(grid->dayRow()->height(), header);
        const TimetableMetrics expected = TimetableMetrics::forWindowWidth(width);
        // Column widths can be fractional, so the body is rounded up to whole pixels; rounding
        // down would cut the edge of the last column.
        QCOMPARE(grid->body()->width(), int(std::ceil(expected.bodyWidth())));
        QCOMPARE(grid->gutter()->width(), expected.gutterWidth);
        // The checks above take their values from TimetableMetrics and would follow a change in
        // its formula. This fixed number would not, so it catches one.
        if (width == 1400)
            QCOMPARE(grid->body()->width(), 1324);
        // Narrower than its seven columns: the cells scroll and the names follow.
        shown.window.resize(700, 844);
        QTest::qWait(30);
        // Seven columns of 96 make 672 pixels, which with the gutter no longer fit in 700, so the
        // scroll bar gets a range.
        QCOMPARE(grid->metrics().columnWidth, 96.0);
        QVERIFY(grid->horizontalBar()->maximum() > 0);
        const int end = grid->horizontalBar()->maximum();
        grid->horizontalBar()->setValue(end);
        // No wait is needed here: the bar signals its new value at once and the day row moves by
        // the same amount to the left, which keeps each name above its column.
        QCOMPARE(grid->dayRow()->x(), -end);
        grid->horizontalBar()->setValue(end / 2);
        QCOMPARE(grid->dayRow()->x(), -(end / 2));
    }

    // A click on an empty cell adds from its hour to the next (18:00 to
    // 18:00 on the last row); on a card it edits; a right click asks to
    // delete.
    void cellActions()
    {
        EmploiWorld w;
        auto c = w.controller();
        c->selectClasse(3);
        EmploiWorld::settle(*c);
        auto *grid = new WeekGrid(*c);
        Shown shown(grid, 1280);
        WeekGridBody *body = grid->body();
        // Days count from 0 for Monday, so Tuesday is 1. Rows last an hour and the twelfth, row
        // 11, starts at 18:00, which puts row 0 at 07:00.
        const int mardi = 1;
        const int lastRow = 11;
        // The cell must be empty, or the click would open the edit form instead of the add form.
        QVERIFY(!body->courseAt(mardi, lastRow));
        QTest::mouseClick(body, Qt::LeftButton, {}, body->cellRect(mardi, lastRow).center());
        // The fake interface keeps a list of the dialogs asked for, so the counts in this test add
        // up: 1 after adding, 2 after editing.
        QTRY_COMPARE(w.f.ui.dialogs.size(), 1);
        QCOMPARE(c->form().jour, QStringLiteral("Mardi"));
        QCOMPARE(c->form().heureDebut, QStringLiteral("18:00"));
        QCOMPARE(c->form().heureFin, QStringLiteral("18:00"));
        // No course being edited is what marks the form as an addition.
        QVERIFY(!c->editingCour());

        // Finds the first occupied cell, day by day. Both loops also test `day < 0`, so they stop
        // together once a card is found.
        int day = -1;
        int row = -1;
        for (int d = 0; d < 7 && day < 0; ++d)
            for (int r = 0; r < 12 && day < 0; ++r)
                if (body->courseAt(d, r)) {
                    day = d;
                    row = r;
                }
        QVERIFY(day >= 0);
        QTest::mouseClick(body, Qt::LeftButton, {}, body->cellRect(day, row).center());
        QTRY_COMPARE(w.f.ui.dialogs.size(), 2);
        QCOMPARE(c->editingCour()->id, body->courseAt(day, row)->id);
        // In class mode the second line of a card is the teacher, since the class is the same for
        // the whole grid.
        QCOMPARE(body->cardSubtitle(*c->editingCour()), c->editingCour()->enseignantNom());

        // The answer is no, so the course stays in its cell and the long press below still finds a
        // card there.
        w.f.ui.confirmAnswer = false;
        // Sent by hand, because the mouse functions of QTest send presses and releases but no
        // context menu event.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, body->cellRect(day, row).center());
        QCoreApplication::sendEvent(body, &menu);
        QTRY_COMPARE(w.f.ui.confirmations.size(), 1);
        // A long press asks too.
        QTest::mousePress(body, Qt::LeftButton, {}, body->cellRect(day, row).center());
        // Holds the button 100 ms past the limit. qWait keeps the event loop running, without
        // which the long press could not be noticed before the release.
        QTest::qWait(WeekGridBody::kLongPressMs + 100);
        QTest::mouseRelease(body, Qt::LeftButton, {}, body->cellRect(day, row).center());
        QTRY_COMPARE(w.f.ui.confirmations.size(), 2);
        // Still 2: the release that ends a long press must not count as a click and open the edit
        // form as well.
        QCOMPARE(w.f.ui.dialogs.size(), 2);
    }

    // In teacher mode a card names its class, "—" without one.
    void teacherModeCards()
    {
        // The arguments name a teacher instead of a class, which puts the controller in teacher
        // mode from the start, with no selection call.
        EmploiWorld w;
        auto c = w.controller(QVariantMap{{"utilisateur_id", 20}, {"nom", "Awa Diallo"}});
        EmploiWorld::settle(*c);
        auto *grid = new WeekGrid(*c);
        Shown shown(grid, 1280);
        Cour withoutClass;
        withoutClass.id = 5;
        QCOMPARE(grid->body()->cardSubtitle(c->cours().first()), QStringLiteral("6ème A"));
        QCOMPARE(grid->body()->cardSubtitle(withoutClass), QStringLiteral("—"));
        // The fallbacks differ: a missing title gives a plain hyphen, a missing class the long
        // dash.
        QCOMPARE(grid->body()->cardTitle(withoutClass), QStringLiteral("-"));
    }

    // The header's arrangement at 639, 640, 999 and 1000 pixels.
    void headerArrangement_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("arrangement");
        using A = TimetableMetrics::HeaderArrangement;
        // The enum is carried as an int, a type Qt Test can already store and print. The rows take
        // the last pixel of one arrangement and the first of the next.
        QTest::newRow("639") << 639 << int(A::Narrow);
        QTest::newRow("640") << 640 << int(A::Medium);
        QTest::newRow("999") << 999 << int(A::Medium);
        QTest::newRow("1000") << 1000 << int(A::Wide);
    }
    void headerArrangement()
    {
        QFETCH(int, width);
        QFETCH(int, arrangement);
        EmploiWorld w;
        auto c = w.controller();
        auto *header = new EmploiPageHeader(*c);
        Shown shown(header, width, 400);
        QCOMPARE(int(header->arrangement()), arrangement);
        // The chips turn compact at the same limit as the arrangement: 999 is compact, 1000 is
        // not.
        QCOMPARE(TimetableMetrics::compactChips(width), width < 1000);
    }

    // The picker offers each class once, the first seen; a class not
    // listed shows as "Sélectionner" while the counter shows. (A page with
    // a class without an id is refused whole before it reaches a screen.)
    void pickerAndSelector()
    {
        EmploiWorld w;
        // Set before the controller is made, so that its first request for the classes gets this
        // answer. Both entries have the id 7 on purpose.
        w.f.backend.on("GET", "/classes",
                       testsupport::ScriptedAnswer::json(
                           200, testsupport::Envelope().success(true).data(QJsonArray{
                                    QJsonObject{{"id", 7}, {"nom", "CP1"}}, QJsonObject{{"id", 7}, {"nom", "CP1 bis"}}})));
        auto c = w.controller();
        auto *view = new EmploiDuTempsView(*c, EmploiDuTempsView::Options{});
        Shown shown(view, 1280);
        // The controller and the selector keep both entries; only the header's picker drops
        // repeated ids, keeping "CP1" and leaving out "CP1 bis".
        QTRY_COMPARE(c->classes().size(), 2);
        QCOMPARE(view->mainShown(), QStringLiteral("selector"));
        QCOMPARE(view->selector()->chips().size(), 2);
        // With no class selected there is nothing to add a course to, so the button stays hidden
        // until a selection is made.
        QVERIFY(!view->addButton()->isVisible());
        const auto offered = view->header()->pickerClasses();
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered.first().nom, QStringLiteral("CP1"));
        // An id absent from the list is still accepted as a selection: the add button appears and
        // the counter reads 0, but the picker has no name to show.
        c->selectClasse(99);
        EmploiWorld::settle(*c);
        QVERIFY(view->header()->pickerText().startsWith(QStringLiteral("Sélectionner")));
        QCOMPARE(view->header()->chipTexts().size(), 1);
        QCOMPARE(view->header()->counterText(), QStringLiteral("0"));
        QVERIFY(view->addButton()->isVisible());

        // From here the list of classes is empty. A second controller is needed, as the first
        // already holds its two entries.
        w.f.backend.on("GET", "/classes",
                       testsupport::ScriptedAnswer::json(200, testsupport::Envelope().success(true).data(QJsonArray{})));
        auto empty = w.controller();
        auto *bare = new ClasseSelector(*empty);
        Shown second(bare, 800);
        QTRY_VERIFY(bare->emptyLabel()->isVisible());
        QCOMPARE(bare->emptyLabel()->text(), QStringLiteral("Aucune classe disponible"));
    }

    // A load that fails with nothing shown puts its message in the red
    // banner above the (empty) grid; the counter counts every course
    // loaded, one the grid has no row for too.
    void errorBannerAndCounter()
    {
        EmploiWorld w;
        // Queued for a single request, and before the class is selected, so the first load of
        // courses fails and the next one gets the usual answer.
        w.f.backend.enqueue("GET", "/cours",
                            testsupport::ScriptedAnswer::json(
                                500, testsupport::Envelope().success(false).message("Serveur indisponible")));
        auto c = w.controller();
        auto *view = new EmploiDuTempsView(*c, EmploiDuTempsView::Options{});
        Shown shown(view, 1280);
        c->selectClasse(3);
        EmploiWorld::settle(*c);
        QCOMPARE(c->errorMessage(), QStringLiteral("Serveur indisponible"));
        QVERIFY(view->errorBanner()->isVisible());
        QCOMPARE(view->errorBanner()->text(), QStringLiteral("Serveur indisponible"));
        QCOMPARE(view->mainShown(), QStringLiteral("grid"));

        // The queued failure is used up, so this reload succeeds: the banner must go and the
        // twelve courses appear.
        view->header()->refreshButton()->click();
        EmploiWorld::settle(*c);
        QVERIFY(!view->errorBanner()->isVisible());
        QCOMPARE(view->header()->counterText(), QStringLiteral("12"));
        // 06:00 comes before the first row of the grid, 07:00, so this course is in the list but
        // has no cell.
        Cour early;
        early.id = 999;
        early.jour = QStringLiteral("Lundi");
        early.heureDebut = QStringLiteral("06:00");
        early.classeId = 3;
        c->applyCourToLocalList(early, false);
        QCOMPARE(view->header()->counterText(), QStringLiteral("13"));
        // The counter went from 12 to 13 while the cards stay at 12: the two count different
        // things, and must not be made to agree.
        int cards = 0;
        for (int day = 0; day < 7; ++day)
            for (int row = 0; row < 12; ++row)
                cards += view->grid()->body()->courseAt(day, row) ? 1 : 0;
        QCOMPARE(cards, 12);
    }

    // The course form: the class locked in class mode, the teachers of the
    // class, the times in their pickers; drawn at the three widths.
    void courseFormDialog()
    {
        EmploiWorld w;
        auto c = w.controller();
        c->selectClasse(3);
        EmploiWorld::settle(*c);
        // Waits for the coroutine to end, so the form is filled before a panel reads it. From
        // 10:00 the end is set to the next hour, 11:00.
        QCoro::waitFor(c->showAddForm(QStringLiteral("Mercredi"), QStringLiteral("10:00")));
        // Every width gets a new window and panel over the same controller, so the form prepared
        // above is shown three times without being filled again.
        for (int width : testsupport::screenWidths()) {
            QWidget host;
            host.resize(width, 844);
            host.show();
            QCoreApplication::processEvents();
            // Filled in by the builder when the dialog is made. The dialog owns the panel, and
            // QPointer turns null when it is deleted instead of keeping a dead address.
            QPointer<CourFormPanel> panel;
            // The result is kept but not awaited, because it would come only once the dialog
            // closes and the checks need it open.
            auto opened = showAppFormDialog(
                [&panel, &c](QWidget *) {
                    panel = new CourFormPanel(*c);
                    return panel.data();
                },
                {}, &host);
            QTest::qWait(60);
            QVERIFY(panel);
            QVERIFY(!panel->classeChoice()->isEnabled());
            QCOMPARE(panel->classeChoice()->currentText(), QStringLiteral("6ème A"));
            QCOMPARE(panel->jourChoice()->currentText(), QStringLiteral("Mercredi"));
            QCOMPARE(panel->debutEdit()->time(), QTime(10, 0));
            QCOMPARE(panel->finEdit()->time(), QTime(11, 0));
            // The placeholder, then the one teacher of class 3.
            QCOMPARE(panel->enseignantChoice()->count(), 2);
            QCOMPARE(panel->enseignantChoice()->itemText(1), QStringLiteral("Awa Diallo"));
            testsupport::saveShot(&host, QStringLiteral("emploi_cour_form_%1").arg(width));
            // Closed while its host still exists, so the next width starts with no dialog left
            // open.
            closeAppDialog(&host);
            QTest::qWait(20);
        }
        // Choices reach the controller; the saved form closes the dialog.
        QWidget host;
        host.resize(800, 844);
        host.show();
        QPointer<CourFormPanel> panel;
        auto opened = showAppFormDialog(
            [&panel, &c](QWidget *) {
                panel = new CourFormPanel(*c);
                return panel.data();
            },
            {}, &host);
        QTest::qWait(30);
        // Index 0 is a placeholder in the teacher list, so index 1 is the first real teacher. The
        // checks below compare ids, not positions: teacher 1 in the list has id 20.
        panel->matiereChoice()->setCurrentIndex(2);
        panel->enseignantChoice()->setCurrentIndex(1);
        panel->finEdit()->setTime(QTime(11, 30));
        QCOMPARE(c->form().matiereId, qint64(2));
        QCOMPARE(c->form().enseignantId, qint64(20));
        QCOMPARE(c->form().heureFin, QStringLiteral("11:30"));
        panel->saveButton()->click();
        // Saving goes through the back end, so the closing is waited for. It must come before the
        // list is checked: 12 courses and the new one make 13.
        QTRY_VERIFY(!WindowOverlay::topDialog());
        QCOMPARE(c->cours().size(), 13);
        QVERIFY(c->getCoursAt(QStringLiteral("Mercredi"), QStringLiteral("10:00")).has_value());
    }

    // One teacher's timetable in a dialog: its own controller under a tag,
    // the teacher's name in its bar, gone when it closes.
    void teacherDialog()
    {
        EmploiWorld w;
        QWidget window;
        window.resize(1280, 844);
        window.show();
        QCoreApplication::processEvents();
        // Read before opening: this is the tag the next dialog will take, and the only way here to
        // find its controller. Opening another dialog in between would make it wrong.
        const QString tag = EmploiDuTempsDialog::nextTag();
        auto opened = EmploiDuTempsDialog::openForEnseignant(21, QStringLiteral("Sékou Camara"), &window);
        QTest::qWait(50);
        auto *controller = ServiceRegistry::instance().findOrNull<EmploiDuTempsController>(tag);
        QVERIFY(controller);
        // The dialog's controller is registered under its tag alone, so it cannot replace or be
        // mistaken for the one a timetable page uses.
        QVERIFY(!ServiceRegistry::instance().isRegistered<EmploiDuTempsController>());
        auto *view = window.findChild<EmploiDuTempsView *>();
        QVERIFY(view);
        QCOMPARE(view->dialogTitle()->text(), QStringLiteral("Sékou Camara"));
        QTRY_COMPARE(controller->selectedEnseignantId(), std::optional<qint64>(21));
        // "Sékou Camara" is 12 characters long, so whatever the picker shows after the name is
        // left out of the comparison.
        QCOMPARE(view->header()->pickerText().left(12), QStringLiteral("Sékou Camara"));
        testsupport::saveShot(&window, QStringLiteral("emploi_du_temps_dialog"));
        view->closeButton()->click();
        // Closing must also remove the controller from the registry, or each dialog opened would
        // leave one behind under its own tag.
        QTRY_VERIFY(!ServiceRegistry::instance().isRegistered<EmploiDuTempsController>(tag));
    }

    // A teacher opens their own timetable without the right; another
    // teacher's stays closed to them.
    void ownTimetableRoute()
    {
        // The signed-in user has the id 20 and an empty list of rights, so access can come only
        // from the timetable being their own.
        QJsonObject teacher = testsupport::SessionRoutes::sampleUser(20, QStringLiteral("Enseignant"));
        EmploiWorld w(QStringList{}, true, teacher);
        QWidget window;
        window.resize(1280, 844);
        window.show();
        auto *stack = new QStackedWidget(&window);
        std::vector<RouteDefinition> routes = emploiDuTempsFeature().routes;
        routes.push_back({QStringLiteral("/start"), []() -> QWidget * { return new QLabel(QStringLiteral("start")); },
                          {}, {}, RouteAccess::signedIn()});
        Router router(stack, routes, QStringLiteral("/unknown"), []() { return new QLabel(); });
        MyApp::installAccessRule(router);
        Router::setCurrent(&router);
        router.offAllNamed(QStringLiteral("/start"));
        router.toNamed(QStringLiteral("/emploi-du-temps"), QVariantMap{{"utilisateur_id", 21}});
        // A refused navigation leaves the user on the page they were on.
        QCOMPARE(router.currentRoute(), QStringLiteral("/start"));
        // Same route, same user: only the id changes, from 21 to 20, and it now matches the
        // session.
        router.toNamed(QStringLiteral("/emploi-du-temps"), QVariantMap{{"utilisateur_id", 20}, {"nom", "Awa Diallo"}});
        QCOMPARE(router.currentRoute(), QStringLiteral("/emploi-du-temps"));
        auto *view = stack->findChild<EmploiDuTempsView *>();
        QTRY_COMPARE(view->mainShown(), QStringLiteral("grid"));
        // Being let in gives reading only: without the right there is no add button, and the
        // picker is locked so that the user cannot move on to another teacher.
        QVERIFY(!view->addButton()->isVisible());
        QVERIFY(!view->header()->pickerButton()->isEnabled());
        router.offAllNamed(QStringLiteral("/start"));
        Router::setCurrent(nullptr);
    }
};

// Adds the class to the tests to run. As it is declared in a .cpp with Q_OBJECT, its moc output
// has to be included here, after the full declaration.
TAVELO_TEST(EmploiDuTempsScreenTest)
#include "emploi_du_temps_screen_test.moc"
