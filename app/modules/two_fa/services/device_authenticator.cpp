/*
 * Puts the device's verification questions to the local-auth channel. The public methods each send
 * their own method name through ask, which turns the reply into a plain yes or no.
 */
#include "app/modules/two_fa/services/device_authenticator.h"

#include "app/services/channels/channel_invoker.h"
#include "engine/engine.h"
#include "engine/plugin_channels.h"

#include <QVariantMap>

namespace app {

DeviceAuthenticator::DeviceAuthenticator(engine::Messenger *messenger, QObject *parent)
    : QObject(parent)
    , m_messenger(messenger)
{
}

// An answer counts as yes only if a response came, it reports success and its value converts to
// true. No response, an error or a false value all give false, so callers cannot tell them apart.
QCoro::Task<bool> DeviceAuthenticator::ask(const QString &method, const QVariant &arguments)
{
    // Looked up at each call, so the default messenger need not exist when this object is built.
    engine::Messenger *messenger = m_messenger ? m_messenger : engine::defaultMessenger();
    const std::optional<engine::MethodResponse> response =
        co_await ChannelInvoker::invoke(this, messenger, QString::fromUtf8(engine::channels::kLocalAuth), method,
                                        arguments, std::chrono::milliseconds(60000));
    co_return response && response->isSuccess() && response->value().toBool();
}

QCoro::Task<bool> DeviceAuthenticator::canCheckBiometrics()
{
    const bool ok = co_await ask(QStringLiteral("canCheckBiometrics"), {});
    co_return ok;
}

QCoro::Task<bool> DeviceAuthenticator::isDeviceSupported()
{
    const bool ok = co_await ask(QStringLiteral("isDeviceSupported"), {});
    co_return ok;
}

QCoro::Task<bool> DeviceAuthenticator::authenticate(QString reason, bool biometricOnly)
{
    const QVariantMap arguments{{QStringLiteral("localizedReason"), reason},
                                {QStringLiteral("biometricOnly"), biometricOnly}};
    const bool ok = co_await ask(QStringLiteral("authenticate"), arguments);
    co_return ok;
}

} // namespace app
