#pragma once

#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace app {

// The outcome of one read: `ok` false when the store failed or timed out.
struct SecureRead {
    bool ok = false;
    std::optional<QString> value;
};

// A store of secret values (keys, tokens). The data layer reaches the
// system's credential store through this, without depending on the session
// services that implement it.
class KeyStore {
public:
    using Timeout = std::chrono::milliseconds;
    static constexpr Timeout kNoTimeout{-1};

    virtual ~KeyStore() = default;
    virtual QCoro::Task<SecureRead> read(const QString &key, Timeout timeout = kNoTimeout) = 0;
    // True when the store took the value.
    virtual QCoro::Task<bool> write(const QString &key, const QString &value, Timeout timeout = kNoTimeout) = 0;

    // The store of the running process, made on first use by the factory
    // that start-up installs; none before that.
    static KeyStore *process();
    static void setProcessFactory(std::function<KeyStore *()> factory);
};

} // namespace app
