// The subjects screen and its form drawn at 390, 800 and 1280 pixels over
// the back end's subjects (PNGs saved when TAVELO_SHOTS_DIR is set): lines
// and tiles in one to four columns, the search beside or above the sorts,
// the pages, and what each right shows.
#include "tests/shell/matieres/matieres_world.h"
#include "tests/support/test_helpers.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/settle.h"
#include "tests/support/test_registry.h"

#include "app/modules/matieres/controllers/matiere_api_controller.h"
#include "app/modules/matieres/controllers/matiere_form.h"
#include "app/modules/matieres/views/matiere_api_view.h"
#include "app/modules/matieres/widgets/matiere_form_panel.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/debounced_search_field.h"
#include "app/widgets/pagination_footer.h"
#include "app/widgets/responsive_list.h"
#include "app/widgets/state_view.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace app;
using matierestest::MatieresWorld;

using testsupport::shown;

namespace {

// The screen shown at one width until its first load is in.
void showLoaded(MatiereApiView &view, MatiereApiController &controller, int width)
{
    // The height is the same 844 in every call, so what differs between two calls is the width
    // alone.
    view.resize(width, 844);
    view.show();
    // Idle is refused as well as Loading: the load begins with the showing, so a look taken right
    // after show() could otherwise pass before anything was asked. Empty and Locked count as
    // settled, which lets the tests of those states use this helper too. It compares nothing
    // itself; a load that does not end shows in the caller's checks.
    testsupport::settleUntil(
        [&controller]() {
            const ListState state = controller.state();
            return controller.permissionsLoaded() && state != ListState::Idle && state != ListState::Loading &&
                   !controller.busy();
        },
        testsupport::kSettleMs);
    // The condition above reads the controller, not the widgets, so the event loop runs a little
    // longer to let layout and painting catch up.
    QTest::qWait(50);
}

} // namespace

