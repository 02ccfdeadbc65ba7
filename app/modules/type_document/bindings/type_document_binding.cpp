/*
 * Prepares the document types screen: the service is registered at once, the controller only as a
 * recipe, and a hook tells the controller when the screen is entered.
 */
#include "app/modules/type_document/bindings/type_document_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/type_document/controllers/type_document_controller.h"
#include "app/services/type_document/type_document_api_service.h"
#include "app/shell/layouts/screen_refresh_hooks.h"

namespace app {

void TypeDocumentBinding::dependencies()
{
    TypeDocumentApiService::ensureRegistered();
    ServiceRegistry::instance().lazyPut<TypeDocumentController>(
        []() { return std::make_unique<TypeDocumentController>(TypeDocumentApiService::ensureRegistered()); },
        RegistryOptions{false, {}});
    ScreenRefreshHooks::set(QStringLiteral("/types-document"), []() {
        auto *controller = ServiceRegistry::instance().findOrNull<TypeDocumentController>();
        if (!controller)
            return false;
        // Starts the reload without waiting for it: true means a controller was found, not that
        // its list is loaded.
        controller->refreshOnScreenEnter();
        return true;
    });
}

} // namespace app
