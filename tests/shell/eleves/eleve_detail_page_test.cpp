// "/eleve-detail" drawn over its controller, the real students service, a
// real database file and the fake back end, at 390, 800 and 1280 px: the
// three tabs (grade cards by session code, the history from the second
// enrolment), a parent's read-only view, and the not-found panel; the
// route itself in the feature's table, opened by a parent for their own
// child only.
#include "tests/services/eleves/eleves_test_support.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_registry.h"

#include "app/modules/eleves/controllers/eleve_detail_controller.h"
#include "app/modules/eleves/eleves_feature.h"
#include "app/modules/eleves/views/eleve_detail_header_card.h"
#include "app/modules/eleves/views/eleve_detail_page.h"
#include "app/modules/eleves/views/eleve_detail_quick_actions.h"
#include "app/modules/eleves/views/eleve_detail_section_card.h"
#include "app/modules/eleves/views/eleve_grade_card.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/animation_clock.h"
#include "app/widgets/state_view.h"
#include "app/widgets/window_overlay.h"

#include <QJsonArray>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace app;
using elevestest::ElevesEnv;
using elevestest::serverEleve;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;
using testsupport::SessionRoutes;

namespace {

// Expected texts are read from the same translation table the page uses, so rewording a French
// label does not break these tests; only the key has to stay.
QString detailPageTestText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// A student with three enrolments, a parent account and a birth date.
QJsonObject detailPageStudent()
{
    QJsonObject record = serverEleve(12, "Bah", "Awa");
    record.insert("genre", "Féminin");
    // Midnight UTC is the value most easily moved to the day before or after by a time zone
    // conversion. The personal card must still show 05/03/2012.
    record.insert("date_naissance", "2012-03-05T00:00:00.000Z");
    record.insert("lieu_naissance", "Conakry");
    record.insert("telephone2", "622 11 22 33");
    const auto enrolment = [](const QString &year, const QString &classe, const QString &groupe) {
        return QJsonObject{{"annee", QJsonObject{{"nom", year}}},
                           {"classe", QJsonObject{{"nom", classe}, {"cycle", "Primaire"}}},
                           {"groupe", QJsonObject{{"nom", groupe}}}};
    };
    // The order matters: the header's class chip comes from the first entry ("CM1 • A"), and the
    // academic tab's history lists the two that follow it.
    record.insert("inscriptions", QJsonArray{enrolment("2024-2025", "CM1", "A"), enrolment("2023-2024", "CE2", "B"),
                                             enrolment("2022-2023", "CE1", "A")});
    return record;
}

// Scripts the two requests the detail page depends on, the student and the grades. Call it before
// detailPageController(), which starts loading at once.
void answerDetailPageStudent(ElevesEnv &e, const QJsonObject &record)
{
    e.f.backend.on("GET", "/eleves/12", ScriptedAnswer::json(200, Envelope().success(true).data(record)));
    // The two records are deliberately uneven. The first has a semester code, two averages and a
    // pass flag sent as 1, so its card shows two tiles and the admitted badge. The second has no
    // averages and the bare code "trimetre", yet its card must still show three tiles.
    e.f.backend.on("GET", "/eleves/12/grades",
                   ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{
                                                 QJsonObject{{"session", "1er_semetre"},
                                                             {"moyenne_1", 12.5},
                                                             {"moyenne_2", 14},
                                                             {"moyenne_generale", 13.25},
                                                             {"passe_classe_superieure", 1},
                                                             {"annee", QJsonObject{{"nom", "2024-2025"}}},
                                                             {"classe", QJsonObject{{"nom", "CM1"}}}},
                                                 QJsonObject{{"session", "trimetre"}, {"redouble", true}}})));
}

// Starts a controller and runs the event loop until both loads have ended, for at most 20 seconds,
// so a page built on it opens in its final state. The page takes the controller by reference, so
// the caller must keep the returned pointer alive longer than the page.
std::unique_ptr<EleveDetailController> detailPageController(const QVariantMap &eleve)
{
    auto controller = std::make_unique<EleveDetailController>(Eleve::fromMap(eleve));
    controller->start();
    // The student and the grades load separately, so both are waited for; stopping at the first
    // would let a test look at the academic tab before its cards exist.
    QTest::qWaitFor(
        [&controller]() {
            return controller->detailsState() != EleveDetailController::DetailsState::Loading
                   && !controller->isLoadingGrades();
        },
        20000);
    return controller;
}

