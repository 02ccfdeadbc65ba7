/*
 * Checks the main window's menu from its rules up to the finished frame. Most tests need no
 * session: accessWith() makes up a set of rights, MenuModel turns it into items, and routesOf()
 * flattens those into routes to compare. Active-entry rules, bottom tabs, labels, initials, badges
 * and photo addresses are tested as plain functions. The frame test signs in through a session
 * fixture, moves that session into the service registry and only then builds MainLayout. The
 * registry and the layout's hooks are shared by the process, so that test resets both at its end.
 */
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "tests/services/session_fixture.h"

#include "app/shell/layouts/bottom_nav_bar.h"
#include "app/shell/layouts/main_layout.h"
#include "app/shell/layouts/menu_model.h"
#include "app/shell/layouts/menu_rules.h"
#include "app/shell/layouts/navbar_alerts_button.h"
#include "app/shell/layouts/navbar_user_menu.h"
#include "app/shell/layouts/navigation_menu.h"
#include "app/core/service_registry.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace app;

namespace {
// The callback keeps its own copies of the keys and the flag, so the result can outlive the
// arguments. An empty key is refused even with full access.
MenuAccess accessWith(const QStringList &keys, bool full = false, const QString &role = {})
{
    MenuAccess a;
    a.hasPermission = [keys, full](const QString &k) { return !k.isEmpty() && (full || keys.contains(k)); };
    a.roleLabel = role;
    return a;
}

// Goes one level deep and keeps the menu's order. A top-level item gives its route only if it is
// an entry, so groups and gaps add nothing themselves, but a group's children do.
QStringList routesOf(const QList<MenuItem> &items)
{
    QStringList out;
    for (const MenuItem &i : items) {
        if (i.kind == MenuItem::Kind::Entry)
            out << i.route;
        for (const MenuItem &c : i.children)
            out << c.route;
    }
    return out;
}
} // namespace

class MainLayoutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuEntriesFollowPermissions_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("routes");
        // The home entry needs no right, so it appears in every row of this table.
        QTest::newRow("no key") << QStringList{} << false << QString() << QStringList{"/home"};
        QTest::newRow("eleve alone: cards dashboard only")
            << QStringList{"afficher_eleve"} << false << QString() << QStringList{"/home", "/eleves", "/cartes-nfc"};
        QTest::newRow("parents need afficher_utilisateur")
            << QStringList{"afficher_utilisateur"} << false << QString()
            << QStringList{"/home", "/utilisateurs", "/utilisateurs/connectes", "/parents"};
        // Results follow the menu's order, not that of the keys: /depenses comes last although its
        // key is given first.
        QTest::newRow("finance overview and pointage")
            << QStringList{"afficher_depense", "modifier_pointage"} << false << QString()
            << QStringList{"/home", "/finances-vue-ensemble", "/presence-eleve-pointer", "/presence-enseignant-pointer",
                           "/depenses"};
        QTest::newRow("nfc generate via créer_eleve")
            << QStringList{"afficher_carte_nfc", QString::fromUtf8("créer_eleve")} << false << QString()
            << QStringList{"/home", "/cartes-nfc", "/cartes-nfc/generer"};
        // Keys are compared letter for letter, so this unaccented spelling opens nothing.
        QTest::newRow("accent matters") << QStringList{"creer_pointage"} << false << QString() << QStringList{"/home"};
    }
    void menuEntriesFollowPermissions()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, full);
        QFETCH(QString, role);
        QFETCH(QStringList, routes);
        // The empty second argument means no page filter: each entry the rights allow is kept.
        QCOMPARE(routesOf(MenuModel::build(accessWith(keys, full, role), {})), routes);
    }

    void fullAccessAndAppVersions()
    {
        const QStringList plain = routesOf(MenuModel::build(accessWith({}, true, QStringLiteral("admin")), {}));
        QVERIFY(!plain.contains("/app-versions"));
        // Counts the routes open to full access without the special role. Adding or removing a
        // menu entry changes this number.
        QCOMPARE(plain.size(), 46);
        // The role label is matched despite outer spaces and mixed case. Full access alone is not
        // enough, as the list above shows.
        const QStringList brindel = routesOf(MenuModel::build(accessWith({}, true, QStringLiteral("  BrinDel ")), {}));
        QVERIFY(brindel.contains("/app-versions"));
        // Without a session every gate is shut.
        QCOMPARE(routesOf(MenuModel::build(MenuAccess{}, {})), QStringList{"/home"});
        // Entries whose page does not exist stay hidden; empty groups vanish.
        const auto only = [](const QString &r) { return r == QLatin1String("/eleves"); };
        // The page filter also applies to the home entry: it needs no right, yet it is gone
        // because its page is refused.
        const QList<MenuItem> items = MenuModel::build(accessWith({}, true), only);
        QCOMPARE(routesOf(items), QStringList{"/eleves"});
        QCOMPARE(items.size(), 2); // the gap and the enrolment group
    }

    void activity_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("active");
        // "/eleve-detail" does not begin with "/eleves", so a plain prefix test would miss it;
        // detail pages need a rule of their own.
        QTest::newRow("detail marks students") << "/eleves" << "/eleve-detail" << true;
        QTest::newRow("connected users below") << "/utilisateurs/connectes" << "/utilisateurs/connectes/4" << true;
        // "/utilisateurs" is a prefix of the current route but stays inactive. Otherwise both it
        // and the connected users entry would be marked.
        QTest::newRow("users list never by prefix") << "/utilisateurs" << "/utilisateurs/connectes/4" << false;
        QTest::newRow("generate exact") << "/cartes-nfc/generer" << "/cartes-nfc/generer" << true;
        QTest::newRow("nfc dashboard not on generate") << "/cartes-nfc" << "/cartes-nfc/generer" << false;
        // A prefix counts only when a slash follows: "/notesx" is another page, while "/notes/3"
        // in the next row lies below "/notes".
        QTest::newRow("notes plus letter") << "/notes" << "/notesx" << false;
        QTest::newRow("notes slash") << "/notes" << "/notes/3" << true;
        QTest::newRow("class detail") << "/classes" << "/classe-detail/9" << true;
    }
    void activity()
    {
        QFETCH(QString, route);
        QFETCH(QString, current);
        QFETCH(bool, active);
        QCOMPARE(MenuRules::isMenuActive(route, current), active);
    }

    void groupsAndTabs()
    {
        // A group lights up when one of its entries is active, here the students entry through its
        // detail page.
        QVERIFY(MenuRules::isGroupActive("/inscriptions", "/eleve-detail"));
        QVERIFY(MenuRules::isGroupActive("/utilisateurs", "/utilisateurs/connectes/4"));
        QVERIFY(!MenuRules::isGroupActive("__sidebar_payroll__", "/paiements-personnel"));
        QVERIFY(!MenuRules::isGroupActive("/parametres", "/app-versions"));
        const auto tabs = BottomNavBar::tabs(accessWith({"afficher_eleve", "afficher_note"}));
        // The key joins the ids of the visible tabs in order, so it changes when the rights change
        // the set of tabs.
        QCOMPARE(BottomNavBar::identityKey(tabs), QStringLiteral("bottom_nav_home_eleves_notes_more"));
        QCOMPARE(tabs[BottomNavBar::selectedIndex(tabs, "/eleve-detail")].id, QStringLiteral("eleves"));
        // A route that has no tab of its own selects "more".
        QCOMPARE(tabs[BottomNavBar::selectedIndex(tabs, "/depenses")].id, QStringLiteral("more"));
        QCOMPARE(BottomNavBar::identityKey(BottomNavBar::tabs(MenuAccess{})), QStringLiteral("bottom_nav_home_more"));
    }

    void labelsAndAvatar()
    {
        User u;
        u.email = QStringLiteral("awa@ecole.gn");
        u.photo = QStringLiteral("   ");
        MainLayout::Labels l = MainLayout::computeLabels(&u, nullptr);
        // A user with no name set is shown by e-mail address, and a photo made of blanks counts as
        // no photo.
        QCOMPARE(l.userName, QStringLiteral("awa@ecole.gn"));
        QVERIFY(!l.userPhoto);
        // Both arguments may be null; each label then falls back to a fixed word.
        l = MainLayout::computeLabels(nullptr, nullptr);
        QCOMPARE(l.instanceName + " | " + l.anneeScolaire, QStringLiteral("Instance | Année scolaire"));
        QCOMPARE(l.userName, QStringLiteral("Utilisateur"));

        QCOMPARE(NavbarUserMenu::userInitials("   "), QStringLiteral("?"));
        QCOMPARE(NavbarUserMenu::userInitials("awa"), QStringLiteral("A"));
        // The first letters of the first and last words are used: "awa binta diallo" gives A and
        // D, and repeated spaces do not count as words.
        QCOMPARE(NavbarUserMenu::userInitials("  awa   binta   diallo "), QStringLiteral("AD"));
        // Zero gives an empty text; above 99 the badge stops counting and shows "99+".
        QCOMPARE(NavbarAlertsButton::badgeText(0), QString());
        QCOMPARE(NavbarAlertsButton::badgeText(99), QStringLiteral("99"));
        QCOMPARE(NavbarAlertsButton::badgeText(100), QStringLiteral("99+"));
        const QString base = QStringLiteral("https://api.ecole.gn/api");
        // Four spellings of one stored file must give the same address: the "/api" ending of the
        // base is dropped, "public/" is replaced and a missing "storage/" is added.
        for (const char *raw : {"/storage/p/a.jpg", "storage/p/a.jpg", "public/p/a.jpg", "p/a.jpg"})
            QCOMPARE(*NavbarUserMenu::resolveUserPhotoUrl(QString::fromUtf8(raw), base),
                     QStringLiteral("https://api.ecole.gn/storage/p/a.jpg"));
        // A path with a leading slash outside storage is joined to the host unchanged.
        QCOMPARE(*NavbarUserMenu::resolveUserPhotoUrl(QStringLiteral("/x.png"), base), QStringLiteral("https://api.ecole.gn/x.png"));
        QVERIFY(!NavbarUserMenu::resolveUserPhotoUrl(QStringLiteral("  "), base));
    }

    // 999 and 1000 sit on either side of the desktop limit; 390 and 800 lie on either side of the
    // 600 limit for logo and name.
    void frameAtWidths_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("390") << 390;
        QTest::newRow("800") << 800;
        QTest::newRow("999") << 999;
        QTest::newRow("1000") << 1000;
        QTest::newRow("1280") << 1280;
    }
    void frameAtWidths()
    {
        QFETCH(int, width);
        sessiontest::SessionFixture f;
        f.routes->state().fullAccess = true;
        f.connect();
        f.start();
        QCOMPARE(f.signIn().value("success").toBool(), true);
        ServiceRegistry::instance().clear();
        // The registry takes over the session, leaving the fixture's pointer empty, so later
        // checks use the returned pointer.
        JwtApiService *session = ServiceRegistry::instance().put<JwtApiService>(std::move(f.session));
        // Shared by all layouts, so it is set before the frame is built and emptied at the end.
        MainLayout::hooks().routeExists = [](const QString &) { return true; };

        auto *content = new QLabel(QStringLiteral("Contenu"));
        MainLayout frame(content);
        frame.resize(width, 720);
        frame.show();
        // isVisible() is true only when all parents are shown too, so the frame has to be on
        // screen before the checks.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // Two limits are at work: at 800 the frame has the drawer button and bottom bar but also
        // the logo and name, while at 390 those two go.
        const bool desktop = width >= 1000;
        QCOMPARE(frame.findChild<QWidget *>("desktop_sidebar")->isVisible(), desktop);
        QCOMPARE(frame.findChild<QWidget *>("drawer_button")->isVisible(), !desktop);
        QCOMPARE(frame.bottomBar()->isVisible(), !desktop);
        QCOMPARE(frame.findChild<QWidget *>("navbar_logo")->isVisible(), width >= 600);
        QCOMPARE(frame.userMenu()->showsName(), width >= 600);
        QCOMPARE(frame.labels().userName, session->user()->fullName().trimmed());
        if (!desktop) {
            frame.openDrawer();
            QVERIFY(frame.findChild<QWidget *>("mobile_drawer")->isVisible());
        } else {
            // Toggled twice: the first hides the sidebar, the second brings it back so that the
            // picture saved below includes it.
            frame.toggleSidebar();
            QVERIFY(!frame.findChild<QWidget *>("desktop_sidebar")->isVisible());
            frame.toggleSidebar();
        }
        testsupport::saveShot(&frame, QStringLiteral("main_layout_%1").arg(width));
        // A permission refresh reaches the menu of a live frame only.
        QVERIFY(!frame.desktopMenu()->visibleRoutes().isEmpty());
        MainLayout::hooks().routeExists = {};
        ServiceRegistry::instance().clear();
    }
};

TAVELO_TEST(MainLayoutTest)
#include "main_layout_test.moc"
