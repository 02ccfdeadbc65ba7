#pragma once

#include "app/utils/key_store.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace engine {
class Messenger;
}

namespace app {

// The session's keys in the system's credential store, reached through the
// plug-in channel "tavelo/secure_storage". When the store refuses a write,
// the value is kept in memory for this run instead, so that the session
// still works; nothing is ever written to a plain file.
class SecureStorage : public QObject, public KeyStore {
    Q_OBJECT
public:
    explicit SecureStorage(engine::Messenger *messenger = nullptr, QObject *parent = nullptr);

    QCoro::Task<SecureRead> read(const QString &key, Timeout timeout = kNoTimeout) override;
    // True when the store took the value; false when only memory holds it.
    QCoro::Task<bool> write(const QString &key, const QString &value, Timeout timeout = kNoTimeout) override;
    // True when the key is gone from the store.
    QCoro::Task<bool> remove(const QString &key, Timeout timeout = kNoTimeout);

    bool holdsInMemory(const QString &key) const { return m_memory.contains(key); }

    // Makes a store on the default messenger the process's key store.
    static void installAsProcessStore();

private:
    QPointer<engine::Messenger> m_messenger; // the engine may go first at exit
    // Values the store refused this run.
    QHash<QString, QString> m_memory;
};

} // namespace app
