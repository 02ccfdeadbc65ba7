/*
 * Describes the feature to the shell: one public route, with one factory that builds a fresh
 * screen and another that builds its binding.
 */
#include "app/modules/two_fa/two_fa_feature.h"

#include "app/modules/two_fa/bindings/two_fa_binding.h"
#include "app/modules/two_fa/views/two_fa_verify_view.h"

namespace app {

FeatureModule twoFaFeature()
{
    FeatureModule f;
    f.name = QStringLiteral("two_fa");
    f.routes.push_back({QStringLiteral("/two-fa-verify"), []() -> QWidget * { return new TwoFaVerifyView(); },
                        []() { return std::make_unique<TwoFaBinding>(); }, {}, RouteAccess::publicRoute()});
    return f;
}

} // namespace app
