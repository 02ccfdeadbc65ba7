// Opens addresses in the user's browser or mail program, and files the
// program saved in their default application.
#include "host/plugins/plugins.h"

#include "engine/engine.h"
#include "engine/plugin_channels.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace host::plugins {

namespace {
// No "file": an address may come from the back end; local files go through
// "openFile", which the application calls only for its own files.
bool launchable(const QUrl &url)
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                     QStringLiteral("tel"), QStringLiteral("sms")};
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

bool openableFile(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isAbsolute() && info.isFile();
}
} // namespace

void UrlLauncherPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar)
{
    engine::MethodChannel channel(registrar->messenger(), QString::fromUtf8(engine::channels::kUrlLauncher));
    channel.setMethodCallHandler([](const engine::MethodCall &call, const engine::MethodResult &result) {
        if (call.method == QLatin1String("canLaunch")) {
            result.success(launchable(QUrl(call.argument(QStringLiteral("url")).toString())));
        } else if (call.method == QLatin1String("launch")) {
            const QUrl url(call.argument(QStringLiteral("url")).toString());
            result.success(launchable(url) && QDesktopServices::openUrl(url));
        } else if (call.method == QLatin1String("openFile")) {
            const QString path = call.argument(QStringLiteral("path")).toString();
            result.success(openableFile(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path)));
        } else {
            result.notImplemented();
        }
    });
}

} // namespace host::plugins
