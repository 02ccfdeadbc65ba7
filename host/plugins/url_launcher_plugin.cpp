// Opens addresses in the user's browser or mail program.
#include "host/plugins/plugins.h"

#include "engine/engine.h"
#include "engine/plugin_channels.h"

#include <QDesktopServices>
#include <QUrl>

namespace host::plugins {

namespace {
bool launchable(const QUrl &url)
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                     QStringLiteral("tel"),  QStringLiteral("sms"),   QStringLiteral("file")};
    return url.isValid() && schemes.contains(url.scheme().toLower());
}
} // namespace

void UrlLauncherPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar)
{
    engine::MethodChannel channel(registrar->messenger(), QString::fromUtf8(engine::channels::kUrlLauncher));
    channel.setMethodCallHandler([](const engine::MethodCall &call, const engine::MethodResult &result) {
        const QUrl url(call.argument(QStringLiteral("url")).toString());
        if (call.method == QLatin1String("canLaunch"))
            result.success(launchable(url));
        else if (call.method == QLatin1String("launch"))
            result.success(launchable(url) && QDesktopServices::openUrl(url));
        else
            result.notImplemented();
    });
}

} // namespace host::plugins
