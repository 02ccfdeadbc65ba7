#pragma once

#include <QStringList>

namespace engine {
class Engine;
}

namespace host {

// Registers the twelve native plug-ins with the engine, in a fixed order.
void RegisterAllPlugins(engine::Engine *engine);

// The registration names, in registration order.
QStringList PluginRegistrationOrder();

} // namespace host
