// Device authentication (biometrics or PIN). No such facility is reachable
// from here, so the plug-in says so and the screens show that state.
#include "host/plugins/plugins.h"

#include "engine/engine.h"
#include "engine/plugin_channels.h"

namespace host::plugins {

void LocalAuthPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar)
{
    engine::MethodChannel channel(registrar->messenger(), QString::fromUtf8(engine::channels::kLocalAuth));
    channel.setMethodCallHandler([](const engine::MethodCall &call, const engine::MethodResult &result) {
        if (call.method == QLatin1String("isDeviceSupported") || call.method == QLatin1String("canCheckBiometrics"))
            result.success(false);
        else if (call.method == QLatin1String("getAvailableBiometrics"))
            result.success(QVariantList{});
        else if (call.method == QLatin1String("authenticate"))
            result.error(QStringLiteral("NotAvailable"), QStringLiteral("Device authentication is unavailable."));
        else if (call.method == QLatin1String("stopAuthentication"))
            result.success(true);
        else
            result.notImplemented();
    });
}

} // namespace host::plugins
