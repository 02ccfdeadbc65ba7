/*
 * Declares the configuration feature to the application shell: start-up rows, a route and the
 * synchronisation entries. Each row pairs a test for "already registered" with a coroutine that
 * creates the service, so building the declaration starts nothing by itself. The theme row also
 * connects its service to appColors(), which from then on asks the service for its colours.
 */
#include "app/modules/config_app/config_app_feature.h"

#include "app/core/constants/dynamic_app_colors.h"
#include "app/core/service_registry.h"
#include "app/services/config_app/parametre_app_api_service.h"
#include "app/services/config_app/theme_mode_service.h"
#include "app/services/config_app/theme_service.h"
#include "app/modules/config_app/bindings/config_app_binding.h"
#include "app/modules/config_app/views/config_app_route_scope.h"
#include "app/shell/layouts/main_layout.h"
#include "app/shell/service_row.h"

#include <QPointer>

namespace app {

namespace {

// appColors() reads the establishment's colours from the theme service for
// as long as that service lives.
void installThemeSource(ThemeService *theme)
{
    // The source is a callback, not a copy of the colours, so each read takes the service's
    // current values. The guarded pointer makes it answer "no colours" once the service is gone.
    QPointer<ThemeService> held(theme);
    appColors().setThemeSource([held]() -> std::optional<ThemeColors> {
        if (!held)
            return std::nullopt;
        return ThemeColors{held->navbarColor(), held->navbarTextColor(), held->sidebarColor()};
    });
    // Removes the callback when the service is destroyed, so appColors() does not keep asking a
    // source that has nothing to give.
    QObject::connect(theme, &QObject::destroyed, []() { appColors().setThemeSource({}); });
}

ServiceRow themeModeRow()
{
    ServiceRow row;
    row.typeName = QStringLiteral("ThemeModeService");
    row.isRegistered = []() { return ServiceRegistry::instance().isRegistered<ThemeModeService>(); };
    // Registered in the mode "system"; the registry starts it, which reads
    // the preference.
    row.run = []() -> QCoro::Task<> {
        co_await ServiceRegistry::instance().putAsync<ThemeModeService>(
            []() -> QCoro::Task<std::unique_ptr<ThemeModeService>> { co_return std::make_unique<ThemeModeService>(); });
    };
    row.place = StartupPlace::ThemeModeService;
    return row;
}

// Unlike the mode row, this one awaits onInit() before registering, so code that finds the service
// in the registry finds it initialised. put() takes over ownership and returns the pointer that
// the colour source needs; the local one is empty after the move.
ServiceRow themeRow()
{
    ServiceRow row;
    row.typeName = QStringLiteral("ThemeService");
    row.isRegistered = []() { return ServiceRegistry::instance().isRegistered<ThemeService>(); };
    row.run = []() -> QCoro::Task<> {
        auto service = std::make_unique<ThemeService>();
        co_await service->onInit();
        installThemeSource(ServiceRegistry::instance().put<ThemeService>(std::move(service)));
    };
    row.place = StartupPlace::ThemeService;
    return row;
}

// The screen inside the signed-in frame, its controller made when the
// binding has not.
QWidget *buildConfigAppPage()
{
    auto *layout = new MainLayout(new ConfigAppRouteScope());
    layout->setObjectName(QStringLiteral("config_app_layout"));
    return layout;
}

} // namespace

FeatureModule configAppFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("config_app");
    feature.startupRows.push_back(themeModeRow());
    feature.startupRows.push_back(
        onInitServiceRow<ParametreAppApiService>("ParametreAppApiService", StartupPlace::ParametreAppApiService));
    feature.startupRows.push_back(themeRow());
    // The page and the binding are given as factories, so neither exists until the route asks for
    // them. Access depends on the named permission.
    feature.routes.push_back({QStringLiteral("/config-app"), &buildConfigAppPage,
                              []() { return std::make_unique<ConfigAppBinding>(); }, {},
                              RouteAccess::permission(QStringLiteral("afficher_configuration"))});
    // A literal name: the declarations may be read while statics are still
    // being made.
    const QString table = QStringLiteral("parametre_app");
    feature.syncedTables = {table};
    feature.syncSteps = {QStringLiteral("syncParametreApp")};
    feature.pendingGroups = {{table, 270}};
    feature.discardTables = {table};
    return feature;
}

} // namespace app
