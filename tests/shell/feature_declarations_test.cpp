// What start-up builds from the features' declarations: the menu, the
// start-up rows, the pending-changes groups and the discard's tables.
#include "tests/support/test_registry.h"

#include "app/database/schema/schema_catalog.h"
#include "app/services/sync/pending_sync_service.h"
#include "app/shell/layouts/menu_model.h"
#include "app/startup/app_pages.h"
#include "app/startup/service_initializer.h"

#include <QSet>
#include <QTest>

using namespace app;

namespace {

// The key list is copied into the function, so the result stays usable after the caller's list is
// gone.
MenuAccess accessHolding(const QStringList &keys, const QString &role = {})
{
    MenuAccess a;
    a.hasPermission = [keys](const QString &k) { return keys.contains(k); };
    a.roleLabel = role;
    return a;
}

// Flattens the menu one level deep, in display order. A group adds its children's titles but not
// its own, so an expected list names entries only.
QStringList titlesOf(const QList<MenuItem> &items)
{
    QStringList out;
    for (const MenuItem &i : items) {
        if (i.kind == MenuItem::Kind::Entry)
            out << i.titleKey;
        for (const MenuItem &c : i.children)
            out << c.titleKey;
    }
    return out;
}

// The outer list of keys means "all of", each inner list "any of": {{"k1", "k2"}} opens with
// either key, {{"k1"}, {"k3"}} needs both, and an empty list needs none. The route is the title
// with a slash in front, which the route tests below rely on.
MenuEntryDecl entryOf(const char *section, const char *title, QList<QStringList> keys, bool brindelOnly = false)
{
    MenuEntryDecl e;
    e.section = QString::fromLatin1(section);
    e.titleKey = QString::fromLatin1(title);
    e.route = QStringLiteral("/") + e.titleKey;
    e.keys = std::move(keys);
    e.brindelOnly = brindelOnly;
    return e;
}

// A small declaration: single keys, either key, both of two lists, no key,
// the vendor role, a section of its own; declared out of menu order.
QList<MenuEntryDecl> sampleMenu()
{
    // A settings entry comes first here while the expected menus put users first, so the rows also
    // prove that the sections set the order.
    return {entryOf("settings", "settings_k1", {{"k1"}}),
            entryOf("users", "users_k1", {{"k1"}}),
            entryOf("users", "users_k1_or_k2", {{"k1", "k2"}}),
            entryOf("users", "users_k1_and_k3", {{"k1"}, {"k3"}}),
            entryOf("users", "users_open", {}),
            entryOf("settings", "settings_brindel_k4", {{"k4"}}, true),
            entryOf("document_types", "documents_k5", {{"k5"}})};
}

// The declared entries whose route is behind a key they are not gated by.
QStringList entriesNotGatedByTheirRouteKey(const QList<MenuEntryDecl> &entries,
                                           const std::vector<RouteDefinition> &routes)
{
    // Only the first key group is compared with the route's keys; further groups may narrow the
    // entry more. Entries without a matching route, and routes open by something other than a
    // permission, are passed over. The lists must match in order as well as content.
    QStringList wrong;
    for (const MenuEntryDecl &entry : entries) {
        for (const RouteDefinition &route : routes) {
            if (route.name != entry.route || route.access.kind != RouteAccess::Kind::Permission)
                continue;
            if (entry.keys.isEmpty() || entry.keys.first() != route.access.keys())
                wrong << entry.route;
        }
    }
    return wrong;
}

QStringList declaredSyncedTables()
{
    QStringList tables;
    for (const FeatureModule &feature : AppPages::features())
        tables << feature.syncedTables;
    return tables;
}

} // namespace

