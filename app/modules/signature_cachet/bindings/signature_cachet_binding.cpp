/*
 * Sets up what the signatures screen needs before it is shown. The service comes first because the
 * controller keeps a reference to it, then the drawing dialog that the controller opens by name,
 * then the hook that refreshes the screen.
 */
#include "app/modules/signature_cachet/bindings/signature_cachet_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/config_app/dialogs/electronic_signature_dialog.h"
#include "app/modules/signature_cachet/controllers/signature_cachet_controller.h"
#include "app/services/signature_cachet/signature_cachet_api_service.h"
#include "app/shell/kit/widget_ui_port.h"
#include "app/shell/layouts/screen_refresh_hooks.h"

namespace app {

namespace {

QCoro::Task<QVariant> drawSignatureCachetSignature(QVariant)
{
    // A dialog left without a drawing gives an invalid QVariant, which drawSignature in the
    // controller reads as empty bytes and ignores.
    const std::optional<QByteArray> png = co_await ElectronicSignatureDialog::show();
    co_return png ? QVariant(*png) : QVariant();
}

} // namespace

void SignatureCachetBinding::dependencies()
{
    SignatureCachetApiService &service = SignatureCachetApiService::ensureRegistered();
    ServiceRegistry::instance().put<SignatureCachetController>(std::make_unique<SignatureCachetController>(service),
                                                               RegistryOptions{false, {}});
    WidgetUiPort::registerDialog(SignatureCachetController::kDrawDialog, &drawSignatureCachetSignature);
    // The controller is looked up at each call, never captured, since it can be gone while the
    // hook remains; false then reports that nothing was refreshed.
    ScreenRefreshHooks::set(QStringLiteral("/signatures-cachets"), []() {
        auto *controller = ServiceRegistry::instance().findOrNull<SignatureCachetController>();
        if (!controller)
            return false;
        controller->whenDone(controller->refreshOnScreenEnter(), []() {});
        return true;
    });
}

} // namespace app
