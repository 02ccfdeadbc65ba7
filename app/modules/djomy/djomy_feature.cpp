/*
 * Declares one screen to the application: its address, the function that builds its page, the
 * binding made for it and the permission key its route asks for. The page function looks the
 * controller up at build time and wraps the view in the main layout.
 */
#include "app/modules/djomy/djomy_feature.h"

#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/modules/djomy/bindings/djomy_integration_binding.h"
#include "app/modules/djomy/controllers/djomy_integration_controller.h"
#include "app/modules/djomy/views/djomy_integration_view.h"
#include "app/shell/layouts/main_layout.h"
#include "app/widgets/state_view.h"

#include <memory>

namespace app {

namespace {

QWidget *buildDjomyIntegrationPage()
{
    // The view takes its controller by reference, so a missing registration must be caught before
    // that point.
    auto *controller = ServiceRegistry::instance().findOrNull<DjomyIntegrationController>();
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    return new MainLayout(new DjomyIntegrationView(*controller));
}

} // namespace

FeatureModule djomyFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("djomy");
    feature.routes.push_back({QStringLiteral("/djomy-integration"), &buildDjomyIntegrationPage,
                              []() { return std::make_unique<DjomyIntegrationBinding>(); }, {},
                              RouteAccess::permission(QStringLiteral("afficher_api_externe"))});
    return feature;
}

} // namespace app
