// The groups screen over the school back end and a real database file: the
// list shown after a refused token is renewed, what each set of keys shows
// (the lock, the add button, the edit and delete actions), the lines and
// the one to four columns of tiles at 390, 800 and 1280 pixels (PNGs saved
// when TAVELO_SHOTS_DIR is set), the dialog, and the route: its school,
// its reload when a page above it closes or its menu entry is chosen again.
#include "tests/shell/groupes/groupes_world.h"
#include "tests/support/test_helpers.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/settle.h"
#include "tests/support/test_registry.h"

#include "app/core/navigation/router.h"
#include "app/modules/groupes/controllers/groupe_form.h"
#include "app/modules/groupes/groupes_feature.h"
#include "app/widgets/route_scope.h"
#include "app/modules/groupes/views/groupes_api_view.h"
#include "app/modules/groupes/widgets/groupe_card.h"
#include "app/modules/groupes/widgets/groupe_form_panel.h"
#include "app/services/sync/sync_service.h"
#include "app/shell/layouts/screen_refresh_hooks.h"
#include "app/shell/my_app.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/action_sheet.h"
#include "app/widgets/animation_clock.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/debounced_search_field.h"
#include "app/widgets/pagination_footer.h"
#include "app/widgets/state_view.h"
#include "app/widgets/window_overlay.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

using namespace app;
using groupestest::GroupesWorld;

using testsupport::shown;

namespace {

// The screen shown at one width until its entry and first load are done.
void showEntered(GroupesApiView &view, int width, int height = 844)
{
    view.resize(width, height);
    view.show();
    testsupport::settleUntil(
        [&view]() {
            GroupeApiController &c = view.controller();
            return c.permissionsLoaded() && c.state() != ListState::Idle && c.state() != ListState::Loading
                   && !c.busy();
        },
        testsupport::kSettleMs);
    QTest::qWait(50);
}

QStringList cardNames(const GroupesApiView &view)
{
    QStringList names;
    for (const GroupeCard *card : view.cards())
        names << card->groupe().nom;
    return names;
}

} // namespace

class GroupesScreensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    void cleanup()
    {
        ScreenRefreshHooks::remove(QStringLiteral("/groupes"));
        ServiceRegistry::instance().clear();
    }

    // The first list request meets an expired token: the session renews it,
    // the request is asked once more and the screen shows the groups.
    void listShowsAfterTheTokenIsRenewed()
    {
        GroupesWorld w;
        w.f.routes->unauthorisedOnce(QStringLiteral("GET"), QStringLiteral("/groupes"));
        auto c = w.controller();
        GroupesApiView view(*c);
        showEntered(view, 1280);
        QCOMPARE(w.listRequests(), 2);
        QCOMPARE(w.f.backend.count(QStringLiteral("POST"), QStringLiteral("/auth/refresh")), 1);
        QCOMPARE(view.bodyShown(), QStringLiteral("groups"));
        QCOMPARE(view.cards().size(), 13);
        QVERIFY(!c->offline());
        QVERIFY(!shown(view.errorBanner()));
        QCOMPARE(view.countLabel()->text(), QStringLiteral("13 groupe(s) · page 1/1"));
        QCOMPARE(view.titleLabel()->text(), QStringLiteral("Groupes"));
    }

    // A list the back end refuses: the rows already shown stay, the banner
    // gives the back end's words (or the service's own) until closed, and a
    // red notice tells it once; a 403 shows the lock in the body.
    void refusedLoadKeepsTheRows_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("body");
        QTest::newRow("refused with words") << 400 << "Paramètres invalides" << "Paramètres invalides" << "groups";
        QTest::newRow("refused without words")
            << 400 << "" << "Erreur lors de la récupération des groupes" << "groups";
        QTest::newRow("forbidden") << 403 << "Accès refusé" << "" << "locked";
    }
    void refusedLoadKeepsTheRows()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, banner);
        QFETCH(QString, body);
        GroupesWorld w;
        auto c = w.controller();
        GroupesApiView view(*c);
        showEntered(view, 800);
        QCOMPARE(view.cards().size(), 13);
        testsupport::Envelope refusal;
        refusal.success(false);
        if (!message.isEmpty())
            refusal.message(message);
        w.f.backend.enqueue(QStringLiteral("GET"), QStringLiteral("/groupes"),
                            testsupport::ScriptedAnswer::json(status, refusal));
        w.f.ui.notices.clear();
        QTest::mouseClick(view.refreshButton(), Qt::LeftButton);
        QTRY_VERIFY(w.listRequests() == 2 && !c->busy());
        // Under load the screen can take the answer a few events later.
        QTRY_COMPARE(view.bodyShown(), body);
        QTRY_COMPARE(view.errorLabel()->text(), banner);
        QCOMPARE(shown(view.errorBanner()), !banner.isEmpty());
        if (banner.isEmpty())
            return;
        QCOMPARE(view.cards().size(), 13);
        QCOMPARE(w.f.ui.notices.size(), 1);
        QCOMPARE(w.f.ui.notices.first().message, banner);
        QCOMPARE(int(w.f.ui.notices.first().tone), int(WriteOutcome::Tone::Error));
        QTest::mouseClick(view.errorBanner()->findChild<QToolButton *>(QStringLiteral("groupes_error_close")),
                          Qt::LeftButton);
        QVERIFY(!shown(view.errorBanner()));
        QCOMPARE(view.cards().size(), 13);
    }

    // What each set of keys shows. Without the view key: the lock and its
    // words, no list request, and the add button still for a creator.
    // Deleting needs "supprimer_groupe": "modifier_groupe" alone shows no
    // delete action, on a line or in a tile's menu.
    void keysShapeTheScreen_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("adds");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("every key") << groupestest::allGroupeKeys() << "content" << true
                                   << QStringList{"edit", "delete"};
        QTest::newRow("view only") << QStringList{"afficher_groupe"} << "content" << false << QStringList{};
        QTest::newRow("edit alone shows no delete")
            << QStringList{"afficher_groupe", "modifier_groupe"} << "content" << false << QStringList{"edit"};
        QTest::newRow("delete alone") << QStringList{"afficher_groupe", "supprimer_groupe"} << "content" << false
                                      << QStringList{"delete"};
        QTest::newRow("no view key") << QStringList{"modifier_groupe"} << "locked" << false << QStringList{};
        QTest::newRow("no view key, a creator") << QStringList{"créer_groupe"} << "locked" << true << QStringList{};
    }
    void keysShapeTheScreen()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, page);
        QFETCH(bool, adds);
        QFETCH(QStringList, actions);
        GroupesWorld w(keys);
        auto c = w.controller();
        GroupesApiView view(*c);
        QCOMPARE(view.pageShown(), QStringLiteral("loading"));
        showEntered(view, 1280);
        QCOMPARE(view.pageShown(), page);
        QCOMPARE(shown(view.addButton()), adds);
        if (page == QLatin1String("locked")) {
            QCOMPARE(w.listRequests(), 0);
            const auto *lock = view.findChild<StateView *>(QStringLiteral("groupes_locked"));
            QVERIFY(lock && lock->isVisible());
            QCOMPARE(lock->titleLabel()->text(), AppTranslations::tr(QStringLiteral("common_no_permission")));
            QVERIFY(!view.titleLabel()->isVisible());
            if (adds) {
                // The dialog opens all the same.
                QTest::mouseClick(view.addButton(), Qt::LeftButton);
                QTRY_VERIFY(view.findChild<GroupeFormPanel *>() != nullptr);
                closeAppDialog(&view);
                QTRY_VERIFY(view.findChild<GroupeFormPanel *>() == nullptr);
            }
            return;
        }
        QCOMPARE(view.cards().size(), 13);
        for (GroupeCard *card : view.cards()) {
            QCOMPARE(card->shape(), GroupeCard::Shape::Line);
            QCOMPARE(card->actionNames(), actions);
            QCOMPARE(card->editButton() != nullptr, actions.contains(QStringLiteral("edit")));
            QCOMPARE(card->deleteButton() != nullptr, actions.contains(QStringLiteral("delete")));
        }
        c->toggleViewMode();
        QTRY_COMPARE(view.cards().first()->shape(), GroupeCard::Shape::Tile);
        for (GroupeCard *card : view.cards()) {
            QCOMPARE(card->actionNames(), actions);
            QCOMPARE(card->menuButton() != nullptr, !actions.isEmpty());
            QVERIFY(!card->editButton() && !card->deleteButton());
        }
        if (actions.isEmpty())
            return;
        // The tile's menu offers those actions and no other.
        view.cards().first()->openMenu();
        QTRY_VERIFY(view.window()->findChild<ActionSheet *>() != nullptr);
        ActionSheet *sheet = view.window()->findChild<ActionSheet *>();
        QStringList offered;
        for (QPushButton *button : sheet->actionButtons())
            offered << button->text();
        QStringList expected;
        for (const QString &action : actions)
            expected << (action == QLatin1String("edit") ? QStringLiteral("Modifier") : QStringLiteral("Supprimer"));
        QCOMPARE(offered, expected);
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(view.window()->findChild<ActionSheet *>() == nullptr);
    }

    // Lines at every width; tiles in one column below 560 pixels of window,
    // two below 880, three below 1200, four from there; the search above the
    // sorts on a phone, beside them from 600.
    void rendersAtThreeWidths()
    {
        GroupesWorld w(groupestest::allGroupeKeys(), 40);
        for (const bool grid : {false, true}) {
            auto c = w.controller();
            if (grid)
                c->toggleViewMode();
            GroupesApiView view(*c);
            showEntered(view, 1280);
            QCOMPARE(view.cards().size(), 30);
            QVERIFY(shown(view.footer()));
            QCOMPARE(view.footer()->pageCount(), 2);
            testsupport::renderAtWidths(&view, grid ? QStringLiteral("groupes_tiles") : QStringLiteral("groupes_lines"),
                                        844, [&view, grid](int width) {
                                            QTest::qWait(50);
                                            const int expected = !grid ? 1 : (width < 560 ? 1 : (width < 1200 ? 2 : 4));
                                            QCOMPARE(view.columnCount(), expected);
                                            QCOMPARE(view.searchRowStacked(), width < 600);
                                            QVERIFY(view.addButton()->geometry().right() <= width);
                                            const GroupeCard *first = view.cards().first();
                                            QVERIFY(first->isVisible());
                                            QVERIFY(first->mapTo(&view, QPoint(first->width(), 0)).x() <= width);
                                            if (grid && expected > 1) {
                                                // Side by side, as wide as each other.
                                                const GroupeCard *second = view.cards().at(1);
                                                QCOMPARE(second->y(), first->y());
                                                QVERIFY(qAbs(second->width() - first->width()) <= 1);
                                                QVERIFY(first->width() > first->height());
                                            }
                                        });
        }
    }

    // A search that finds nothing says so with its words; the field's
    // clear button reads page 1 again at once; an empty establishment
    // invites to add the first group. A creator gets the button each time.
    void emptyStates()
    {
        GroupesWorld w(groupestest::allGroupeKeys(), 13);
        auto c = w.controller();
        GroupesApiView view(*c);
        showEntered(view, 800);
        view.searchField()->edit()->setText(QStringLiteral("zzz"));
        Q_EMIT view.searchField()->edit()->returnPressed();
        QTRY_COMPARE(view.bodyShown(), QStringLiteral("empty"));
        QCOMPARE(view.emptyState()->messageLabel()->text(), QStringLiteral("Aucun résultat pour « zzz »"));
        QVERIFY(shown(view.emptyState()->actionButton()));
        w.f.backend.clearRequests();
        QTest::mouseClick(view.searchField()->clearButton(), Qt::LeftButton);
        QTRY_COMPARE(w.listRequests(), 1);
        QCOMPARE(w.lastListQuery().queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
        QVERIFY(!w.lastListQuery().hasQueryItem(QStringLiteral("search")));
        QTRY_COMPARE(view.cards().size(), 13);

        w.f.backend.enqueue(QStringLiteral("GET"), QStringLiteral("/groupes"),
                            testsupport::ScriptedAnswer::json(
                                200, testsupport::Envelope().success(true).data(QJsonArray()).pagination(1, 30, 0)));
        QCoro::waitFor(c->refreshData());
        QTRY_COMPARE(view.bodyShown(), QStringLiteral("empty"));
        QCOMPARE(view.emptyState()->messageLabel()->text(), AppTranslations::tr(QStringLiteral("groupe_api_empty_hint")));
        QVERIFY(shown(view.emptyState()->actionButton()));
        QCOMPARE(view.emptyState()->actionButton()->text(), QStringLiteral("Nouveau groupe"));
    }

    // The dialog at the three widths, in both modes, with a refused name
    // under its field; a second dialog never opens over the first.
    void dialogRendersAtThreeWidths()
    {
        GroupesWorld w;
        auto c = w.entered();
        for (const bool editing : {false, true}) {
            if (editing)
                QVERIFY(c->editGroupe(c->items().first()));
            else
                QVERIFY(c->showForm());
            c->form()->applyServerErrors({{QStringLiteral("nom"), QStringList{QStringLiteral("Le nom a déjà été pris.")}}});
            for (int width : testsupport::screenWidths()) {
                QWidget host;
                host.resize(width, 844);
                host.show();
                QCoreApplication::processEvents();
                GroupeApiController *controller = c.get();
                auto first = showAppFormDialog([controller](QWidget *) { return new GroupeFormPanel(*controller); },
                                               {}, &host);
                QTest::qWait(60);
                auto second = showAppFormDialog([controller](QWidget *) { return new GroupeFormPanel(*controller); },
                                                {}, &host);
                QTest::qWait(20);
                QCOMPARE(host.findChildren<GroupeFormPanel *>().size(), 1);
                GroupeFormPanel *panel = host.findChild<GroupeFormPanel *>();
                QCOMPARE(panel->titleLabel()->text(),
                         editing ? QStringLiteral("Modifier le groupe") : QStringLiteral("Nouveau groupe"));
                QCOMPARE(panel->submitButton()->text(), editing ? QStringLiteral("Enregistrer") : QStringLiteral("Créer"));
                QCOMPARE(panel->nameError()->text(), QStringLiteral("Le nom a déjà été pris."));
                QCOMPARE(panel->nameEdit()->text(), editing ? c->items().first().nom : QString());
                QVERIFY(panel->submitButton()->mapTo(&host, QPoint(panel->submitButton()->width(), 0)).x() <= width);
                testsupport::saveShot(&host, QStringLiteral("groupes_dialog_%1_%2")
                                                 .arg(editing ? QStringLiteral("edit") : QStringLiteral("create"))
                                                 .arg(width));
                closeAppDialog(&host);
                QTest::qWait(20);
            }
        }
    }

    // The route as the application declares it: it opens with its key, takes
    // the school of its argument, the frame holds its add button; a page
    // closing above it reloads it, a dialog closing does not; choosing its
    // menu entry while it shows reloads it; leaving it drops its controller.
    void routeReloadsWhenShownAgain()
    {
        GroupesWorld w;
        const FeatureModule feature = groupesFeature();
        QCOMPARE(feature.routes.front().name, QStringLiteral("/groupes"));
        QCOMPARE(feature.routes.front().access.key, QStringLiteral("afficher_groupe"));
        QCOMPARE(feature.menuEntries.first().keys.first().first(), QStringLiteral("afficher_groupe"));
        QVERIFY(SyncService::runOrder().contains(feature.syncSteps.first()));

        AnimationClock clock{AnimationClock::Mode::Manual};
        AnimationClock *previous = AnimationClock::current();
        AnimationClock::setCurrent(&clock);
        QWidget window;
        window.resize(1280, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        WindowOverlay::setApplicationHost(&window);
        auto *stack = new QStackedWidget(&window);
        stack->resize(window.size());
        stack->show();
        std::vector<RouteDefinition> routes = feature.routes;
        for (const char *name : {"/start", "/autre"})
            routes.push_back({QString::fromLatin1(name),
                              [name]() -> QWidget * { return new QLabel(QString::fromLatin1(name)); }, {}, {},
                              RouteAccess::signedIn()});
        Router router(stack, routes, QStringLiteral("/unknown"), []() { return new QLabel(); });
        MyApp::installAccessRule(router);
        Router::setCurrent(&router);
        router.offAllNamed(QStringLiteral("/start"));

        School school;
        school.id = testsupport::FeatureFixture::kInstance;
        school.nom = QStringLiteral("Horizon");
        router.toNamed(QStringLiteral("/groupes"), QVariantMap{{QStringLiteral("school"), QVariant::fromValue(school)}});
        clock.advance(16);
        QCOMPARE(router.currentRoute(), QStringLiteral("/groupes"));
        auto *view = stack->findChild<GroupesApiView *>();
        QVERIFY(view);
        QVERIFY(stack->findChild<RouteScope *>());
        QTRY_COMPARE(view->cards().size(), 13);
        QCOMPARE(view->titleLabel()->text(), QStringLiteral("Groupes — Horizon"));
        QCOMPARE(view->controller().currentInstanceId(), std::optional<qint64>(testsupport::FeatureFixture::kInstance));
        // The frame holds the add button, shown once the keys are read, and
        // places it inside the window then.
        QPushButton *add = view->addButton();
        QVERIFY(add->parentWidget() != view);
        QTRY_VERIFY(add->isVisible());
        QTRY_VERIFY(add->parentWidget()->width() >= add->width() && add->parentWidget()->height() >= add->height());
        QVERIFY(window.rect().contains(add->mapTo(&window, QPoint(add->width() - 1, add->height() - 1))));
        QVERIFY(window.rect().contains(add->mapTo(&window, QPoint(0, 0))));
        GroupesWorld::settle(view->controller());
        QTest::qWait(150);
        w.f.backend.clearRequests();

        // A dialog is no page: closing it reads nothing.
        QTest::mouseClick(view->addButton(), Qt::LeftButton);
        QTRY_VERIFY(window.findChild<GroupeFormPanel *>() != nullptr);
        QTest::mouseClick(window.findChild<GroupeFormPanel *>()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(window.findChild<GroupeFormPanel *>() == nullptr);
        QTest::qWait(100);
        QCOMPARE(w.listRequests(), 0);

        router.toNamed(QStringLiteral("/autre"));
        clock.advance(16);
        router.back();
        clock.advance(16);
        QTRY_COMPARE(w.listRequests(), 1);
        QCOMPARE(w.lastListQuery().queryItemValue(QStringLiteral("instance_id")),
                 QString::number(testsupport::FeatureFixture::kInstance));
        GroupesWorld::settle(view->controller());

        QVERIFY(ScreenRefreshHooks::refresh(QStringLiteral("/groupes")));
        QTRY_COMPARE(w.listRequests(), 2);
        GroupesWorld::settle(view->controller());

        router.offAllNamed(QStringLiteral("/start"));
        clock.advance(16);
        QTRY_COMPARE(stack->findChildren<GroupesApiView *>().size(), 0);
        QVERIFY(!ServiceRegistry::instance().isRegistered<GroupeApiController>());
        clock.advance(5000);
        Router::setCurrent(nullptr);
        WindowOverlay::setApplicationHost(nullptr);
        AnimationClock::setCurrent(previous == &clock ? nullptr : previous);
    }

    // The route's argument: a School, or a map whose "school" is one.
    void schoolArgument_data()
    {
        School school;
        school.id = 14;
        school.nom = QStringLiteral("Lycée Horizon");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("name");
        QTest::newRow("a school") << QVariant::fromValue(school) << "Lycée Horizon";
        QTest::newRow("in a map") << QVariant(QVariantMap{{QStringLiteral("school"), QVariant::fromValue(school)}})
                                  << "Lycée Horizon";
        QTest::newRow("a map of fields is none")
            << QVariant(QVariantMap{{QStringLiteral("school"), QVariantMap{{QStringLiteral("id"), 14}}}}) << "";
        QTest::newRow("nothing") << QVariant() << "";
        QTest::newRow("a number") << QVariant(14) << "";
    }
    void schoolArgument()
    {
        QFETCH(QVariant, argument);
        QFETCH(QString, name);
        const std::optional<School> school = GroupesApiView::schoolFrom(argument);
        QCOMPARE(school.has_value(), !name.isEmpty());
        if (school) {
            QCOMPARE(school->nom, name);
            QCOMPARE(school->id, std::optional<qint64>(14));
        }
    }
};

TAVELO_TEST(GroupesScreensTest)
#include "groupes_screens_test.moc"
