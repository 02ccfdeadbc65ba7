/*
 * Walks one constant table of plug-ins, once to register them and once to report their names.
 * Registration asks the engine for a registrar under the entry's name and passes it to the entry's
 * function, which installs its channel handler. Both functions read the same table, so the
 * reported order cannot drift from the real one.
 */
#include "host/plugin_registrant.h"

#include "host/plugins/plugins.h"

#include "engine/engine.h"

namespace host {

namespace {

struct PluginEntry {
    const char *name;
    void (*registerWithRegistrar)(engine::PluginRegistrar *);
};

// Row order is registration order. A new plug-in needs one row; its name must be Latin-1, as both
// loops decode it that way.
const PluginEntry kPlugins[] = {
    {"ConnectivityPlugin", plugins::ConnectivityPluginRegisterWithRegistrar},
    {"FileSelectorPlugin", plugins::FileSelectorPluginRegisterWithRegistrar},
    {"FirebaseCorePluginCApi", FirebaseCorePluginCApiRegisterWithRegistrar},
    {"CloudFirestorePluginCApi", CloudFirestorePluginCApiRegisterWithRegistrar},
    {"FirebaseAuthPluginCApi", FirebaseAuthPluginCApiRegisterWithRegistrar},
    {"FirebaseStoragePluginCApi", FirebaseStoragePluginCApiRegisterWithRegistrar},
    {"SecureStoragePlugin", plugins::SecureStoragePluginRegisterWithRegistrar},
    {"LocalAuthPlugin", plugins::LocalAuthPluginRegisterWithRegistrar},
    {"PermissionHandlerPlugin", plugins::PermissionHandlerPluginRegisterWithRegistrar},
    {"PrintingPlugin", plugins::PrintingPluginRegisterWithRegistrar},
    {"UrlLauncherPlugin", plugins::UrlLauncherPluginRegisterWithRegistrar},
    {"SharePlugin", plugins::SharePluginRegisterWithRegistrar},
};

} // namespace

void RegisterAllPlugins(engine::Engine *engine)
{
    for (const PluginEntry &plugin : kPlugins)
        plugin.registerWithRegistrar(engine->registrarForPlugin(QString::fromLatin1(plugin.name)));
}

QStringList PluginRegistrationOrder()
{
    QStringList names;
    for (const PluginEntry &plugin : kPlugins)
        names << QString::fromLatin1(plugin.name);
    return names;
}

} // namespace host
