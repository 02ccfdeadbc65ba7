#pragma once

#include "app/shell/layouts/menu_model.h"

#include <QVariant>

namespace app {

class Router;

// What choosing a menu entry or a bottom tab does: push its route, or run
// its navigation routine (reload in place when the route is already shown).
class MenuNavigator {
public:
    explicit MenuNavigator(Router *router);

    void run(const MenuItem &item);
    void push(const QString &route, const QVariant &arguments = {});
    // The routine of a list route.
    void routine(const QString &route);

private:
    Router *m_router;
};

} // namespace app
