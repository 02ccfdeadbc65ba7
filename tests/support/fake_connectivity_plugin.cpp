/*
 * Answers "check" on the connectivity channel from public fields, and sends events to the
 * application over that same channel.
 */
#include "tests/support/fake_connectivity_plugin.h"

#include "engine/engine.h"
#include "engine/plugin_channels.h"

namespace testsupport {

namespace {

QString channel()
{
    return QString::fromUtf8(engine::channels::kConnectivity);
}

} // namespace

FakeConnectivityPlugin::FakeConnectivityPlugin(QStringList initialKinds)
    : kinds(std::move(initialKinds))
{
    // The fields are read at each call, so a test can change them between checks.
    engine::defaultMessenger()->setPlatformHandler(
        channel(), [this](const engine::MethodCall &call, const engine::MethodResult &result) {
            if (call.method != QLatin1String("check"))
                return result.notImplemented();
            // Failed checks count too; calls to other methods do not.
            ++checks;
            if (failCheck)
                return result.error(QStringLiteral("connectivity_error"), QStringLiteral("no network service"));
            result.success(kinds);
        });
}

FakeConnectivityPlugin::~FakeConnectivityPlugin()
{
    // The handler captured `this`, so it must go before the object does.
    engine::defaultMessenger()->setPlatformHandler(channel(), {});
}

void FakeConnectivityPlugin::report(const QStringList &newKinds)
{
    // Stored first, so a check made in answer to the event already gets the new kinds.
    kinds = newKinds;
    engine::MethodChannel(engine::defaultMessenger(), channel()).sendEvent(QStringLiteral("changed"), newKinds);
}

void FakeConnectivityPlugin::reportError(const QString &message)
{
    engine::MethodChannel(engine::defaultMessenger(), channel()).sendEvent(QStringLiteral("error"), message);
}

} // namespace testsupport