// Gives the text rows of the section card with this object name, or an empty list when the page
// holds no such card.
QStringList detailPageRows(const QWidget *root, const QString &card)
{
    const auto *section = root->findChild<EleveDetailSectionCard *>(card);
    return section ? section->rowTexts() : QStringList();
}

} // namespace

class EleveDetailPageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The translations come from the source tree, so the test does not depend on the directory
        // it is started from. The locale is then fixed to French, which keeps the expected texts
        // the same on every machine.
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    // CurrentLocale is one shared instance, so the forced locale is taken off again for whatever
    // runs next in the same process.
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // The entrances run on a clock the test moves, so a shot shows the
    // page as it stands once they ended.
    void init()
    {
        // Qt Test calls init() before each test function, so each one gets a new clock. It has to
        // be current before a page is built, since setCurrent() is handed a plain pointer and
        // m_clock keeps the ownership.
        m_clock = std::make_unique<AnimationClock>(AnimationClock::Mode::Manual);
        AnimationClock::setCurrent(m_clock.get());
    }
    void cleanup()
    {
        // By now the test function has returned and its page, controller and environment are
        // destroyed, so nothing of theirs still uses the services or the clock.
        ServiceRegistry::instance().clear();
        // The current clock is unset before m_clock is reset; the other way round, the shared
        // pointer would for a moment name a destroyed object.
        AnimationClock::setCurrent(nullptr);
        m_clock.reset();
    }

    void threeTabs()
    {
        // Declaration order is also lifetime order: the page goes first at the end of the
        // function, then the controller, then the environment with its back end.
        ElevesEnv e;
        answerDetailPageStudent(e, detailPageStudent());
        // Only the id is passed in. The name, chips and rows checked below can therefore only come
        // from the scripted answer, which shows that the controller merged it.
        auto controller = detailPageController({{"id", 12}});
        EleveDetailPage page(*controller);
        QCOMPARE(int(page.panel()), int(EleveDetailPage::Panel::Details));
        QVERIFY(page.headerCard());
        QCOMPARE(page.headerCard()->nameText(), QStringLiteral("AWA BAH"));
        // Chip order is part of the check: enrolment status, then the student's number, then class
        // and group.
        QCOMPARE(page.headerCard()->chipTexts(),
                 (QStringList{detailPageTestText("eleve_view_inscrit"), "GSH-0012", "CM1 • A"}));
        QVERIFY(page.headerCard()->cameraBadge());
        QCOMPARE(page.tabBar()->count(), 3);
        const QStringList personal = detailPageRows(&page, "eleve_detail_personal_card");
        // This check also protects the next one: it fails and returns on an empty list, so first()
        // is reached only when there are rows.
        QVERIFY(personal.contains(detailPageTestText("eleve_detail_birthdate") + ": 05/03/2012"));
        QCOMPARE(personal.first(), detailPageTestText("eleve_detail_full_name") + ": Awa Bah");

        const QStringList tabNames{"personal", "academic", "parent"};
        for (int tab = 0; tab < 3; ++tab) {
            page.tabBar()->setCurrentIndex(tab);
            // The checks sit in a callback that receives the width. QVERIFY and QCOMPARE return
            // from the lambda alone, so a failure is recorded but the loop over the tabs goes on.
            testsupport::renderAtWidths(&page, QStringLiteral("eleve_detail_") + tabNames.at(tab), 844,
                                        [this, &page, tab](int width) {
                                            settle();
                                            QVERIFY(page.quickActions());
                                            // Of the widths used, 390 must give a column and 800
                                            // and 1280 a row, so 450 is only a dividing value
                                            // between them. The exact limit of the bar is tested
                                            // in eleve_detail_rules_test.cpp.
                                            QCOMPARE(page.quickActions()->isColumn(), width < 450);
                                            QVERIFY(testsupport::shown(page.currentTab()));
                                            if (tab == 1) {
                                                const auto cards = page.currentTab()->findChildren<EleveGradeCard *>();
                                                QCOMPARE(cards.size(), 2);
                                                QCOMPARE(cards.at(0)->tileLabels().size(), 2);
                                                QCOMPARE(cards.at(0)->badge(), detailPageTestText("eleve_detail_admitted"));
                                                QCOMPARE(cards.at(1)->tileLabels().size(), 3);
                                                // A bare "trimetre" has no title of its own, so the
                                                // card shows the code as received.
                                                QCOMPARE(cards.at(1)->title(), QStringLiteral("trimetre"));
                                                const auto history = page.currentTab()->findChildren<QWidget *>(
                                                    QStringLiteral("eleve_detail_history_item"));
                                                QCOMPARE(history.size(), 2);
                                            }
                                        });
        }
        // The loop ended on index 2, so the parent tab is the current one here.
        const QStringList parent = detailPageRows(&page, "eleve_detail_parent_card");
        QCOMPARE(parent.first(), detailPageTestText("eleve_detail_full_name") + ": Awa Parent40");
    }

    // A parent: no camera badge, no quick actions; the tab bar follows the
    // header.
    void parentView()
    {
        // The parent's session also holds "modifier_eleve". The missing badge and quick actions
        // are thus due to the role, not to a permission the user lacks.
        ElevesEnv e(SessionRoutes::sampleUser(40, QStringLiteral("parent")),
                    {QStringLiteral("afficher_eleve"), QStringLiteral("modifier_eleve")});
        QJsonObject record = detailPageStudent();
        // With no enrolment the first chip must read as not enrolled, and with the "utilisateur"
        // entry removed the third tab has no parent to show.
        record.insert("inscriptions", QJsonArray{});
        record.remove("utilisateur");
        answerDetailPageStudent(e, record);
        auto controller = detailPageController({{"id", 12}});
        EleveDetailPage page(*controller);
        testsupport::renderAtWidths(&page, QStringLiteral("eleve_detail_parent_view"), 844, [this, &page](int) {
            settle();
            QVERIFY(!page.quickActions());
            QVERIFY(!page.headerCard()->cameraBadge());
            QCOMPARE(page.headerCard()->chipTexts().first(), detailPageTestText("eleve_view_non_inscrit"));
        });
        // With no badge to click, the photo menu is asked for directly: the method itself must
        // refuse a parent and open no dialog.
        page.showPhotoOptions();
        QVERIFY(!WindowOverlay::topDialog());
        page.tabBar()->setCurrentIndex(2);
        QVERIFY(page.findChild<QLabel *>(QStringLiteral("eleve_detail_no_parent")));
    }

    void notFound()
    {
        ElevesEnv e;
        e.f.backend.on("GET", "/eleves/12", ScriptedAnswer::json(404, Envelope().success(false).message("Élève introuvable ici")));
        auto controller = detailPageController({{"id", 12}});
        EleveDetailPage page(*controller);
        testsupport::renderAtWidths(&page, QStringLiteral("eleve_detail_not_found"), 844, [this, &page](int) {
            settle();
            QCOMPARE(int(page.panel()), int(EleveDetailPage::Panel::NotFound));
            // The title is the message from the 404 answer, not a fixed text of the page.
            QCOMPARE(page.notFoundPanel()->titleLabel()->text(), QStringLiteral("Élève introuvable ici"));
        });
        // Its back button closes the page without a result.
        e.f.ui.routes.clear();
        // The recorded routes were emptied just before, so the exact comparison sees only what
        // this click adds.
        page.notFoundPanel()->actionButton()->click();
        QCOMPARE(e.f.ui.routes, QStringList{"back"});
    }

    // The route is declared behind "afficher_eleve", with the parent's own
    // child let through.
    void routeDeclared()
    {
        const FeatureModule feature = elevesFeature();
        // Without this flag the loop would pass silently if the route were renamed or dropped from
        // the table.
        bool found = false;
        for (const RouteDefinition &route : feature.routes) {
            if (route.name != QLatin1String("/eleve-detail"))
                continue;
            found = true;
            QCOMPARE(int(route.access.kind), int(RouteAccess::Kind::Permission));
            QCOMPARE(route.access.key, QStringLiteral("afficher_eleve"));
            // Only the presence of the exception and of the binding is checked; neither is called
            // here.
            QVERIFY(route.access.orWhen);
            QVERIFY(route.binding);
        }
        QVERIFY(found);
    }

private:
    // Moves the manual clock past the entrances in one step, then handles the events this caused,
    // so that checks and shots see the final layout. Call it after each change of width.
    void settle()
    {
        m_clock->advance(2000);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<AnimationClock> m_clock;
};

TAVELO_TEST(EleveDetailPageTest)
#include "eleve_detail_page_test.moc"
