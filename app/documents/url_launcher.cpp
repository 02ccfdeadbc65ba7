/*
 * Checks an address or a file path and hands what passes to the url launcher plug-in over a method
 * channel. Both entry points return false before any call when the check fails, and otherwise
 * return what callUrlLauncher makes of the plug-in's answer. False therefore means either refused
 * here or not opened there, and the caller can't tell which.
 */
#include "app/documents/url_launcher.h"

#include "app/documents/file_saver.h"

#include "app/core/service_registry.h"
#include "app/services/http/backend_origin.h"
#include "app/services/http/http_client.h"
#include "app/services/session/jwt_api_service.h"
#include "app/utils/app_data_folder.h"

#include "engine/engine.h"
#include "engine/method_channel.h"
#include "engine/plugin_channels.h"

#include <QVariantMap>

#include <optional>

namespace app {

namespace {
QString launcherBaseUrl()
{
    if (auto *session = ServiceRegistry::instance().findOrNull<JwtApiService>())
        return session->baseUrl();
    return defaultApiBaseUrl();
}

// The arguments are taken by value because the coroutine may suspend and outlive the caller's
// variables. A failed response, or a value that doesn't convert to true, gives false.
QCoro::Task<bool> callUrlLauncher(engine::Messenger *messenger, QString method, QVariantMap arguments)
{
    const engine::MethodChannel channel(messenger ? messenger : engine::defaultMessenger(),
                                        QString::fromUtf8(engine::channels::kUrlLauncher));
    const engine::MethodResponse response = co_await channel.invokeMethod(method, arguments);
    co_return response.isSuccess() && response.value().toBool();
}
} // namespace

bool UrlLauncher::isLaunchable(const QUrl &url, const QString &baseUrl)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // These schemes have no host to compare, so something after the colon is enough: tel:123 has
    // the path 123, while a bare mailto: is refused.
    if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel") || scheme == QLatin1String("sms"))
        return !url.path().trimmed().isEmpty();
    return BackendOrigin::mayFollow(url, QUrl(baseUrl.isEmpty() ? launcherBaseUrl() : baseUrl));
}

QCoro::Task<bool> UrlLauncher::launch(QString address, engine::Messenger *messenger)
{
    const QUrl url(address.trimmed());
    if (!isLaunchable(url))
        co_return false;
    // Named before the co_await: GCC 12 rejects this list inside its operand.
    const QVariantMap arguments{{QStringLiteral("url"), url.toString()}};
    const bool opened = co_await callUrlLauncher(messenger, QStringLiteral("launch"), arguments);
    co_return opened;
}

QCoro::Task<bool> UrlLauncher::openSavedFile(QString path, engine::Messenger *messenger)
{
    // The resolved path is what goes to the plug-in, not the one passed in.
    std::optional<QString> real = AppDataFolder::fileInside(FileSaver::targetFolder(), path);
    if (!real)
        real = AppDataFolder::containedFile(path);
    if (!real)
        co_return false;
    const QVariantMap arguments{{QStringLiteral("path"), *real}};
    const bool opened = co_await callUrlLauncher(messenger, QStringLiteral("openFile"), arguments);
    co_return opened;
}

} // namespace app
