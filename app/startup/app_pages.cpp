#include "app/startup/app_pages.h"

#include "app/shell/route_guards.h"

#include "app/modules/auth/bindings/auth_binding.h"
#include "app/modules/auth/services/forced_password_change_guard.h"
#include "app/modules/auth/views/change_password_view.h"
#include "app/modules/auth/views/forgot_password_view.h"
#include "app/modules/auth/views/login_view.h"
#include "app/modules/auth/views/register_view.h"
#include "app/modules/auth/views/reset_password_view.h"
#include "app/shell/layouts/main_layout.h"
#include "app/modules/onboarding/bindings/onboarding_binding.h"
#include "app/modules/profile/bindings/profile_binding.h"
#include "app/modules/profile/views/profile_view.h"
#include "app/modules/settings/bindings/settings_binding.h"
#include "app/modules/settings/views/settings_view.h"
#include "app/modules/onboarding/views/onboarding_view.h"
#include "app/modules/otp/bindings/otp_binding.h"
#include "app/modules/otp/views/otp_view.h"
#include "app/modules/splash/bindings/splash_binding.h"
#include "app/modules/two_fa/bindings/two_fa_binding.h"
#include "app/modules/two_fa/views/two_fa_verify_view.h"
#include "app/modules/splash/views/splash_view.h"

namespace app {

std::vector<RouteDefinition> AppPages::routes()
{
    static const std::vector<RouteDefinition> table = []() {
        std::vector<RouteDefinition> r;
        r.push_back(RouteDefinition{QStringLiteral("/splash"), []() -> QWidget * { return new SplashView(); },
                                    []() { return std::make_unique<SplashBinding>(); }, {}});
        r.push_back(RouteDefinition{QStringLiteral("/onboarding"), []() -> QWidget * { return new OnboardingView(); },
                                    []() { return std::make_unique<OnboardingBinding>(); }, {}});
        const auto authBinding = []() -> std::unique_ptr<Binding> { return std::make_unique<AuthBinding>(); };
        r.push_back(RouteDefinition{QStringLiteral("/login"), []() -> QWidget * { return new LoginView(); },
                                    authBinding, {}});
        r.push_back(RouteDefinition{QStringLiteral("/register"), []() -> QWidget * { return new RegisterView(); },
                                    authBinding, {}});
        r.push_back(RouteDefinition{QStringLiteral("/forgot-password"),
                                    []() -> QWidget * { return new ForgotPasswordView(); }, authBinding, {}});
        r.push_back(RouteDefinition{QStringLiteral("/reset-password"),
                                    []() -> QWidget * {
                                        std::optional<QString> email;
                                        const Router *router = Router::current();
                                        const QVariant args = router ? router->arguments() : QVariant();
                                        if (args.typeId() == QMetaType::QVariantMap)
                                            email = args.toMap().value(QStringLiteral("email")).toString();
                                        return new ResetPasswordView(email);
                                    },
                                    authBinding, {}});
        r.push_back(RouteDefinition{QStringLiteral("/change-password"),
                                    []() -> QWidget * { return new ChangePasswordView(); }, authBinding, {}});
        r.push_back(RouteDefinition{QStringLiteral("/two-fa-verify"),
                                    []() -> QWidget * { return new TwoFaVerifyView(); },
                                    []() { return std::make_unique<TwoFaBinding>(); }, {}});
        r.push_back(RouteDefinition{QStringLiteral("/otp"), []() -> QWidget * { return new OtpView(); },
                                    []() { return std::make_unique<OtpBinding>(); }, {}});
        r.push_back(RouteDefinition{QStringLiteral("/profile"),
                                    []() -> QWidget * { return new MainLayout(new ProfileView()); },
                                    []() { return std::make_unique<ProfileBinding>(); }, {}});
        r.push_back(RouteDefinition{QStringLiteral("/settings"),
                                    []() -> QWidget * { return new MainLayout(new SettingsView()); },
                                    []() { return std::make_unique<SettingsBinding>(); }, {}});

        // A route that is not public needs a signed-in session; that test
        // runs before the route's own guards.
        for (RouteDefinition &route : r) {
            if (!AuthRequiredMiddleware::publicRoutes().contains(route.name)) {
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

} // namespace app
