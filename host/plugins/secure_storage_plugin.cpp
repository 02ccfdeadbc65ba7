// Secure key-value storage in the system's credential store. Where no
// credential store answers, values live in memory for this run only: a
// secret is never written to a plain file.
#include "host/plugins/plugins.h"

#include "engine/engine.h"
#include "engine/plugin_channels.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>

#include <qt6keychain/keychain.h>

#include <functional>
#include <memory>

namespace host::plugins {

namespace {

// Entries are filed under this service name; changing it would leave those already saved out of
// reach.
const QString kService = QStringLiteral("Tavelo");
// The store cannot list its keys; the plug-in keeps their names under this key.
const QString kIndexKey = QStringLiteral("__tavelo_secure_storage_keys__");

// Wraps the keychain's asynchronous jobs behind read, write and remove, with a map in memory as
// the substitute. Each operation reports through Done: at once in memory mode, otherwise later
// from the job's finished signal, so callers must cope with both. When ok is false, value carries
// the error message instead of a stored value.
class SecureStore : public QObject {
public:
    using Done = std::function<void(bool ok, const QString &value, bool found)>;

    void read(const QString &key, Done done)
    {
        if (m_memoryOnly) {
            done(true, m_memory.value(key), m_memory.contains(key));
            return;
        }
        auto *job = new QKeychain::ReadPasswordJob(kService, this);
        // The job deletes itself after it finishes. Being a child of the store, it also goes if
        // the store is destroyed first.
        job->setAutoDelete(true);
        job->setKey(key);
        // A missing entry is a normal answer: ok is true and found is false. An error that
        // fallBack accepts is answered from the map instead, so the caller sees a normal read;
        // other errors are passed on as failures.
        connect(job, &QKeychain::Job::finished, this, [this, key, done](QKeychain::Job *j) {
            auto *job = static_cast<QKeychain::ReadPasswordJob *>(j);
            if (job->error() == QKeychain::NoError)
                done(true, job->textData(), true);
            else if (job->error() == QKeychain::EntryNotFound)
                done(true, QString(), false);
            else if (fallBack(job->error()))
                done(true, m_memory.value(key), m_memory.contains(key));
            else
                done(false, job->errorString(), false);
        });
        job->start();
    }

    void write(const QString &key, const QString &value, Done done)
    {
        if (m_memoryOnly) {
            m_memory.insert(key, value);
            done(true, QString(), true);
            return;
        }
        auto *job = new QKeychain::WritePasswordJob(kService, this);
        job->setAutoDelete(true);
        job->setKey(key);
        job->setTextData(value);
        // The value is captured along with the key so that a write refused for lack of a backend
        // can be repeated into the map and still succeed.
        connect(job, &QKeychain::Job::finished, this, [this, key, value, done](QKeychain::Job *job) {
            if (job->error() == QKeychain::NoError) {
                done(true, QString(), true);
            } else if (fallBack(job->error())) {
                m_memory.insert(key, value);
                done(true, QString(), true);
            } else {
                done(false, job->errorString(), false);
            }
        });
        job->start();
    }

    void remove(const QString &key, Done done)
    {
        // Done before the mode is tested, so in memory mode this line is the whole removal.
        m_memory.remove(key);
        if (m_memoryOnly) {
            done(true, QString(), true);
            return;
        }
        auto *job = new QKeychain::DeletePasswordJob(kService, this);
        job->setAutoDelete(true);
        job->setKey(key);
        connect(job, &QKeychain::Job::finished, this, [this, done](QKeychain::Job *job) {
            // A missing entry counts as removed, which makes deleting repeatable. The order
            // matters because fallBack can switch the mode: it is reached just for errors that the
            // first two tests do not settle.
            const bool ok = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound
                            || fallBack(job->error());
            done(ok, ok ? QString() : job->errorString(), ok);
        });
        job->start();
    }

    bool memoryOnly() const { return m_memoryOnly; }

private:
    // No credential store on this machine: keep values in memory from now on.
    bool fallBack(QKeychain::Error error)
    {
        // These errors are taken to mean that there is no usable store. Others, such as access
        // denied by the user, return false and leave the keychain in use.
        if (error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
            || error == QKeychain::OtherError) {
            m_memoryOnly = true;
            return true;
        }
        return false;
    }

    // Goes from false to true and is not reset. From then on keychain entries are not consulted,
    // and new values last as long as this object.
    bool m_memoryOnly = false;
    QHash<QString, QString> m_memory;
};

// Empty or malformed text gives an empty list, so a first run without a saved index needs no
// special case.
QStringList parseIndex(const QString &text)
{
    QStringList keys;
    for (const QJsonValue &v : QJsonDocument::fromJson(text.toUtf8()).array())
        keys << v.toString();
    return keys;
}

// Inverse of parseIndex: the keys a and b become the compact array ["a","b"].
QString serialiseIndex(const QStringList &keys)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact));
}

void fail(const engine::MethodResult &result, const QString &message)
{
    result.error(QStringLiteral("secure_storage_error"), message);
}

