// Sharing. There is no share sheet on this system; the plug-in reports that
// so the application can offer saving the file instead.
#include "host/plugins/plugins.h"

#include "engine/engine.h"
#include "engine/plugin_channels.h"

namespace host::plugins {

void SharePluginRegisterWithRegistrar(engine::PluginRegistrar *registrar)
{
    engine::MethodChannel channel(registrar->messenger(), QString::fromUtf8(engine::channels::kShare));
    channel.setMethodCallHandler([](const engine::MethodCall &call, const engine::MethodResult &result) {
        if (call.method == QLatin1String("share") || call.method == QLatin1String("shareFiles")
            || call.method == QLatin1String("shareUri"))
            result.error(QStringLiteral("unavailable"), QStringLiteral("Sharing is unavailable on this machine."));
        else
            result.notImplemented();
    });
}

} // namespace host::plugins
