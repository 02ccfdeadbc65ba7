#pragma once

#include <QHash>
#include <QString>

#include <functional>

namespace app {

// How the menu reloads the screen already on display instead of opening it
// again: each feature registers, for its list route, a hook that finds its
// controller in the service registry and starts its refresh (not awaited).
// A hook answers false when the controller is not registered.
class ScreenRefreshHooks {
public:
    using Hook = std::function<bool()>;

    static void set(const QString &route, Hook hook);
    static void remove(const QString &route);
    static bool has(const QString &route);
    // Runs the route's hook; false when there is none or it found nothing.
    static bool refresh(const QString &route);

private:
    static QHash<QString, Hook> &hooks();
};

} // namespace app
