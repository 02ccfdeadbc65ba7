#pragma once

namespace engine {
class PluginRegistrar;
}

// Registration entries of the native plug-ins. Each one takes the registrar
// the engine gave under the plug-in's name and installs its channel handler.
namespace host::plugins {

void ConnectivityPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar);
void FileSelectorPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar);
void SecureStoragePluginRegisterWithRegistrar(engine::PluginRegistrar *registrar);
void LocalAuthPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar);
void PermissionHandlerPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar);
void PrintingPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar);
void UrlLauncherPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar);
void SharePluginRegisterWithRegistrar(engine::PluginRegistrar *registrar);

} // namespace host::plugins

// The Firebase plug-ins are linked into the executable and exported by it.
#if defined(_WIN32)
#define TAVELO_HOST_EXPORT __declspec(dllexport)
#else
#define TAVELO_HOST_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
TAVELO_HOST_EXPORT void FirebaseCorePluginCApiRegisterWithRegistrar(engine::PluginRegistrar *registrar);
TAVELO_HOST_EXPORT void CloudFirestorePluginCApiRegisterWithRegistrar(engine::PluginRegistrar *registrar);
TAVELO_HOST_EXPORT void FirebaseAuthPluginCApiRegisterWithRegistrar(engine::PluginRegistrar *registrar);
TAVELO_HOST_EXPORT void FirebaseStoragePluginCApiRegisterWithRegistrar(engine::PluginRegistrar *registrar);
// Lets a Firebase plug-in announce its channel to the core plug-in.
TAVELO_HOST_EXPORT void FirebaseCorePluginRegisterChannel(const char *channelName, void *plugin);
}
