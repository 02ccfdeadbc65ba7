// The hosted-auth-service plug-ins. The application never creates an app
// instance of that service; it only signs out at logout, which succeeds.
#include "host/plugins/plugins.h"

#include "engine/engine.h"
#include "engine/plugin_channels.h"

#include <QStringList>

namespace {

// The static list is created on first use and shared by the announcing function and the core
// plug-in's "pluginChannels" answer. Entries are appended without a check for duplicates, so
// announcing a channel twice lists it twice.
QStringList &announcedChannels()
{
    static QStringList channels;
    return channels;
}

// Answers with an error code rather than "not implemented", so the application can tell an unused
// service from an unknown method.
void answerUnavailable(const engine::MethodResult &result)
{
    result.error(QStringLiteral("unavailable"), QStringLiteral("This service is not used on this machine."));
}

} // namespace

// The name is copied into a QString, so the caller's buffer need not outlive the call. A null name
// is ignored, and the second argument is not used.
extern "C" void FirebaseCorePluginRegisterChannel(const char *channelName, void *)
{
    if (channelName)
        announcedChannels() << QString::fromUtf8(channelName);
}

extern "C" void FirebaseCorePluginCApiRegisterWithRegistrar(engine::PluginRegistrar *registrar)
{
    engine::MethodChannel channel(registrar->messenger(), QString::fromUtf8(engine::channels::kFirebaseCore));
    channel.setMethodCallHandler([](const engine::MethodCall &call, const engine::MethodResult &result) {
        if (call.method == QLatin1String("initializeCore")) {
            // No application instance exists: an empty list.
            result.success(QVariantList{});
        } else if (call.method == QLatin1String("pluginChannels")) {
            // The list is read when the call arrives, not at registration, so channels announced
            // after the core plug-in registered are included.
            result.success(announcedChannels());
        } else {
            answerUnavailable(result);
        }
    });
}

extern "C" void CloudFirestorePluginCApiRegisterWithRegistrar(engine::PluginRegistrar *registrar)
{
    // Announces the same constant that names the channel below; keep the two alike, or the core
    // plug-in would list a channel that has no handler.
    FirebaseCorePluginRegisterChannel(engine::channels::kFirestore, nullptr);
    engine::MethodChannel channel(registrar->messenger(), QString::fromUtf8(engine::channels::kFirestore));
    channel.setMethodCallHandler([](const engine::MethodCall &, const engine::MethodResult &result) {
        answerUnavailable(result);
    });
}

extern "C" void FirebaseAuthPluginCApiRegisterWithRegistrar(engine::PluginRegistrar *registrar)
{
    FirebaseCorePluginRegisterChannel(engine::channels::kFirebaseAuth, nullptr);
    engine::MethodChannel channel(registrar->messenger(), QString::fromUtf8(engine::channels::kFirebaseAuth));
    channel.setMethodCallHandler([](const engine::MethodCall &call, const engine::MethodResult &result) {
        // There is no session to end here, so signing out succeeds without a value and logout can
        // go on. Other methods get the "unavailable" error.
        if (call.method == QLatin1String("signOut"))
            result.success();
        else
            answerUnavailable(result);
    });
}

extern "C" void FirebaseStoragePluginCApiRegisterWithRegistrar(engine::PluginRegistrar *registrar)
{
    FirebaseCorePluginRegisterChannel(engine::channels::kFirebaseStorage, nullptr);
    engine::MethodChannel channel(registrar->messenger(), QString::fromUtf8(engine::channels::kFirebaseStorage));
    channel.setMethodCallHandler([](const engine::MethodCall &, const engine::MethodResult &result) {
        answerUnavailable(result);
    });
}
