/*
 * Declares the roles feature as data: one FeatureModule is filled with start-up rows, routes, a
 * menu entry and the names used for synchronisation, and no page is built while that happens. The
 * routes carry pointers to the two page builders and lambdas that make the bindings, so both run
 * when the route's user calls them. Each builder then looks its controller up in the service
 * registry and wraps its view in the main layout.
 */
#include "app/modules/roles/roles_feature.h"

#include "app/core/service_registry.h"
#include "app/modules/roles/bindings/assign_role_permission_binding.h"
#include "app/modules/roles/bindings/role_api_binding.h"
#include "app/modules/roles/controllers/assign_role_permission_controller.h"
#include "app/modules/roles/controllers/role_api_controller.h"
#include "app/modules/roles/views/assign_role_permission_view.h"
#include "app/modules/roles/views/role_api_view.h"
#include "app/services/roles/permission_api_service.h"
#include "app/services/roles/role_api_service.h"
#include "app/shell/layouts/main_layout.h"
#include "app/widgets/state_view.h"

#include <memory>

namespace app {

namespace {

QWidget *buildRolesPage()
{
    auto *controller = ServiceRegistry::instance().findOrNull<RoleApiController>();
    // The view takes its controller by reference, so a null result cannot be passed on; the page
    // becomes an error state inside the same layout instead.
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    return new MainLayout(new RoleApiView(*controller));
}

QWidget *buildAssignRolePermissionPage()
{
    auto *controller = ServiceRegistry::instance().findOrNull<AssignRolePermissionController>();
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    return new MainLayout(new AssignRolePermissionView(*controller));
}

} // namespace

FeatureModule rolesFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("roles");
    feature.startupRows.push_back(onInitServiceRow<RoleApiService>("RoleApiService", StartupPlace::RoleApiService));
    feature.startupRows.push_back(onInitServiceRow<PermissionApiService>("PermissionApiService", StartupPlace::PermissionApiService));

    // One key serves both the route and the menu entry below, so the entry asks for the same right
    // as the page it opens.
    const QString viewKey = QStringLiteral("afficher_role");
    feature.routes.push_back({QStringLiteral("/roles"), &buildRolesPage,
                              []() { return std::make_unique<RoleApiBinding>(); }, {},
                              RouteAccess::permission(viewKey)});
    // This path is also written as kAssignRoute in RoleApiController; a change here has to be made
    // there too.
    feature.routes.push_back({QStringLiteral("/assign-role-permission"), &buildAssignRolePermissionPage,
                              []() { return std::make_unique<AssignRolePermissionBinding>(); }, {},
                              RouteAccess::permission(QStringLiteral("assigner"))});
    MenuEntryDecl entry;
    entry.section = QStringLiteral("users");
    entry.titleKey = QStringLiteral("nav_roles");
    entry.route = QStringLiteral("/roles");
    entry.action = MenuAction::Push;
    entry.keys = {{viewKey}};
    entry.after = QStringLiteral("/utilisateurs/connectes");
    feature.menuEntries << entry;

    // Literal names: the declarations may be read while statics are still
    // being made. The grants refer to their role (a cascading key): the
    // discard visits the roles first.
    const QString roles = QStringLiteral("roles");
    feature.syncedTables = {roles, QStringLiteral("permissions"), QStringLiteral("role_permission")};
    feature.syncSteps = {QStringLiteral("syncRoles")};
    feature.pendingGroups = {{roles, 50}, {QStringLiteral("role_permissions"), 60}};
    feature.discardTables = {roles, QStringLiteral("permissions"), QStringLiteral("role_permission")};
    return feature;
}

} // namespace app
