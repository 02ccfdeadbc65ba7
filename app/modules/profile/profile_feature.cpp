#include "app/modules/profile/profile_feature.h"

#include "app/modules/profile/bindings/profile_binding.h"
#include "app/modules/profile/views/profile_view.h"
#include "app/shell/layouts/main_layout.h"

namespace app {

FeatureModule profileFeature()
{
    FeatureModule f;
    f.name = QStringLiteral("profile");
    f.routes.push_back({QStringLiteral("/profile"), []() -> QWidget * { return new MainLayout(new ProfileView()); },
                        []() { return std::make_unique<ProfileBinding>(); }, {}, RouteAccess::signedIn()});
    // A profile change kept for the back end shows after the payments queue.
    f.pendingGroups.append({QStringLiteral("profile"), 30});
    return f;
}

} // namespace app
