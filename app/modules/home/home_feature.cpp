/*
 * Registers three home routes that share one page builder and differ in path and in the middleware
 * that guards them.
 */
#include "app/modules/home/home_feature.h"

#include "app/shell/layouts/main_layout.h"
#include "app/shell/route_guards.h"

namespace app {

namespace {

QWidget *emptyHome()
{
    // Each call builds a new content widget and frame, so the routes share no widget.
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("home_content"));
    return new MainLayout(content);
}

} // namespace

FeatureModule homeFeature()
{
    FeatureModule f;
    f.name = QStringLiteral("home");
    // The guard is given as a factory, which makes a new middleware object at each call.
    f.routes.push_back({QStringLiteral("/home"), &emptyHome, {},
                        {[]() { return std::make_unique<ParentBlockHomeMiddleware>(); }}, RouteAccess::signedIn()});
    f.routes.push_back({QStringLiteral("/parent-dashboard"), &emptyHome, {},
                        {[]() { return std::make_unique<StaffOnlyParentDashboardMiddleware>(); }},
                        RouteAccess::signedIn()});
    f.routes.push_back({QStringLiteral("/enseignant-dashboard"), &emptyHome, {},
                        {[]() { return std::make_unique<TeacherOnlyDashboardMiddleware>(); }},
                        RouteAccess::signedIn()});
    return f;
}

} // namespace app
