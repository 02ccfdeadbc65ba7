#pragma once

#include <QString>
#include <QVariant>

namespace app {

// What services below the screens may ask of navigation: the current route
// and a move to another. The router implements it; a service reaches it
// without depending on widgets.
class Navigator {
public:
    virtual ~Navigator() = default;

    // The navigator of the running application, if any.
    static Navigator *current();
    static void setCurrent(Navigator *navigator);

    virtual QString currentRoute() const = 0;
    virtual void pushRoute(const QString &name, const QVariant &arguments) = 0;
    // Replaces the whole stack by one route.
    virtual void replaceAllRoutes(const QString &name) = 0;
};

} // namespace app
