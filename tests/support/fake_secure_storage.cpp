/*
 * Serves the secure-storage calls from a hash in memory, through one handler that stays set until
 * the destructor. Each call is logged first; reads, writes and deletions then look their key up in
 * the failure sets before touching `values`, so a refused write or deletion leaves the stored
 * value as it was.
 */
#include "tests/support/fake_secure_storage.h"

#include "engine/engine.h"
#include "engine/plugin_channels.h"

namespace testsupport {

namespace {

bool listed(const QSet<QString> &set, const QString &key)
{
    return set.contains(key) || set.contains(QStringLiteral("*"));
}

} // namespace

FakeSecureStorage::FakeSecureStorage()
{
    engine::defaultMessenger()->setPlatformHandler(
        QString::fromUtf8(engine::channels::kSecureStorage),
        [this](const engine::MethodCall &call, const engine::MethodResult &result) {
            const QString key = call.argument(QStringLiteral("key")).toString();
            // Logged before the outcome is known, so `writesTo` counts refused writes as well.
            calls << call.method + QLatin1Char(':') + key;
            const auto fail = [&result]() {
                result.error(QStringLiteral("secure_storage_error"), QStringLiteral("store locked"));
            };
            if (call.method == QLatin1String("read")) {
                // Silence wins over failure: a key in both sets gets no answer at all.
                if (listed(silentReads, key))
                    return;
                if (listed(failReads, key))
                    return fail();
                // A missing key is a success with an invalid QVariant, which sets it apart from a
                // stored empty text.
                result.success(values.contains(key) ? QVariant(values.value(key)) : QVariant());
            } else if (call.method == QLatin1String("containsKey")) {
                result.success(values.contains(key));
            } else if (call.method == QLatin1String("write")) {
                if (listed(failWrites, key))
                    return fail();
                values.insert(key, call.argument(QStringLiteral("value")).toString());
                result.success();
            } else if (call.method == QLatin1String("delete")) {
                if (listed(failDeletes, key))
                    return fail();
                // Deleting an absent key succeeds too.
                values.remove(key);
                result.success();
            } else if (call.method == QLatin1String("readAll")) {
                // No failure set is consulted here or in "deleteAll", not even for "*".
                QVariantMap all;
                for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                    all.insert(it.key(), it.value());
                result.success(all);
            } else if (call.method == QLatin1String("deleteAll")) {
                values.clear();
                result.success();
            } else {
                result.notImplemented();
            }
        });
}

FakeSecureStorage::~FakeSecureStorage()
{
    engine::defaultMessenger()->setPlatformHandler(QString::fromUtf8(engine::channels::kSecureStorage), {});
}

} // namespace testsupport
