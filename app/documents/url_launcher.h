#pragma once

#include <QString>
#include <QUrl>

#include <QCoroTask>

namespace engine {
class Messenger;
}

namespace app {

// The application's side of the "tavelo/url_launcher" plug-in. Addresses may
// come from the back end or a cached row (payment links, documents), so they
// are checked before the plug-in sees them.
class UrlLauncher {
public:
    // mailto, tel, sms; http(s) only as BackendOrigin::mayFollow allows
    // against `baseUrl` (empty: the session's, else the build's). Never
    // `file:` or another scheme.
    static bool isLaunchable(const QUrl &url, const QString &baseUrl = {});
    // False, without asking the plug-in, for an address that is refused.
    static QCoro::Task<bool> launch(QString address, engine::Messenger *messenger = nullptr);
    // A file this program saved: only inside the saving folder of FileSaver
    // or the data folder (real path, links resolved).
    static QCoro::Task<bool> openSavedFile(QString path, engine::Messenger *messenger = nullptr);
};

} // namespace app
