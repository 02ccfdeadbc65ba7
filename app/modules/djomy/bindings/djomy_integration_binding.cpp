/*
 * Registers the provider client, then a lazy factory that builds the screen's controller with
 * account calls taken from the external accounts service.
 */
#include "app/modules/djomy/bindings/djomy_integration_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/djomy/controllers/djomy_account_calls.h"
#include "app/modules/djomy/controllers/djomy_integration_controller.h"
#include "app/services/djomy/djomy_payment_api_service.h"

namespace app {

void DjomyIntegrationBinding::dependencies()
{
    DjomyPaymentApiService::ensureRegistered();
    DjomyAccounts accounts = DjomyAccountCalls::fromService();
    // The factory runs after dependencies() has returned, so it holds its own copy of the calls.
    ServiceRegistry::instance().lazyPut<DjomyIntegrationController>(
        [accounts]() {
            DjomyIntegrationController::Options options;
            options.accounts = accounts;
            return std::make_unique<DjomyIntegrationController>(options);
        },
        RegistryOptions{false, {}});
}

} // namespace app
