/*
 * Describes the settings module to the application: a name and one "/settings" route for signed-in
 * users, whose page and binding are created by callbacks, not here.
 */
#include "app/modules/settings/settings_feature.h"

#include "app/modules/settings/bindings/settings_binding.h"
#include "app/modules/settings/views/settings_view.h"
#include "app/shell/layouts/main_layout.h"

namespace app {

FeatureModule settingsFeature()
{
    FeatureModule f;
    f.name = QStringLiteral("settings");
    f.routes.push_back({QStringLiteral("/settings"), []() -> QWidget * { return new MainLayout(new SettingsView()); },
                        []() { return std::make_unique<SettingsBinding>(); }, {}, RouteAccess::signedIn()});
    return f;
}

} // namespace app