// Updates the index of key names, then calls `then`.
void updateIndex(SecureStore *store, const QString &key, bool add, std::function<void()> then)
{
    // A read, a change and a write in sequence: the new list is built inside the read's callback
    // because the old one is not known earlier, and `then` waits for the write to finish.
    store->read(kIndexKey, [store, key, add, then](bool, const QString &value, bool) {
        QStringList keys = parseIndex(value);
        // Writing an existing key again must not list it twice, or readAll would fetch it twice.
        if (add && !keys.contains(key))
            keys << key;
        if (!add)
            keys.removeAll(key);
        store->write(kIndexKey, serialiseIndex(keys), [then](bool, const QString &, bool) { then(); });
    });
}

// Reads every indexed key one after the other.
void readAll(SecureStore *store, QStringList keys, QVariantMap values, const engine::MethodResult &result)
{
    // End of the chain: the map gathered so far is the answer, and an empty index gives an empty
    // map.
    if (keys.isEmpty()) {
        result.success(values);
        return;
    }
    const QString key = keys.takeFirst();
    // The remaining keys and the values are captured by copy and handed to the next step, so two
    // calls running at once share no list. The lambda is mutable because it adds to its own copy.
    store->read(key, [store, keys, values, key, result](bool ok, const QString &value, bool found) mutable {
        // A key that is indexed but missing or unreadable is left out; it does not fail the whole
        // call.
        if (ok && found)
            values.insert(key, value);
        readAll(store, keys, values, result);
    });
}

void removeAll(SecureStore *store, QStringList keys, const engine::MethodResult &result)
{
    // The index goes last. If a removal fails midway, the names are still listed and a second
    // attempt can find them; keys already gone count as removed, so they do not stop it.
    if (keys.isEmpty()) {
        store->remove(kIndexKey, [result](bool ok, const QString &message, bool) {
            ok ? result.success() : fail(result, message);
        });
        return;
    }
    const QString key = keys.takeFirst();
    store->remove(key, [store, keys, result](bool ok, const QString &message, bool) {
        if (!ok) {
            fail(result, message);
            return;
        }
        removeAll(store, keys, result);
    });
}

} // namespace

void SecureStoragePluginRegisterWithRegistrar(engine::PluginRegistrar *registrar)
{
    auto *store = new SecureStore();
    // The messenger owns the store. The handlers hold a plain pointer, so the store must not be
    // deleted separately.
    store->setParent(registrar->messenger());
    engine::MethodChannel channel(registrar->messenger(), QString::fromUtf8(engine::channels::kSecureStorage));
    channel.setMethodCallHandler([store](const engine::MethodCall &call, const engine::MethodResult &result) {
        const QString key = call.argument(QStringLiteral("key")).toString();
        const bool needsKey = call.method == QLatin1String("read") || call.method == QLatin1String("write")
                              || call.method == QLatin1String("delete")
                              || call.method == QLatin1String("containsKey");
        // The index lives in the same store as the values, so its key is refused: the application
        // could otherwise overwrite or delete the list of names. The methods that work on all keys
        // skip this test.
        if (needsKey && (key.isEmpty() || key == kIndexKey)) {
            result.error(QStringLiteral("invalid_key"), QStringLiteral("A key is required."));
            return;
        }
        if (call.method == QLatin1String("read")) {
            store->read(key, [result](bool ok, const QString &value, bool found) {
                if (!ok)
                    fail(result, value);
                else
                    result.success(found ? QVariant(value) : QVariant());
            });
        } else if (call.method == QLatin1String("containsKey")) {
            // Presence is found by a full read, as the store class offers no lighter query; the
            // value itself is dropped.
            store->read(key, [result](bool ok, const QString &value, bool found) {
                ok ? result.success(found) : fail(result, value);
            });
        } else if (call.method == QLatin1String("write")) {
            const QString value = call.argument(QStringLiteral("value")).toString();
            // The value is saved before its name is indexed, so a failed write does not add a name
            // without an entry.
            store->write(key, value, [store, key, result](bool ok, const QString &message, bool) {
                if (!ok) {
                    fail(result, message);
                    return;
                }
                updateIndex(store, key, true, [result]() { result.success(); });
            });
        } else if (call.method == QLatin1String("delete")) {
            // The entry is deleted before its name leaves the index. After a failed delete the key
            // stays listed, and readAll and deleteAll still reach it.
            store->remove(key, [store, key, result](bool ok, const QString &message, bool) {
                if (!ok) {
                    fail(result, message);
                    return;
                }
                updateIndex(store, key, false, [result]() { result.success(); });
            });
        } else if (call.method == QLatin1String("readAll")) {
            store->read(kIndexKey, [store, result](bool, const QString &value, bool) {
                readAll(store, parseIndex(value), {}, result);
            });
        } else if (call.method == QLatin1String("deleteAll")) {
            // With an empty index, removeAll goes straight to removing the index entry, which
            // succeeds even if that entry does not exist.
            store->read(kIndexKey, [store, result](bool, const QString &value, bool) {
                removeAll(store, parseIndex(value), result);
            });
        } else {
            result.notImplemented();
        }
    });
}

} // namespace host::plugins
