/*
 * Passes string values to and from the plug-in channel, with m_memory as the fallback when a write
 * fails. A failed write leaves the value in m_memory, and read() looks there before it asks the
 * channel, so the newer value hides an older one still in the store. A later successful write, or
 * a remove, drops the memory copy.
 */
#include "app/services/session/secure_storage.h"

#include "app/services/channels/channel_invoker.h"

#include "engine/engine.h"
#include "engine/plugin_channels.h"

#include <QDebug>

namespace app {

namespace {

QString channelName()
{
    return QString::fromUtf8(engine::channels::kSecureStorage);
}

} // namespace

void SecureStorage::installAsProcessStore()
{
    // The store is built when the factory first runs, not here, and later runs return the same
    // object.
    KeyStore::setProcessFactory([]() -> KeyStore * {
        static SecureStorage store;
        return &store;
    });
}

SecureStorage::SecureStorage(engine::Messenger *messenger, QObject *parent)
    : QObject(parent)
    , m_messenger(messenger ? messenger : engine::defaultMessenger())
{
}

QCoro::Task<SecureRead> SecureStorage::read(const QString &key, Timeout timeout)
{
    if (m_memory.contains(key))
        co_return SecureRead{true, m_memory.value(key)};
    const QVariantMap arguments{{QStringLiteral("key"), key}};
    const auto response =
        co_await ChannelInvoker::invoke(this, m_messenger, channelName(), QStringLiteral("read"), arguments, timeout);
    // The first field tells a failed call from a missing key: {false, none} here, {true, none}
    // below when the channel answers with no value.
    if (!response || !response->isSuccess())
        co_return SecureRead{false, std::nullopt};
    const QVariant value = response->value();
    if (!value.isValid() || value.isNull())
        co_return SecureRead{true, std::nullopt};
    co_return SecureRead{true, value.toString()};
}

QCoro::Task<bool> SecureStorage::write(const QString &key, const QString &value, Timeout timeout)
{
    const QVariantMap arguments{{QStringLiteral("key"), key}, {QStringLiteral("value"), value}};
    const auto response =
        co_await ChannelInvoker::invoke(this, m_messenger, channelName(), QStringLiteral("write"), arguments, timeout);
    if (response && response->isSuccess()) {
        m_memory.remove(key);
        co_return true;
    }
    // The key name only: the value may be a secret.
    qDebug().noquote() << "⚠️ JWT API: stockage sécurisé indisponible pour" << key << "- valeur gardée en mémoire";
    m_memory.insert(key, value);
    co_return false;
}

QCoro::Task<bool> SecureStorage::remove(const QString &key, Timeout timeout)
{
    // Dropped before the call, so read() stops serving the memory copy even if the delete fails.
    m_memory.remove(key);
    const QVariantMap arguments{{QStringLiteral("key"), key}};
    const auto response =
        co_await ChannelInvoker::invoke(this, m_messenger, channelName(), QStringLiteral("delete"), arguments, timeout);
    co_return response && response->isSuccess();
}

} // namespace app