// The rules are tried on a small invented menu, then on the real declarations from AppPages.
// Comparisons with installedEntries() and installed() check that start-up handed those
// declarations over unchanged; nothing in this class installs them, so that must have happened
// before it runs.
class FeatureDeclarationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The dashboard heads every row although sampleMenu() does not declare it: the menu model adds
    // it. users_open needs no key, so it too is in every row.
    void menuShowsTheDeclaredEntriesTheKeysAllow_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("no key") << QStringList{} << QString() << QStringList{"nav_dashboard", "users_open"};
        // k1 opens users_k1, the either-key entry and settings_k1. users_k1_and_k3 stays out
        // because its second group, {k3}, is not met.
        QTest::newRow("k1") << QStringList{"k1"} << QString()
                            << QStringList{"nav_dashboard", "users_k1", "users_k1_or_k2", "users_open", "settings_k1"};
        QTest::newRow("k2 opens the either-key entry only") << QStringList{"k2"} << QString()
                                                            << QStringList{"nav_dashboard", "users_k1_or_k2", "users_open"};
        QTest::newRow("k3 alone opens nothing") << QStringList{"k3"} << QString()
                                                << QStringList{"nav_dashboard", "users_open"};
        // With k3 added, both groups of users_k1_and_k3 are met, and it takes its declared place
        // before users_open.
        QTest::newRow("k1 and k3") << QStringList{"k1", "k3"} << QString()
                                   << QStringList{"nav_dashboard", "users_k1", "users_k1_or_k2", "users_k1_and_k3",
                                                  "users_open", "settings_k1"};
        // The key is held, but the entry is reserved for one role, so "admin" does not see it.
        QTest::newRow("k4 without the role") << QStringList{"k4"} << QStringLiteral("admin")
                                             << QStringList{"nav_dashboard", "users_open"};
        QTest::newRow("k4 with the role") << QStringList{"k4"} << QStringLiteral("Brindel")
                                          << QStringList{"nav_dashboard", "users_open", "settings_brindel_k4"};
        // The titles are flattened, so this row checks that the entry is there and comes last, not
        // whether a group surrounds it.
        QTest::newRow("entry standing alone") << QStringList{"k5"} << QString()
                                              << QStringList{"nav_dashboard", "users_open", "documents_k5"};
    }
    void menuShowsTheDeclaredEntriesTheKeysAllow()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, role);
        QFETCH(QStringList, titles);
        QCOMPARE(titlesOf(MenuModel::build(sampleMenu(), accessHolding(keys, role), {})), titles);
    }

    void menuIsBuiltFromTheDeclarations()
    {
        // A cheap first check that the installed menu has as many entries as the features declare.
        QCOMPARE(MenuModel::installedEntries().size(), AppPages::menuEntries().size());
        QSet<QString> sections;
        for (const MenuSection &section : MenuModel::sections())
            sections << section.id;
        // Starting with the home route makes a feature that declares "/home" again fail the
        // duplicate check below.
        QStringList routes{QStringLiteral("/home")};
        for (const MenuEntryDecl &entry : AppPages::menuEntries()) {
            // An entry that names an unknown section fails here, with its route in the message.
            QVERIFY2(sections.contains(entry.section), qPrintable(entry.route));
            QVERIFY2(!routes.contains(entry.route), qPrintable(entry.route));
            // Role-only entries are left out of the expected routes because the access below has
            // the role "admin".
            if (!entry.brindelOnly)
                routes << entry.route;
        }
        // With every key, the menu holds the home entry and every declared
        // entry but the brindel role's.
        MenuAccess all = accessHolding({}, QStringLiteral("admin"));
        // Replaces the empty key list, so that only the role can still hide an entry.
        all.hasPermission = [](const QString &) { return true; };
        const QStringList shown = MenuModel::allRoutes(all);
        QCOMPARE(QSet<QString>(shown.begin(), shown.end()), QSet<QString>(routes.begin(), routes.end()));
        // The set comparison above ignores order and repeats; comparing the sizes catches a route
        // shown twice.
        QCOMPARE(shown.size(), routes.size());
    }

    // The menu hides an entry by the key its route declares.
    void menuEntryIsGatedByItsRouteKey()
    {
        QCOMPARE(entriesNotGatedByTheirRouteKey(AppPages::menuEntries(), AppPages::routes()), QStringList());

        // Two handmade routes show that the helper does report a mismatch. "/users_k1" agrees with
        // its entry; "/users_k1_or_k2" asks for k2 alone while its entry lists k1 and k2, so only
        // the second is reported.
        std::vector<RouteDefinition> routes(2);
        routes[0].name = QStringLiteral("/users_k1");
        routes[0].access = RouteAccess::permission(QStringLiteral("k1"));
        routes[1].name = QStringLiteral("/users_k1_or_k2");
        routes[1].access = RouteAccess::permission(QStringLiteral("k2"));
        QCOMPARE(entriesNotGatedByTheirRouteKey(sampleMenu(), routes), QStringList{"/users_k1_or_k2"});
        // A route opened by any of several keys: its entry lists the same
        // keys in the same order; a lone `orWhen` widens nothing.
        routes[1].access.orWhen = [](const QVariant &) { return false; };
        QCOMPARE(entriesNotGatedByTheirRouteKey(sampleMenu(), routes), QStringList{"/users_k1_or_k2"});
        // The same two keys in the other order still count as a mismatch, because the helper
        // compares lists and not sets.
        routes[1].access = RouteAccess::anyPermission({QStringLiteral("k2"), QStringLiteral("k1")});
        QCOMPARE(entriesNotGatedByTheirRouteKey(sampleMenu(), routes), QStringList{"/users_k1_or_k2"});
        routes[1].access = RouteAccess::anyPermission({QStringLiteral("k1"), QStringLiteral("k2")});
        QCOMPARE(entriesNotGatedByTheirRouteKey(sampleMenu(), routes), QStringList());
    }

    // An entry declared after another feature's stands right after it: the
    // roles after the user list and the connected users, whatever the
    // order of the features.
    void anchoredEntryStandsAfterItsNeighbour()
    {
        MenuAccess all = accessHolding({}, QStringLiteral("admin"));
        // Every permission is granted so that no neighbour is missing when the order is checked.
        all.hasPermission = [](const QString &) { return true; };
        QStringList users;
        // Only the children of the "/utilisateurs" group are collected, so entries elsewhere in
        // the menu cannot disturb the expected list.
        for (const MenuItem &item : MenuModel::build(AppPages::menuEntries(), all, {}))
            if (item.kind == MenuItem::Kind::Group && item.route == QLatin1String("/utilisateurs"))
                for (const MenuItem &child : item.children)
                    users << child.titleKey;
        QCOMPARE(users, (QStringList{"nav_users_list", "nav_users_connected", "nav_roles"}));
        // The rule links these two paths although neither is a prefix of the other, so it cannot
        // come from comparing the start of the path.
        QVERIFY(MenuRules::isMenuActive(QStringLiteral("/roles"), QStringLiteral("/assign-role-permission")));
    }

    // The rows in the start-up order whatever the features' order; each has
    // its own place, so no two rows depend on the features' order.
    void startupRowsKeepTheirOrder()
    {
        const std::vector<ServiceRow> rows = ServiceInitializer::serviceRows();
        QStringList names;
        QSet<int> places;
        for (const ServiceRow &row : rows) {
            names << row.typeName;
            // A row that was never given a place is caught here by name, before the count below.
            QVERIFY2(row.place != StartupPlace::Unplaced, qPrintable(row.typeName));
            places.insert(int(row.place));
        }
        // The set drops repeated places, so two rows sharing one make it smaller than the list.
        QCOMPARE(places.size(), int(rows.size()));
        // The whole order is fixed here: a service added, removed or moved at start-up needs the
        // same change in this list.
        QCOMPARE(names, (QStringList{"CacheManager",     "PerformanceMonitor", "PreloadService",   "OptimizedSyncService",
                                     "ConnectivityService", "JwtApiService",   "UserApiService",   "AnneeApiService",
                                     "SchoolApiService", "ParametrePaiementApiService", "LanguageService",
                                     "ThemeModeService", "ParametreFraisScolariteApiService", "ClasseApiService",
                                     "MatiereApiService", "CourApiService",    "EleveApiService",  "InscriptionApiService", "RoleApiService",
                                     "PermissionApiService", "GroupeApiService", "SyncService",     "ApiService",
                                     "AuthService",      "ParametreAppApiService", "ThemeService"}));
        for (const ServiceRow &row : rows) {
            // Both functions must be set on every row, or start-up would have nothing to call.
            QVERIFY2(row.isRegistered && row.run, qPrintable(row.typeName));
            // Equality checks both directions: LanguageService must be silent and no other row may
            // be. The next line does the same for AuthService, the one row with a step after
            // failure.
            QCOMPARE(row.silent, row.typeName == QLatin1String("LanguageService"));
            QCOMPARE(bool(row.afterFailure), row.typeName == QLatin1String("AuthService"));
        }
    }

    // Every declared group has its reader, and every reader is declared:
    // nothing the view can show is lost.
    void pendingGroupsMatchTheView()
    {
        const PendingSyncCatalog catalog = AppPages::pendingSyncCatalog();
        QStringList keys;
        QSet<int> places;
        for (const PendingGroupDecl &decl : catalog.groups) {
            // Declared to readable is checked here, readable to declared in the loop further down;
            // together they make the two sets equal. The checks between them refuse a repeated key
            // or place.
            QVERIFY2(PendingSyncService::readableGroups().contains(decl.key), qPrintable(decl.key));
            QVERIFY2(!keys.contains(decl.key), qPrintable(decl.key));
            QVERIFY2(!places.contains(decl.place), qPrintable(decl.key));
            keys << decl.key;
            places << decl.place;
        }
        for (const QString &key : PendingSyncService::readableGroups())
            QVERIFY2(keys.contains(key), qPrintable(key));

        QStringList ordered;
        for (const PendingGroupDecl &decl : catalog.orderedGroups())
            ordered << decl.key;
        // Only the first four groups and the last are fixed, so a group can be added in between
        // without touching this test.
        QCOMPARE(ordered.mid(0, 4), (QStringList{"inscriptions", "scolarites", "profile", "users"}));
        QCOMPARE(ordered.last(), QStringLiteral("classement_resultats"));
        QStringList installed;
        for (const PendingGroupDecl &decl : PendingSyncCatalog::installed().orderedGroups())
            installed << decl.key;
        // The installed catalogue must give the same groups in the same order as the one built
        // afresh.
        QCOMPARE(installed, ordered);
    }

    // The discard's tables are declared synchronised tables of the file, and
    // every table of the file that holds rows to send is declared.
    void discardTablesAreDeclaredSyncedTables()
    {
        const QStringList synced = declaredSyncedTables();
        const QStringList discard = AppPages::pendingSyncCatalog().discardTables;
        // Compared as lists, so the order of the tables counts too.
        QCOMPARE(PendingSyncCatalog::installed().discardTables, discard);
        // Turning the list into a set would shrink it if a table were listed twice.
        QCOMPARE(QSet<QString>(discard.begin(), discard.end()).size(), discard.size());
        for (const QString &table : discard)
            QVERIFY2(synced.contains(table), qPrintable(table));
        const QStringList names = SchemaCatalog::tableNames();
        for (const QString &table : synced) {
            // Existence is checked before the table is looked up on the next line, so a misspelt
            // name fails with that name in the message.
            QVERIFY2(names.contains(table), qPrintable(table));
            QVERIFY2(SchemaCatalog::table(table).hasColumn(QStringLiteral("sync_status")), qPrintable(table));
        }
        // The opposite direction: a schema table with a sync_status column that no feature
        // declares. The names are gathered first so that one failure lists them all.
        QStringList undeclared;
        for (const QString &table : names) {
            if (SchemaCatalog::table(table).hasColumn(QStringLiteral("sync_status")) && !synced.contains(table))
                undeclared << table;
        }
        QVERIFY2(undeclared.isEmpty(), qPrintable(undeclared.join(QLatin1Char(' '))));
    }
};

// The test class lives in a .cpp file, so the moc output for its Q_OBJECT has to be included at
// the end of this same file.
TAVELO_TEST(FeatureDeclarationsTest)
#include "feature_declarations_test.moc"
