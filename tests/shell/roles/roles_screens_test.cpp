// The roles screen, its form dialog and the permission-assignment screen
// over the fake back end and a real database file, drawn at 390, 800 and
// 1280 pixels (PNGs saved when TAVELO_SHOTS_DIR is set): what each right
// and the platform's staff see, the cards of the groups with their boxes
// and marks, the summary of a change refused in part, and the two routes
// of the feature opened through the router.
#include "tests/shell/roles/roles_world.h"
#include "tests/support/test_helpers.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/settle.h"
#include "tests/support/test_registry.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/navigation/router.h"
#include "app/modules/roles/controllers/assign_role_permission_controller.h"
#include "app/modules/roles/controllers/role_api_controller.h"
#include "app/modules/roles/roles_feature.h"
#include "app/modules/roles/views/assign_role_permission_view.h"
#include "app/modules/roles/views/role_api_view.h"
#include "app/modules/roles/widgets/permission_group_card.h"
#include "app/modules/roles/widgets/role_form_panel.h"
#include "app/modules/roles/widgets/role_tile.h"
#include "app/services/permissions/permission_service.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/filter_bar.h"
#include "app/widgets/state_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

using namespace app;
using rolestest::RolesWorld;

using testsupport::shown;

namespace {

// Sizes and shows the page, then runs the event loop until the controller has come to rest, so
// that the checks after it read a finished page.
void showRoles(RoleApiView &view, RoleApiController &controller, int width)
{
    view.resize(width, 844);
    view.show();
    // Idle counts as unsettled too: just after show() the load may not have started, and testing
    // for Loading alone could end the wait before anything was asked for.
    testsupport::settleUntil(
        [&controller]() {
            const ListState state = controller.state();
            return controller.permissionsLoaded() && state != ListState::Idle && state != ListState::Loading
                   && !controller.busy();
        },
        testsupport::kSettleMs);
    // The controller being quiet does not mean the widgets are; this short turn of the event loop
    // lets queued layout and paint events run before the caller reads visibility or takes a
    // picture.
    QTest::qWait(50);
}

// Same idea as showRoles, but it waits on the loading and busy flags alone, so it also serves the
// test that passes no role. The height of 1000 is the one renderAtWidth is given for this screen.
void showAssignment(AssignRolePermissionView &view, AssignRolePermissionController &controller, int width)
{
    view.resize(width, 1000);
    view.show();
    testsupport::settleUntil([&controller]() { return !controller.isLoading() && !controller.busy(); }, testsupport::kSettleMs);
    QTest::qWait(50);
}

// Builds the role in the QVariant form that both the assignment controller and the router take as
// argument. Its id 2 ties the tests together: the same number indexes w.granted, selects
// w.toggles(2) and is read back through roleId().
QVariant comptable()
{
    Role role;
    role.id = 2;
    role.nom = QStringLiteral("Comptable");
    role.instanceId = rolestest::kInstance;
    return QVariant::fromValue(role);
}

// Finds a card by one of the keys it holds, so the tests depend on neither the order nor the
// titles of the cards. It returns nullptr when no card has the key, which platformOnlyKeysOnScreen
// uses as proof of absence. The card is one of the view's own and is used only while that view
// lives.
PermissionGroupCard *cardHolding(const AssignRolePermissionView &view, const QString &key)
{
    for (PermissionGroupCard *card : view.cards())
        if (card->keys().contains(key))
            return card;
    return nullptr;
}

} // namespace

