// Permissions. A desktop program holds the user's rights already: every
// permission reads as granted (1), and there is no settings page to open.
#include "host/plugins/plugins.h"

#include "engine/engine.h"
#include "engine/plugin_channels.h"

namespace host::plugins {

namespace {
constexpr int kGranted = 1;
}

void PermissionHandlerPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar)
{
    engine::MethodChannel channel(registrar->messenger(), QString::fromUtf8(engine::channels::kPermissions));
    channel.setMethodCallHandler([](const engine::MethodCall &call, const engine::MethodResult &result) {
        if (call.method == QLatin1String("checkPermissionStatus")) {
            result.success(kGranted);
        } else if (call.method == QLatin1String("requestPermissions")) {
            QVariantMap statuses;
            for (const QVariant &p : call.arguments.toList())
                statuses.insert(p.toString(), kGranted);
            result.success(statuses);
        } else if (call.method == QLatin1String("shouldShowRequestPermissionRationale")
                   || call.method == QLatin1String("openAppSettings")) {
            result.success(false);
        } else {
            result.notImplemented();
        }
    });
}

} // namespace host::plugins
