// Network connectivity: the kinds of network the machine is on, and a
// "changed" event when that changes.
#include "host/plugins/plugins.h"

#include "engine/engine.h"
#include "engine/plugin_channels.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QStringList>

namespace host::plugins {

namespace {

QStringList currentKinds()
{
    // A reachability of Disconnected overrides the interface list and yields just "none", even
    // while an adapter is up. Without a loaded backend instance() is null and the interfaces alone
    // decide.
    if (auto *info = QNetworkInformation::instance()) {
        if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
            return {QStringLiteral("none")};
    }
    QStringList kinds;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        // Loopback is up on an offline machine too; counting it would report "other" where "none"
        // is due.
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        QString kind;
        switch (iface.type()) {
        case QNetworkInterface::Wifi:
            kind = QStringLiteral("wifi");
            break;
        case QNetworkInterface::Ethernet:
            kind = QStringLiteral("ethernet");
            break;
        case QNetworkInterface::Phonet:
        case QNetworkInterface::Ieee80216:
            kind = QStringLiteral("mobile");
            break;
        default:
            kind = QStringLiteral("other");
            break;
        }
        // Keeps one entry per kind, in the order the interfaces are listed: two Ethernet adapters
        // and one Wi-Fi adapter give "ethernet" and "wifi".
        if (!kinds.contains(kind))
            kinds << kind;
    }
    // The list is never empty, so the application can tell "no network" by the single entry
    // "none".
    if (kinds.isEmpty())
        kinds << QStringLiteral("none");
    return kinds;
}

} // namespace

void ConnectivityPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar)
{
    engine::MethodChannel channel(registrar->messenger(), QString::fromUtf8(engine::channels::kConnectivity));
    channel.setMethodCallHandler([](const engine::MethodCall &call, const engine::MethodResult &result) {
        if (call.method == QLatin1String("check"))
            result.success(currentKinds());
        else
            result.notImplemented();
    });

    // Change events come from the system's network information backend when
    // one runs; without it the application still polls with "check".
    if (!QNetworkInformation::instance())
        QNetworkInformation::load(QNetworkInformation::Feature::Reachability);
    if (auto *info = QNetworkInformation::instance()) {
        // The messenger is the context object, so the connection ends when it is destroyed. The
        // lambda holds its own copy of the channel because the local one goes away when
        // registration returns.
        QObject::connect(info, &QNetworkInformation::reachabilityChanged, registrar->messenger(),
                         [channel](QNetworkInformation::Reachability) {
                             // The signal's own value is ignored; the kinds are read afresh, so
                             // the event carries the same form of list as "check".
                             channel.sendEvent(QStringLiteral("changed"), currentKinds());
                         });
    }
}

} // namespace host::plugins
