/*
 * Describes the account access screens as route entries, each joining a path, a function that
 * builds the view, the shared binding and an access rule. No view is built here, only when its
 * function is called. Four routes are public; changing the password requires a signed-in user.
 */
#include "app/modules/auth/auth_feature.h"

#include "app/core/navigation/route_args.h"
#include "app/modules/auth/bindings/auth_binding.h"
#include "app/modules/auth/views/change_password_view.h"
#include "app/modules/auth/views/forgot_password_view.h"
#include "app/modules/auth/views/login_view.h"
#include "app/modules/auth/views/register_view.h"
#include "app/modules/auth/views/reset_password_view.h"

namespace app {

FeatureModule authFeature()
{
    // All five routes use this function, and each call makes a new binding, so no route depends on
    // another having been opened.
    const auto binding = []() -> std::unique_ptr<Binding> { return std::make_unique<AuthBinding>(); };
    FeatureModule f;
    f.name = QStringLiteral("auth");
    f.routes.push_back({QStringLiteral("/login"), []() -> QWidget * { return new LoginView(); }, binding, {},
                        RouteAccess::publicRoute()});
    f.routes.push_back({QStringLiteral("/register"), []() -> QWidget * { return new RegisterView(); }, binding, {},
                        RouteAccess::publicRoute()});
    f.routes.push_back({QStringLiteral("/forgot-password"), []() -> QWidget * { return new ForgotPasswordView(); },
                        binding, {}, RouteAccess::publicRoute()});
    f.routes.push_back({QStringLiteral("/reset-password"),
                        []() -> QWidget * {
                            // Read when the view is built, so the route's arguments must be
                            // current at that moment.
                            return new ResetPasswordView(RouteArgs::current().text(QStringLiteral("email")));
                        },
                        binding, {}, RouteAccess::publicRoute()});
    f.routes.push_back({QStringLiteral("/change-password"), []() -> QWidget * { return new ChangePasswordView(); },
                        binding, {}, RouteAccess::signedIn()});
    return f;
}

} // namespace app
