/*
 * Registers a factory, not an instance, so no OtpController or ticker exists until something looks
 * it up.
 */
#include "app/modules/otp/bindings/otp_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/otp/controllers/otp_controller.h"

namespace app {

void OtpBinding::dependencies()
{
    ServiceRegistry::instance().lazyPut<OtpController>([]() { return std::make_unique<OtpController>(); },
                                                      RegistryOptions{false, {}});
}

} // namespace app
