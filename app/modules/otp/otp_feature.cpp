/*
 * Describes the one-time-code sign-in as a module: one public route, /otp, whose two lambdas
 * create the view and its binding when called.
 */
#include "app/modules/otp/otp_feature.h"

#include "app/modules/otp/bindings/otp_binding.h"
#include "app/modules/otp/views/otp_view.h"

namespace app {

FeatureModule otpFeature()
{
    FeatureModule f;
    f.name = QStringLiteral("otp");
    f.routes.push_back({QStringLiteral("/otp"), []() -> QWidget * { return new OtpView(); },
                        []() { return std::make_unique<OtpBinding>(); }, {}, RouteAccess::publicRoute()});
    return f;
}

} // namespace app
