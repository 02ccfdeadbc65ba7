/*
 * Gathers the declarations of the feature modules into the tables the application runs on. One
 * fixed list, built on the first call of features(), feeds the routes, the menu, the start-up rows
 * and the pending-changes catalogue, so its order shows through in all of them. The route table is
 * built once and handed out as a copy, while the menu, the rows and the catalogue are gathered
 * afresh on each call. installDeclarations() then publishes the menu and the catalogue.
 */
#include "app/startup/app_pages.h"

#include "app/modules/annees/annees_feature.h"
#include "app/modules/api_externes/api_externes_feature.h"
#include "app/modules/auth/auth_feature.h"
#include "app/modules/classes/classes_feature.h"
#include "app/modules/comptes_journaliers/comptes_journaliers_feature.h"
#include "app/modules/signature_cachet/signature_cachet_feature.h"
#include "app/modules/config_app/config_app_feature.h"
#include "app/modules/djomy/djomy_feature.h"
#include "app/modules/entete_recu/entete_recu_feature.h"
#include "app/modules/groupes/groupes_feature.h"
#include "app/modules/emploi_du_temps/emploi_du_temps_feature.h"
#include "app/modules/eleves/eleves_feature.h"
#include "app/modules/frais/frais_feature.h"
#include "app/modules/auth/services/forced_password_change_guard.h"
#include "app/modules/home/home_feature.h"
#include "app/modules/inscriptions/inscriptions_feature.h"
#include "app/modules/matieres/matieres_feature.h"
#include "app/modules/onboarding/onboarding_feature.h"
#include "app/modules/otp/otp_feature.h"
#include "app/modules/profile/profile_feature.h"
#include "app/modules/roles/roles_feature.h"
#include "app/modules/sections/sections_feature.h"
#include "app/modules/schools/schools_feature.h"
#include "app/modules/settings/settings_feature.h"
#include "app/modules/splash/splash_feature.h"
#include "app/modules/two_fa/two_fa_feature.h"
#include "app/modules/users/users_feature.h"
#include "app/shell/layouts/menu_model.h"
#include "app/shell/route_guards.h"
#include "app/startup/core_feature.h"
#include "app/startup/sync_engine_feature.h"

#include <algorithm>

namespace app {

const std::vector<FeatureModule> &AppPages::features()
{
    // Position matters here: startupRows() keeps it for rows that share a place, and menuEntries()
    // keeps it for entries without an anchor. A feature left out of this list contributes no
    // route, menu entry or start-up row.
    static const std::vector<FeatureModule> list{coreFeature(),     inscriptionsFeature(), classesFeature(), matieresFeature(), emploiDuTempsFeature(), elevesFeature(),
                                                 sectionsFeature(), rolesFeature(), groupesFeature(), splashFeature(),
                                                 onboardingFeature(), authFeature(), twoFaFeature(),
                                                 otpFeature(),      homeFeature(),    profileFeature(),
                                                 settingsFeature(), usersFeature(),   anneesFeature(),
                                                 schoolsFeature(),  configAppFeature(), comptesJournaliersFeature(),
                                                 fraisFeature(),    signatureCachetFeature(), enteteRecuFeature(),
                                                 apiExternesFeature(), djomyFeature(),
                                                 syncEngineFeature()};
    return list;
}

std::vector<RouteDefinition> AppPages::routes()
{
    // Assembled on the first call only, so the guards below are inserted once per route; running
    // that loop again over the same routes would stack them twice.
    static const std::vector<RouteDefinition> table = []() {
        std::vector<RouteDefinition> r;
        for (const FeatureModule &feature : features())
            r.insert(r.end(), feature.routes.begin(), feature.routes.end());
        // A route that is not public needs a signed-in session; that test
        // runs before the route's own guards.
        for (RouteDefinition &route : r) {
            if (route.access.kind != RouteAccess::Kind::Public) {
                // Inserting at the front pushes the route's own guards back: [A] becomes [session
                // test, A], and the next insertion, at index 1, gives [session test, password
                // change, A]. The guards are stored as factories, so each call of one makes a new
                // object.
                route.guards.insert(route.guards.begin(),
                                    []() { return std::make_unique<AuthRequiredMiddleware>(); });
                // A password change the server asked for comes before anything else.
                route.guards.insert(route.guards.begin() + 1,
                                    []() { return std::make_unique<ForcedPasswordChangeGuard>(); });
            }
        }
        return r;
    }();
    return table;
}

QList<MenuEntryDecl> AppPages::menuEntries()
{
    QList<MenuEntryDecl> entries;
    QList<MenuEntryDecl> anchored;
    // Entries without an anchor are set down first, so an anchored entry finds its target even
    // when the target's feature comes later in the list. A target that is itself anchored is found
    // only if it was placed earlier in the second pass.
    for (const FeatureModule &feature : features())
        for (const MenuEntryDecl &entry : feature.menuEntries)
            (entry.after.isEmpty() ? entries : anchored).append(entry);
    // An entry declared after another stands right after it (after the
    // entries placed there before it); without it, at the end.
    for (const MenuEntryDecl &entry : std::as_const(anchored)) {
        qsizetype at = 0;
        while (at < entries.size() && entries.at(at).route != entry.after)
            ++at;
        // No entry has that route. This exit has to come before the step past the anchor, which
        // would otherwise put the insert position beyond the end of the list.
        if (at == entries.size()) {
            entries.append(entry);
            continue;
        }
        ++at;
        // With [X, Y] and two entries A and B both anchored to X, A goes in at 1, then B skips A
        // and goes in at 2, giving [X, A, B, Y].
        while (at < entries.size() && entries.at(at).after == entry.after)
            ++at;
        entries.insert(at, entry);
    }
    return entries;
}

// The sort is stable, so rows with an equal place stay in feature order and, inside one feature,
// in the order it declared them.
std::vector<ServiceRow> AppPages::startupRows()
{
    std::vector<ServiceRow> rows;
    for (const FeatureModule &feature : features())
        rows.insert(rows.end(), feature.startupRows.begin(), feature.startupRows.end());
    // One order for every feature's rows: their places.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ServiceRow &a, const ServiceRow &b) { return int(a.place) < int(b.place); });
    return rows;
}

PendingSyncCatalog AppPages::pendingSyncCatalog()
{
    PendingSyncCatalog catalog;
    for (const FeatureModule &feature : features()) {
        catalog.groups.append(feature.pendingGroups);
        catalog.discardTables.append(feature.discardTables);
    }
    return catalog;
}

void AppPages::installDeclarations()
{
    MenuModel::installEntries(menuEntries());
    PendingSyncCatalog::install(pendingSyncCatalog());
}

} // namespace app
