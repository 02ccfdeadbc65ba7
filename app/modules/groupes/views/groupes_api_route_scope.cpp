/*
 * Wraps the view without margins and listens for the router coming back to its route. The entry
 * refresh is then queued on the event loop instead of running inside the router's signal.
 */
#include "app/modules/groupes/views/groupes_api_route_scope.h"

#include "app/core/navigation/router.h"
#include "app/modules/groupes/controllers/groupe_api_controller.h"
#include "app/modules/groupes/views/groupes_api_view.h"

#include <QTimer>
#include <QVBoxLayout>

namespace app {

GroupesApiRouteScope::GroupesApiRouteScope(GroupesApiView *view, Router *router, const QString &route, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_route(route)
{
    setObjectName(QStringLiteral("groupes_route_scope"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    if (!router)
        router = Router::current();
    // With no router given and none running, nothing is connected and no refresh happens on
    // return.
    if (router)
        connect(router, &Router::didPopNext, this, &GroupesApiRouteScope::pageAboveClosed);
}

void GroupesApiRouteScope::pageAboveClosed(const QString &route)
{
    if (route != m_route)
        return;
    // This widget is the timer's context, so the call is dropped if the widget is destroyed first.
    QTimer::singleShot(0, this, [this]() {
        // Another entry of the same route lower in the stack is not shown.
        if (isVisible())
            m_view->controller().refreshOnScreenEnter();
    });
}

} // namespace app
