/*
 * Sets up what the sign-in screens need: a dialog that can be asked for by name, then the school
 * request client and the controller. Both objects are registered only if absent, so running this
 * for another route keeps the existing ones.
 */
#include "app/modules/auth/bindings/auth_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/auth/controllers/auth_controller.h"
#include "app/modules/auth/views/widgets/instance_selection_dialog.h"
#include "app/services/demande_ecole_api_service.h"
#include "app/shell/kit/widget_ui_port.h"

namespace app {

void AuthBinding::dependencies()
{
    auto &registry = ServiceRegistry::instance();
    WidgetUiPort::registerDialog(QString::fromLatin1(AuthController::kInstanceSelectionDialog),
                                 [](QVariant arguments) -> QCoro::Task<QVariant> {
                                     QList<QVariantMap> candidates;
                                     // An argument that holds no list yields no entries, and the
                                     // dialog is then given an empty list.
                                     for (const QVariant &entry : arguments.toList())
                                         candidates << entry.toMap();
                                     const std::optional<QVariantMap> chosen =
                                         co_await InstanceSelectionDialog::show(candidates);
                                     // Without a choice the caller receives an invalid QVariant,
                                     // which differs from a chosen but empty map.
                                     co_return chosen ? QVariant(*chosen) : QVariant();
                                 });
    // The controller looks the school request client up when it is built.
    if (!registry.isRegistered<DemandeEcoleApiService>())
        registry.put<DemandeEcoleApiService>(std::make_unique<DemandeEcoleApiService>(), RegistryOptions{true, {}});
    if (!registry.isRegistered<AuthController>())
        registry.put<AuthController>(std::make_unique<AuthController>(), RegistryOptions{true, {}});
}

} // namespace app