// The tests that draw a screen declare the RolesWorld first, then the controller over its
// services, then the view over the controller. Locals are destroyed in reverse order, so the view
// goes before the controller it refers to, and the controller before the services; keep that order
// when adding a test.
class RolesScreensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected texts below are French, so the translations are loaded from the source tree and
    // the locale is fixed once, before the first test runs.
    void initTestCase()
    {
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // Qt Test calls this after each test function and after each data row, once the locals of that
    // run are gone. Emptying the shared registry keeps one row from finding a controller or
    // service registered by the row before.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // The page waits for the rights; without "afficher_role" the lock alone
    // shows and no role is asked for; each row shows the actions its keys
    // allow, in the order permissions, edit, delete, or none at all.
    void rolesScreenFollowsTheRights_data()
    {
        // QFETCH looks a column up by name and checks its type, so these names and types must stay
        // in step with the variables of the test function.
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("adds");
        QTest::addColumn<QList<bool>>("actions"); // assign, edit, delete
        QTest::newRow("every key") << rolestest::allRoleKeys() << "content" << true << QList<bool>{true, true, true};
        QTest::newRow("view and assigner") << QStringList{"afficher_role", "assigner"} << "content" << false
                                           << QList<bool>{true, false, false};
        QTest::newRow("view only") << QStringList{"afficher_role"} << "content" << false
                                   << QList<bool>{false, false, false};
        // The key for adding is held without the key for viewing: the add button is still expected
        // beside the locked page. The action list is empty because the test returns before it
        // looks at any tile.
        QTest::newRow("no view key") << QStringList{"créer_role", "assigner"} << "locked" << true << QList<bool>{};
    }
    void rolesScreenFollowsTheRights()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, page);
        QFETCH(bool, adds);
        QFETCH(QList<bool>, actions);
        RolesWorld w(keys);
        RoleApiController controller(*w.roleService);
        controller.setUiPort(&w.f.ui);
        RoleApiView view(controller);
        // Read before show() and before the event loop has run, so this is the state the page is
        // built in, with the rights not yet known.
        QCOMPARE(view.pageShown(), QStringLiteral("loading"));
        showRoles(view, controller, 1280);
        QCOMPARE(view.pageShown(), page);
        QCOMPARE(shown(view.addButton()), adds);
        // Counting the requests proves more than an empty list would: a page that fetched the
        // roles and then hid them would also have no tiles, but would fail here.
        if (page == QLatin1String("locked")) {
            QCOMPARE(view.tiles().size(), 0);
            QCOMPARE(w.f.backend.count("GET", "/roles"), 0);
            return;
        }
        QCOMPARE(view.countLabel()->text(), QStringLiteral("5 rôle(s)"));
        QCOMPARE(view.tiles().size(), 5);
        for (RoleTile *tile : view.tiles()) {
            // An action that is not allowed has no button at all, hence the comparison with
            // nullptr and not with visibility. The extra parentheses keep the preprocessor from
            // splitting the braced list at its commas into several macro arguments.
            QCOMPARE((QList<bool>{tile->assignButton() != nullptr, tile->editButton() != nullptr,
                                  tile->deleteButton() != nullptr}),
                     actions);
            // The area that holds the buttons goes with them: {true, false, false} keeps it on
            // screen, {false, false, false} hides it.
            QCOMPARE(shown(tile->actionArea()), actions.contains(true));
            QCOMPARE(tile->createdLabel()->text(), QStringLiteral("Créé le 5/3/2024"));
        }
    }

    // The school filter and each role's school are the platform staff's.
    void schoolsForThePlatformStaffOnly_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("staff");
        QTest::newRow("platform staff") << "Brindel" << true;
        QTest::newRow("establishment user") << "admin" << false;
    }
    void schoolsForThePlatformStaffOnly()
    {
        QFETCH(QString, label);
        QFETCH(bool, staff);
        RolesWorld w(rolestest::allRoleKeys(), label);
        // The answer has to be scripted before the controller and view exist, since they may ask
        // for the schools as soon as the page is shown.
        w.f.backend.on("GET", "/instances",
                       testsupport::ScriptedAnswer::json(
                           200, testsupport::Envelope()
                                    .success(true)
                                    .data(QJsonArray{QJsonObject{{"id", 12}, {"nom", "Groupe Scolaire Horizon"}},
                                                     QJsonObject{{"id", 14}, {"nom", "Lycée Donka"}}})
                                    .pagination(1, 200, 2)));
        RoleApiController controller(*w.roleService);
        controller.setUiPort(&w.f.ui);
        RoleApiView view(controller);
        showRoles(view, controller, 1280);
        // The filter holds one entry for all schools plus one for each school received: 1 + 2 = 3
        // for the staff, and the first entry alone for other users. The check is retried because
        // showRoles does not wait for the list of schools.
        QTRY_COMPARE(view.schoolFilter()->count(), staff ? 3 : 1);
        QCOMPARE(shown(view.schoolFilter()), staff);
        QCOMPARE(view.schoolFilter()->itemText(0), QStringLiteral("Toutes les écoles"));
        QCOMPARE(shown(view.tiles().first()->schoolLabel()), staff);
        if (!staff)
            return;
        QCOMPARE(view.tiles().first()->schoolLabel()->text(), QStringLiteral("Groupe Scolaire Horizon"));
        // Index 0 is the entry for all schools, so index 2 is the second school of the scripted
        // answer, id 14.
        view.schoolFilter()->setCurrentIndex(2);
        QTRY_COMPARE(controller.selectedInstanceId(), std::optional<qint64>(14));
        // Only the last request is examined, as the list was already fetched once when the page
        // opened.
        QTRY_COMPARE(w.f.backend.requestsTo("GET", "/roles").last().query.queryItemValue("instance_id"),
                     QStringLiteral("14"));
        // The request is recorded before its answer has been handled, so the body is read only
        // after the controller is quiet again. No search text is set, hence the general invitation
        // to add a role and not the message that quotes a search.
        QTRY_VERIFY(!controller.busy());
        QCOMPARE(view.bodyShown(), QStringLiteral("empty"));
        QCOMPARE(view.emptyState()->messageLabel()->text(), QStringLiteral("Commencez par ajouter un rôle"));
    }

    // The list at the three widths, as rows and as cards in one to four
    // columns; a search without match says what was searched.
    void rolesScreenRendersAtThreeWidths()
    {
        RolesWorld w;
        for (const bool grid : {false, true}) {
            for (int width : testsupport::screenWidths()) {
                // Each pass takes a new controller, which starts in list mode, so a single toggle
                // gives the grid. With one controller shared by the passes, the toggle would
                // switch back and forth.
                RoleApiController controller(*w.roleService);
                controller.setUiPort(&w.f.ui);
                if (grid)
                    controller.toggleViewMode();
                RoleApiView view(controller);
                showRoles(view, controller, width);
                testsupport::renderAtWidth(&view, grid ? QStringLiteral("roles_grid") : QStringLiteral("roles_list"),
                                           width, 844, [&](int) {
                                               QCOMPARE(view.bodyShown(), QStringLiteral("roles"));
                                               QCOMPARE(view.columns(),
                                                        grid ? ResponsiveLayout::largeTileColumns(width) : 1);
                                           });
                // The empty search is tried in one pass only, the list at 1280. It comes last in
                // that pass because it replaces the rows that the render above has checked.
                if (grid || width != 1280)
                    continue;
                controller.setSearch(QStringLiteral("zzz"));
                controller.submitSearch();
                QTRY_COMPARE(view.bodyShown(), QStringLiteral("empty"));
                QCOMPARE(view.emptyState()->messageLabel()->text(), QStringLiteral("Aucun résultat pour \"zzz\""));
                testsupport::saveShot(&view, QStringLiteral("roles_empty_search"));
            }
        }
    }

    // The form dialog at the three widths; a name of blanks is refused
    // under the field and nothing is sent.
    void roleFormDialog()
    {
        RolesWorld w;
        RoleApiController controller(*w.roleService);
        controller.setUiPort(&w.f.ui);
        // No roles page is built in this test, so the refresh is called directly and left to
        // finish before the form is asked for.
        QCoro::waitFor(controller.refreshOnScreenEnter());
        QTRY_VERIFY(!controller.busy());
        for (int width : testsupport::screenWidths()) {
            QWidget host;
            host.resize(width, 844);
            host.show();
            QCoreApplication::processEvents();
            QVERIFY(controller.showForm());
            // QPointer turns null by itself if the panel is deleted, so the check after the wait
            // proves both that the builder ran and that the panel is still alive.
            QPointer<RoleFormPanel> panel;
            showAppFormDialog(
                [&controller, &panel](QWidget *) {
                    panel = new RoleFormPanel(controller);
                    return panel.data();
                },
                {}, &host);
            QTest::qWait(60);
            QVERIFY(panel);
            testsupport::saveShot(&host, QStringLiteral("roles_form_%1").arg(width));
            // Three blanks are not an empty string: a check for emptiness alone would accept them,
            // so this shows that the name is judged without its surrounding spaces.
            panel->nameEdit()->setText(QStringLiteral("   "));
            panel->submit();
            QTest::qWait(20);
            QCOMPARE(panel->nameError()->text(), QStringLiteral("Le nom est requis"));
            QVERIFY(shown(panel->nameError()));
            // The form is closed before the host leaves scope, so the next width opens a new
            // dialog from a closed form.
            panel->dismiss();
            QTest::qWait(20);
        }
        // Counted after the loop, so one zero covers the refused submissions of all the widths.
        QCOMPARE(w.f.backend.count("POST", "/roles"), 0);
    }

    // The groups as cards in one to four columns at the three widths, each
    // box ticked as the role's keys say, the group box mixed when part of
    // its keys are granted.
    void assignmentScreenRendersAtThreeWidths()
    {
        RolesWorld w;
        // The grants are set before any controller is made, since each one reads them while
        // loading. Three keys give "3 / 9" over all the groups in the header and "3/5" on the one
        // card that holds them.
        w.granted[2] = QStringList{"afficher_eleve", "créer_eleve", "modifier_eleve"};
        const QMap<int, int> columns{{390, 1}, {800, 2}, {1280, 4}};
        for (int width : testsupport::screenWidths()) {
            AssignRolePermissionController controller(*w.permissionService, *w.roleService, comptable());
            controller.setUiPort(&w.f.ui);
            AssignRolePermissionView view(controller);
            showAssignment(view, controller, width);
            testsupport::renderAtWidth(&view, QStringLiteral("assign_permissions"), width, 1000, [&](int) {
                QCOMPARE(view.bodyShown(), QStringLiteral("groups"));
                QCOMPARE(view.columns(), columns.value(width));
            });
            QCOMPARE(view.titleLabel()->text(), QStringLiteral("Comptable"));
            QCOMPARE(view.summaryChip()->text(), QStringLiteral("3 / 9"));
            QVERIFY(!shown(view.pendingChip()));
            PermissionGroupCard *eleves = cardHolding(view, "afficher_eleve");
            QVERIFY(eleves);
            QCOMPARE(eleves->groupBox()->checkState(), Qt::PartiallyChecked);
            QCOMPARE(eleves->countLabel()->text(), QStringLiteral("3/5"));
            QVERIFY(eleves->keyBox("créer_eleve")->isChecked());
            QVERIFY(!eleves->keyBox("imprimer_recu")->isChecked());
            // The label is made from the key: the underscore becomes a space and each word gets a
            // capital, so imprimer_recu reads "Imprimer Recu".
            QCOMPARE(eleves->keyBox("imprimer_recu")->text(), QStringLiteral("Imprimer Recu"));
            QCOMPARE(eleves->markOf("créer_eleve"), QStringLiteral("granted"));
            // With 3 of 9 keys granted there are some left to grant and some to withdraw, so both
            // buttons have work to do.
            QVERIFY(view.selectAllButton()->isEnabled());
            QVERIFY(view.deselectAllButton()->isEnabled());
        }
    }

    // A user who is not of the platform's staff never sees the two
    // platform-only keys; the staff see them like any key.
    void platformOnlyKeysOnScreen_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("staff");
        QTest::newRow("establishment user") << "admin" << false;
        QTest::newRow("platform staff") << "Brindel" << true;
    }
    void platformOnlyKeysOnScreen()
    {
        QFETCH(QString, label);
        QFETCH(bool, staff);
        RolesWorld w(rolestest::allRoleKeys(), label);
        AssignRolePermissionController controller(*w.permissionService, *w.roleService, comptable());
        controller.setUiPort(&w.f.ui);
        AssignRolePermissionView view(controller);
        showAssignment(view, controller, 1280);
        // Hiding two keys costs one card, 4 becoming 3: a group left without a visible key is not
        // drawn as an empty card. The key afficher_ecole sits in a card that stays for both kinds
        // of user.
        QCOMPARE(view.cards().size(), staff ? 4 : 3);
        QCOMPARE(cardHolding(view, "créer_ecole") != nullptr, staff);
        QCOMPARE(cardHolding(view, "supprimer_ecole") != nullptr, staff);
        QVERIFY(cardHolding(view, "afficher_ecole"));
        QStringList boxes;
        for (PermissionGroupCard *card : view.cards())
            for (const QString &key : card->keys())
                boxes << card->keyBox(key)->text();
        QCOMPARE(boxes.contains(QStringLiteral("Créer Ecole")), staff);
        QCOMPARE(boxes.contains(QStringLiteral("Supprimer Ecole")), staff);
        QVERIFY(boxes.contains(QStringLiteral("Afficher Ecole")));
    }

    // The group box sends its three keys one after another; two refusals
    // leave the first granted and say "1 réussie(s), 2 échouée(s)".
    void groupBoxWithTwoRefusals()
    {
        RolesWorld w;
        // One refusal brings a message and the other does not, yet both end up in the same count.
        // The third key of the group, afficher_role, is left to succeed.
        w.refuse(QStringLiteral("créer_role"), 403, QStringLiteral("Refusé"));
        w.refuse(QStringLiteral("assigner"), 422);
        AssignRolePermissionController controller(*w.permissionService, *w.roleService, comptable());
        controller.setUiPort(&w.f.ui);
        AssignRolePermissionView view(controller);
        showAssignment(view, controller, 1280);
        PermissionGroupCard *roles = cardHolding(view, "créer_role");
        QVERIFY(roles);
        roles->groupBox()->click();
        QTRY_VERIFY(!controller.isSaving());
        // Three requests show that a refusal does not stop the keys after it, and the single
        // notice that the result is told once for the whole group, not once for each key.
        QCOMPARE(w.toggles(2).size(), 3);
        QCOMPARE(w.f.ui.notices.size(), 1);
        QCOMPARE(w.f.ui.notices.first().message, QStringLiteral("1 réussie(s), 2 échouée(s)"));
        QCOMPARE(roles->groupBox()->checkState(), Qt::PartiallyChecked);
        QCOMPARE(roles->countLabel()->text(), QStringLiteral("1/3"));
        QVERIFY(roles->keyBox("afficher_role")->isChecked());
        QVERIFY(!roles->keyBox("créer_role")->isChecked());
        // A refused key goes back to unticked but can be clicked again, so the user may retry it.
        QVERIFY(roles->keyBox("créer_role")->isEnabled());
    }

    // A key changed while the back end is away carries the waiting mark,
    // and the header counts it.
    void waitingChangeIsMarked()
    {
        RolesWorld w;
        AssignRolePermissionController controller(*w.permissionService, *w.roleService, comptable());
        controller.setUiPort(&w.f.ui);
        AssignRolePermissionView view(controller);
        showAssignment(view, controller, 800);
        // The connection is cut only after the screen has loaded; the groups therefore come from
        // the back end and the click alone meets the outage.
        w.f.goOffline();
        PermissionGroupCard *eleves = cardHolding(view, "imprimer_recu");
        eleves->keyBox("imprimer_recu")->click();
        QTRY_VERIFY(!controller.isSaving());
        // Retried on its own, since the mark may be redrawn a little after saving has ended. The
        // box stays ticked: it shows what the user chose, while the mark tells that it has not
        // been sent.
        QTRY_COMPARE(eleves->markOf("imprimer_recu"), QStringLiteral("pending"));
        QVERIFY(eleves->keyBox("imprimer_recu")->isChecked());
        QVERIFY(shown(view.pendingChip()));
        QCOMPARE(view.pendingChip()->text(), QStringLiteral("1 en attente"));
        QCOMPARE(view.pushButton()->toolTip(), QStringLiteral("Synchroniser (1 en attente)"));
        testsupport::saveShot(&view, QStringLiteral("assign_permissions_pending"));
    }

    // Without a role: no spinner, the banner and the empty state say why,
    // the title is the roles screen's and there is nothing to tick.
    void assignmentWithoutRole()
    {
        RolesWorld w;
        AssignRolePermissionController controller(*w.permissionService, *w.roleService, QVariant());
        controller.setUiPort(&w.f.ui);
        AssignRolePermissionView view(controller);
        showAssignment(view, controller, 390);
        QCOMPARE(view.bodyShown(), QStringLiteral("empty"));
        QCOMPARE(view.errorBanner()->text(), QStringLiteral("Rôle invalide ou non sélectionné"));
        QCOMPARE(view.emptyState()->titleLabel()->text(), QStringLiteral("Rôle invalide ou non sélectionné"));
        QCOMPARE(view.titleLabel()->text(), QStringLiteral("Rôles"));
        QVERIFY(!shown(view.selectAllButton()));
        QVERIFY(!shown(view.deselectAllButton()));
        // The prefix also catches longer paths under /roles, so neither the list nor the grants of
        // a role may be asked for. The message prints the route that broke the rule.
        for (const testsupport::RecordedRequest &r : w.f.backend.requests())
            QVERIFY2(!r.route.startsWith(QLatin1String("/roles")), qPrintable(r.route));
    }

    // The feature's two routes through the router: each behind its key,
    // the assignment screen opened with the role it was given.
    void routesOpenBehindTheirKeys_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("stack");
        QTest::newRow("both keys") << rolestest::allRoleKeys() << QStringList{"/roles", "/assign-role-permission"};
        QTest::newRow("no assigner") << QStringList{"afficher_role"} << QStringList{"/roles"};
        // The first navigation is refused and leaves nothing on the stack, yet the second still
        // opens: the assignment page does not need the roles page beneath it.
        QTest::newRow("no afficher_role") << QStringList{"assigner"} << QStringList{"/assign-role-permission"};
    }
    void routesOpenBehindTheirKeys()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, stack);
        RolesWorld w(keys);
        QStackedWidget pages;
        pages.resize(1280, 844);
        Router router(&pages, rolesFeature().routes, QStringLiteral("/unknown"), []() { return new QWidget; });
        Router::setCurrent(&router);
        // Routes whose access is not of the Permission kind are let through; the others are
        // decided by the key they declare, against the rights this row's world was given.
        router.setAccessCheck([](const RouteAccess &access) {
            return access.kind != RouteAccess::Kind::Permission || PermissionService().has(access.key);
        });
        pages.show();
        router.toNamed(QStringLiteral("/roles"));
        router.toNamed(QStringLiteral("/assign-role-permission"), comptable());
        QCOMPARE(router.stackNames(), stack);
        if (stack.last() == QLatin1String("/assign-role-permission")) {
            // The route itself creates and registers this controller, so the registry is where the
            // test can reach it. Id 2 shows that the argument of toNamed arrived.
            auto *controller = ServiceRegistry::instance().findOrNull<AssignRolePermissionController>();
            QVERIFY(controller);
            QCOMPARE(controller->roleId(), qint64(2));
            QTRY_VERIFY(!controller->isLoading());
            QVERIFY(router.currentPage()->findChild<AssignRolePermissionView *>());
        }
        if (stack.size() == 2) {
            // Going back must remove the page's controller from the registry as well as the page
            // from the stack; otherwise a later opening could find the old controller with its old
            // role. Only the row with two pages has one to return to.
            router.back();
            QCOMPARE(router.stackNames(), QStringList{"/roles"});
            QVERIFY(!ServiceRegistry::instance().findOrNull<AssignRolePermissionController>());
            QVERIFY(router.currentPage()->findChild<RoleApiView *>());
        }
        Router::setCurrent(nullptr);
    }
};

// The class uses Q_OBJECT inside a source file, so the code moc generates for it is included just
// below, where the class is already defined.
TAVELO_TEST(RolesScreensTest)
#include "roles_screens_test.moc"
