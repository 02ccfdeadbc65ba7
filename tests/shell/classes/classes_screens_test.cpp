// The classes, class detail and sections screens and their dialogs, drawn
// at 390, 800 and 1280 pixels over the school back end (PNGs saved when
// TAVELO_SHOTS_DIR is set), and the controls each right shows or hides.
#include "tests/shell/classes/classes_world.h"
#include "tests/support/test_helpers.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/settle.h"
#include "tests/support/test_registry.h"

#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include "app/modules/classes/controllers/classe_detail_controller.h"
#include "app/modules/classes/controllers/classe_list_controller.h"
#include "app/modules/classes/views/classe_detail_view.h"
#include "app/modules/classes/views/classes_view.h"
#include "app/modules/classes/widgets/add_matieres_panel.h"
#include "app/modules/classes/widgets/classe_form_panel.h"
#include "app/modules/classes/widgets/classes_import_panel.h"
#include "app/modules/classes/widgets/competences_panel.h"
#include "app/modules/classes/widgets/matiere_classe_card.h"
#include "app/modules/sections/controllers/section_form.h"
#include "app/modules/sections/controllers/section_list_controller.h"
#include "app/modules/sections/views/sections_view.h"
#include "app/modules/sections/widgets/section_form_panel.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/kpi_tile.h"
#include "app/widgets/responsive_list.h"
#include "app/widgets/state_view.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace app;
using classestest::ClassesWorld;

using testsupport::shown;

namespace {

const QStringList kViewOnly{QStringLiteral("afficher_classe"), QStringLiteral("afficher_section")};

// A screen shown at one width until its controller has loaded.
template<class View, class Controller>
void showLoaded(View &view, Controller &controller, int width)
{
    view.resize(width, 844);
    view.show();
    testsupport::settleUntil(
        [&controller]() {
            const ListState state = controller.state();
            return controller.permissionsLoaded() && state != ListState::Idle && state != ListState::Loading
                   && !controller.busy();
        },
        testsupport::kSettleMs);
    QTest::qWait(50);
}

// A dialog as it opens over a window of each width (a new content each
// time), saved, then closed.
void renderDialog(const std::function<QWidget *()> &make, const QString &name, int height = 844)
{
    for (int width : testsupport::screenWidths()) {
        QWidget host;
        host.resize(width, height);
        host.show();
        QCoreApplication::processEvents();
        auto opened = showAppFormDialog([&make](QWidget *) { return make(); }, {}, &host);
        QTest::qWait(60);
        testsupport::saveShot(&host, QStringLiteral("%1_%2").arg(name).arg(width));
        closeAppDialog(&host);
        QTest::qWait(20);
    }
}

} // namespace

class ClassesScreensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    void cleanup() { ServiceRegistry::instance().clear(); }

    // The whole page waits for the rights, a user without the view right
    // sees the lock alone, and the add and import controls follow the
    // create right.
    void classesScreenFollowsTheRights_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("creates");
        QTest::newRow("every right") << classestest::allClasseKeys() << "content" << true;
        QTest::newRow("view only") << kViewOnly << "content" << false;
        QTest::newRow("no view") << QStringList{QStringLiteral("afficher_section")} << "locked" << false;
    }
    void classesScreenFollowsTheRights()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, page);
        QFETCH(bool, creates);
        ClassesWorld w(keys);
        ClasseListController controller(*w.classes);
        controller.setUiPort(&w.f.ui);
        ClassesView view(controller);
        QCOMPARE(view.pageShown(), QStringLiteral("loading"));
        showLoaded(view, controller, 1280);
        QCOMPARE(view.pageShown(), page);
        for (QAbstractButton *button : view.createButtons())
            QCOMPARE(shown(button), creates);
        if (page == QLatin1String("locked")) {
            QCOMPARE(controller.model()->rowCount(), 0);
            QCOMPARE(w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/classes")), 0);
            return;
        }
        QCOMPARE(view.figures().first()->valueLabel()->text(), QStringLiteral("13"));
        // An empty search result offers to reset the filters, never to add.
        controller.setSearch(QStringLiteral("aucune classe de ce nom"));
        controller.submitSearch();
        QTRY_COMPARE_WITH_TIMEOUT(int(controller.state()), int(ListState::Empty), 20000);
        QVERIFY(view.list()->showsPlaceholder());
        QCOMPARE(view.emptyState()->actionButton()->text(), QStringLiteral("Réinitialiser les filtres"));
    }

    // The list at the three widths, as cards (one to three columns) and as
    // a table; the header starts folded on a phone.
    void classesScreenRendersAtThreeWidths()
    {
        ClassesWorld w;
        for (const bool table : {false, true}) {
            for (int width : testsupport::screenWidths()) {
                ClasseListController controller(*w.classes);
                controller.setUiPort(&w.f.ui);
                if (table)
                    controller.toggleViewMode();
                ClassesView view(controller);
                showLoaded(view, controller, width);
                const bool phone = width < 600;
                QCOMPARE(view.headerVisible(), !phone);
                QCOMPARE(shown(view.collapsedBar()), phone);
                QCOMPARE(int(view.list()->mode()),
                         int(table ? ResponsiveList::Mode::Table : ResponsiveList::Mode::Cards));
                if (!table)
                    QCOMPARE(view.list()->cardColumns(), phone ? 1 : 2);
                QCOMPARE(controller.model()->rowCount(), 13);
                testsupport::renderAtWidth(&view, table ? QStringLiteral("classes_table") : QStringLiteral("classes_cards"),
                                           width);
            }
        }
    }

    // The class detail: the subjects by session with their coefficients
    // (three in a class with lycée options), the information and actions;
    // one under the other on a phone, side by side from the tablet width.
    // The add button, the subject menus and settings follow the rights.
    void detailScreenRendersAndFollowsTheRights_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("edits");
        QTest::addColumn<bool>("menus");
        QTest::newRow("every right") << classestest::allClasseKeys() << true << true;
        QTest::newRow("delete only") << QStringList{QStringLiteral("afficher_classe"), QStringLiteral("supprimer_classe")}
                                     << false << true;
        QTest::newRow("view only") << kViewOnly << false << false;
    }
    void detailScreenRendersAndFollowsTheRights()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, edits);
        QFETCH(bool, menus);
        ClassesWorld w(keys);
        // "11ème année A": a lycée class with three coefficients a subject.
        ClasseDetailController controller(*w.classes, *w.sections, w.serverClasse(11));
        controller.setUiPort(&w.f.ui);
        QVERIFY(controller.isSpecialCoefClass());
        ClasseDetailView view(controller);
        QCOMPARE(controller.matieres().size(), 0);
        for (int width : testsupport::screenWidths()) {
            view.resize(width, 1100);
            view.show();
            QTRY_COMPARE_WITH_TIMEOUT(view.cards().size(), 6, 20000);
            QCOMPARE(view.stacked(), width < 600);
            QCOMPARE(shown(view.addButton()), edits);
            // No route table here: no timetable action.
            QVERIFY(!view.timetableButton());
            for (MatiereClasseCard *card : view.cards()) {
                QCOMPARE(card->menuButton() != nullptr, menus);
                QCOMPARE(card->settingsPanel() != nullptr, edits);
                QCOMPARE(card->addCompetenceButton() != nullptr, edits);
                QCOMPARE(card->menuEntries().contains(QStringLiteral("delete")), menus);
            }
            QCOMPARE(view.groupKeys(), QStringList{QStringLiteral("1er_semetre")});
            if (keys == classestest::allClasseKeys()) {
                // The cards just made settle in the scrolling page first.
                QTest::qWait(100);
                testsupport::renderAtWidth(&view, QStringLiteral("classe_detail"), width, 1100);
            }
        }
        if (!edits)
            return;
        // One subject in edit mode: the session, option and three fields.
        view.cards().first()->chooseMenuEntry(QStringLiteral("edit"));
        QTRY_VERIFY_WITH_TIMEOUT(view.cards().first()->editing(), 20000);
        QCOMPARE(view.cards().first()->findChildren<QComboBox *>().size(), 2);
        renderAt(view, QStringLiteral("classe_detail_editing"));
        // The search keeps the matching subjects; none gives its own state.
        view.setSearch(QStringLiteral("zzz"));
        QTRY_COMPARE_WITH_TIMEOUT(view.cards().size(), 0, 20000);
        QVERIFY(view.groupKeys().isEmpty());
    }

    // The sections as lines and as cards in one to three columns; the add
    // button follows the create right.
    void sectionsScreenRendersAndFollowsTheRights()
    {
        for (const QStringList &keys : {classestest::allClasseKeys(), kViewOnly}) {
            ClassesWorld w(keys);
            for (const bool grid : {false, true}) {
                for (int width : testsupport::screenWidths()) {
                    SectionListController controller(*w.sections, *w.classes);
                    controller.setUiPort(&w.f.ui);
                    if (grid)
                        controller.toggleViewMode();
                    SectionsView view(controller);
                    showLoaded(view, controller, width);
                    QCOMPARE(view.pageShown(), QStringLiteral("content"));
                    QCOMPARE(controller.model()->rowCount(), 13);
                    QCOMPARE(shown(view.addButton()), keys.contains(QStringLiteral("créer_section")));
                    if (grid)
                        QCOMPARE(view.list()->cardColumns(), width < 600 ? 1 : 2);
                    if (keys == classestest::allClasseKeys())
                        testsupport::renderAtWidth(&view, grid ? QStringLiteral("sections_grid")
                                                               : QStringLiteral("sections_list"),
                                                   width);
                }
            }
        }
    }

    // The dialogs: class form, import, add subjects (a session chosen),
    // competences one by one, section form (a preset chosen).
    void dialogsRenderAtThreeWidths()
    {
        ClassesWorld w;
        ClasseListController list(*w.classes);
        list.setUiPort(&w.f.ui);
        QCoro::waitFor(list.refreshOnScreenEnter());
        QVERIFY(list.addClasse());
        ClasseListController *classes = &list;
        {
            ClasseFormPanel form(list);
            QCOMPARE(form.cycleChoice()->count(), 5);
            QVERIFY(!form.validate());
        }
        renderDialog([classes]() { return new ClasseFormPanel(*classes); }, QStringLiteral("dialog_classe_form"));
        renderDialog([classes]() { return new ClassesImportPanel(*classes); }, QStringLiteral("dialog_classes_import"));

        QCoro::waitFor(w.classes->reconcileLocalClassesWithServer());
        ClasseDetailController detail(*w.classes, *w.sections, w.serverClasse(1));
        detail.setUiPort(&w.f.ui);
        QCoro::waitFor(detail.loadMatieres());
        detail.openAddMatieres();
        {
            AddMatieresPanel add(detail);
            QVERIFY(!add.addButton()->isEnabled());
            detail.chooseSession(QStringLiteral("2eme_trimetre"));
            QTRY_COMPARE_WITH_TIMEOUT(int(detail.availableState()), int(ClasseDetailController::AvailableState::List),
                                      3000);
            detail.setTicked(ClasseDetailController::positiveId(detail.available().first().id), true);
            QVERIFY(add.addButton()->isEnabled());
        }
        ClasseDetailController *subjects = &detail;
        renderDialog([subjects]() { return new AddMatieresPanel(*subjects); }, QStringLiteral("dialog_add_matieres"));
        const MatiereClasse first = detail.matieres().first();
        renderDialog([subjects, first]() { return new CompetencesPanel(*subjects, first); },
                     QStringLiteral("dialog_competences"));

        SectionListController sections(*w.sections, *w.classes);
        sections.setUiPort(&w.f.ui);
        QCoro::waitFor(sections.refreshOnScreenEnter());
        QVERIFY(sections.showForm());
        sections.form()->selectCode(QStringLiteral("mensuel"));
        {
            SectionFormPanel sectionForm(sections);
            QCOMPARE(sectionForm.shownCodes().size(), 12);
            QCOMPARE(sectionForm.nameChoice()->currentText(), QStringLiteral("Mensuel"));
        }
        SectionListController *sectionList = &sections;
        renderDialog([sectionList]() { return new SectionFormPanel(*sectionList); }, QStringLiteral("dialog_section_form"),
                     1000);
    }

private:
    static void renderAt(QWidget &view, const QString &name)
    {
        for (int width : testsupport::screenWidths())
            testsupport::renderAtWidth(&view, name, width, 1100);
    }
};

TAVELO_TEST(ClassesScreensTest)
#include "classes_screens_test.moc"