// Each test builds a MatieresWorld, then a controller over its service, then a view over the
// controller. Keep that order of declaration: locals are destroyed in reverse, so the view goes
// before the controller it refers to, and the controller before the service and the UI port.
class MatiereApiViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Several checks compare with French literals, "12 matière(s) · page 1/1" among them, so the
    // translations and the locale must be in place before a view is built.
    void initTestCase()
    {
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    // The locale belongs to a process-wide instance; a choice left set here would still hold for
    // whatever runs later in the same process.
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // Qt Test runs this after every test function and every data row, so the service one world
    // registered is not found by the next.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // Lines, then tiles: one column on a phone, two at 800, four at 1280;
    // the search stands above the sorts only on a phone. Shown for the
    // first time, the screen loads by itself.
    void rendersAtThreeWidths()
    {
        // One world serves all the passes, while the controller and the view are new in each, so
        // each pass starts from an unloaded screen.
        MatieresWorld w;
        for (const bool grid : {false, true}) {
            for (int width : testsupport::screenWidths()) {
                MatiereApiController controller(*w.service);
                controller.setUiPort(&w.f.ui);
                // A new controller starts with lines, so a single toggle gives tiles. It comes
                // before the view is built, which makes tiles the first layout drawn.
                if (grid)
                    controller.toggleViewMode();
                MatiereApiView view(controller);
                // Checked before show(): no load has started yet, and the view must already stand
                // on its loading page rather than on an empty list.
                QCOMPARE(view.pageShown(), QStringLiteral("loading"));
                showLoaded(view, controller, width);
                QCOMPARE(view.pageShown(), QStringLiteral("content"));
                QCOMPARE(controller.model()->rowCount(), 12);
                QCOMPARE(view.searchStacked(), width < 600);
                // Twelve subjects fit on one page, so there is nothing to turn to and the footer
                // stays hidden; the count line still says 1/1.
                QVERIFY(!shown(view.footer()));
                QVERIFY(!shown(view.errorBanner()));
                QCOMPARE(view.countLabel()->text(), QStringLiteral("12 matière(s) · page 1/1"));
                if (grid) {
                    QCOMPARE(int(view.list()->mode()), int(ResponsiveList::Mode::Cards));
                    QCOMPARE(view.list()->cardColumns(), width < 560 ? 1 : (width < 880 ? 2 : 4));
                    // The tooltip names the layout a click would give, not the one on screen: over
                    // tiles it offers the list.
                    QCOMPARE(view.layoutButton()->toolTip(), t("matiere_api_tooltip_list"));
                } else {
                    // Which mode the lines take is left open; the table alone is ruled out, even
                    // at 1280.
                    QVERIFY(view.list()->mode() != ResponsiveList::Mode::Table);
                    QCOMPARE(view.list()->cardColumns(), 1);
                }
                testsupport::renderAtWidth(&view, grid ? QStringLiteral("matieres_grid")
                                                       : QStringLiteral("matieres_list"),
                                           width);
            }
        }
        // The tiles follow the width as it changes: 700 holds two columns.
        MatiereApiController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        controller.toggleViewMode();
        MatiereApiView view(controller);
        // 700 lies between the bounds 560 and 880 used above, hence two columns; 1200 lies past
        // 880, hence four.
        showLoaded(view, controller, 700);
        QCOMPARE(view.list()->cardColumns(), 2);
        view.resize(1200, 844);
        // The columns are recomputed while the resize is handled by the event loop, so the value
        // is polled instead of compared at once.
        QTRY_COMPARE_WITH_TIMEOUT(view.list()->cardColumns(), 4, 20000);
    }

    // The page waits for the rights; without the view right only the lock
    // shows and nothing is asked; the add button follows the create right.
    void followsTheRights_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("adds");
        QTest::newRow("every right") << matierestest::allMatiereKeys() << "content" << true;
        QTest::newRow("view only") << QStringList{"afficher_matiere"} << "content" << false;
        // The two rights are independent: the add button shows even while the page is locked.
        QTest::newRow("create without view") << QStringList{"créer_matiere"} << "locked" << true;
    }
    void followsTheRights()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, page);
        QFETCH(bool, adds);
        MatieresWorld w(keys);
        MatiereApiController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        MatiereApiView view(controller);
        showLoaded(view, controller, 800);
        QCOMPARE(view.pageShown(), page);
        QCOMPARE(shown(view.addButton()), adds);
        // The world clears the recorded requests at the end of its set-up, so this counts what the
        // view caused. Exactly one is expected: the showing and the arrival of the rights must not
        // each start a load.
        QCOMPARE(w.listRequests(), page == QLatin1String("locked") ? 0 : 1);
        if (page == QLatin1String("locked"))
            testsupport::renderAtWidth(&view, QStringLiteral("matieres_locked"), 800);
    }

    // Many pages: the footer shows, the previous page is not offered on the
    // first; an empty search result says what was searched.
    void pagesAndEmptySearch()
    {
        // 75 subjects are expected on three pages, which holds for a page size from 25 to 37.
        MatieresWorld w(matierestest::allMatiereKeys(), 75);
        MatiereApiController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        MatiereApiView view(controller);
        showLoaded(view, controller, 1280);
        QCOMPARE(controller.lastPage(), 3);
        QVERIFY(shown(view.footer()));
        QVERIFY(!view.footer()->previousButton()->isEnabled());
        QVERIFY(view.footer()->nextButton()->isEnabled());
        testsupport::renderAtWidth(&view, QStringLiteral("matieres_pages"), 1280);

        // The text goes in as key presses, as a user types it, and the search follows on its own;
        // the empty state is therefore awaited.
        QTest::keyClicks(view.searchField()->edit(), QStringLiteral("aucune de ce nom"));
        QTRY_COMPARE_WITH_TIMEOUT(int(controller.state()), int(ListState::Empty), 20000);
        QVERIFY(view.list()->showsPlaceholder());
        QVERIFY(!shown(view.footer()));
        // The message quotes the typed text, unlike that of a list which is empty without a
        // search.
        QCOMPARE(view.emptyState()->messageLabel()->text(),
                 QStringLiteral("Aucun résultat pour « aucune de ce nom »"));
        testsupport::renderAtWidth(&view, QStringLiteral("matieres_empty_search"), 390);
    }

    // The empty state's button opens the form only for those who may
    // create; the others are told why.
    void emptyStateButtonFollowsTheCreateRight()
    {
        for (const bool creates : {false, true}) {
            // A count of 0 seeds no subject. The pass without the create right keeps the view
            // right, otherwise the screen would be locked and not empty.
            MatieresWorld w(creates ? matierestest::allMatiereKeys() : QStringList{"afficher_matiere"}, 0);
            MatiereApiController controller(*w.service);
            controller.setUiPort(&w.f.ui);
            MatiereApiView view(controller);
            showLoaded(view, controller, 800);
            QCOMPARE(int(controller.state()), int(ListState::Empty));
            // The button reads the same in both passes; the right decides at the click.
            QCOMPARE(view.emptyState()->actionButton()->text(), t("matiere_api_new_cta"));
            view.emptyState()->actionButton()->click();
            if (creates)
                QTRY_VERIFY(view.findChild<MatiereFormPanel *>() != nullptr);
            else
                QTRY_VERIFY(!w.f.ui.notices.isEmpty());
            // The wait above proves that the expected outcome came. This pause gives the other one
            // time to appear, so that the two checks below can rule it out.
            QTest::qWait(60);
            QCOMPARE(view.findChild<MatiereFormPanel *>() != nullptr, creates);
            QCOMPARE(w.f.ui.notices.isEmpty(), creates);
            if (creates) {
                testsupport::renderAtWidth(&view, QStringLiteral("matieres_empty_form"), 800);
                // The form is closed before the view and the controller of this pass are
                // destroyed.
                closeAppDialog(&view);
            } else {
                QCOMPARE(w.f.ui.notices.last().message, t("common_no_permission"));
            }
        }
    }

    // The form, to create and to edit, at each width; a blank name shows its
    // error under the field and sends nothing.
    void formRendersAtThreeWidths()
    {
        MatieresWorld w;
        MatiereApiController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        // No view is shown here to start the load, so it is awaited by hand; the rights must be in
        // before the form may open.
        QCoro::waitFor(controller.refreshOnScreenEnter());
        for (const bool editing : {false, true}) {
            for (int width : testsupport::screenWidths()) {
                QWidget host;
                host.resize(width, 844);
                host.show();
                QCoreApplication::processEvents();
                // The controller's form is prepared before the panel is built, and the panel takes
                // its title, button text and name from it. Subject 4 gives "Matière 04", its
                // number padded to two digits.
                if (editing)
                    QVERIFY(controller.editMatiere(Matiere::fromJson(matierestest::listedMatiere(4))));
                else
                    QVERIFY(controller.showForm());
                MatiereApiController *c = &controller;
                AppFormDialog::Options options;
                options.maxWidth = 480;
                // The result is kept but not waited for: the dialog stays open until the cancel
                // button is clicked further down.
                auto opened = showAppFormDialog([c](QWidget *) { return new MatiereFormPanel(*c); }, options, &host);
                QTRY_VERIFY(host.findChild<MatiereFormPanel *>());
                auto *panel = host.findChild<MatiereFormPanel *>();
                QVERIFY(panel);
                QCOMPARE(panel->titleLabel()->text(),
                         t(editing ? "matiere_api_form_edit_title" : "matiere_api_form_create_title"));
                QCOMPARE(panel->submitButton()->text(), t(editing ? "matiere_api_save" : "matiere_api_create"));
                QCOMPARE(panel->nameEdit()->text(), editing ? QStringLiteral("Matière 04") : QString());
                QVERIFY(panel->width() <= 480);
                // The blank name is tried in one pass, the creation at 390, where the field has
                // just been checked to be empty.
                if (!editing && width == 390) {
                    panel->submitButton()->click();
                    QTRY_VERIFY(shown(panel->nameError()));
                    QCOMPARE(panel->nameError()->text(), t("matiere_api_name_required"));
                    QCOMPARE(w.f.backend.count("POST", "/matieres"), 0);
                }
                testsupport::saveShot(&host, QStringLiteral("matiere_form_%1_%2")
                                                 .arg(editing ? QStringLiteral("edit") : QStringLiteral("create"))
                                                 .arg(width));
                panel->cancelButton()->click();
                QTRY_VERIFY(!host.findChild<MatiereFormPanel *>());
                // The same controller serves the next pass, so cancelling must also end the edit;
                // one left open would carry over into the next form.
                QVERIFY(!controller.form()->isEditing());
            }
        }
    }
};

// The .moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header; without it the class's meta-object code would be missing at link time.
TAVELO_TEST(MatiereApiViewTest)
#include "matiere_api_view_test.moc"
