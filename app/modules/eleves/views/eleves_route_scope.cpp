#include "app/modules/eleves/views/eleves_route_scope.h"

#include "app/core/navigation/router.h"
#include "app/modules/eleves/views/eleve_api_view.h"
#include "app/modules/eleves/views/eleves_screen_port.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

ElevesRouteScope::ElevesRouteScope(EleveApiView *view, Router *router, const QString &route, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_route(route)
{
    setObjectName(QStringLiteral("eleves_route_scope"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    if (!router)
        router = Router::current();
    if (router)
        connect(router, &Router::didPopNext, this, &ElevesRouteScope::pageAboveClosed);
}

void ElevesRouteScope::pageAboveClosed(const QString &route)
{
    if (route != m_route)
        return;
    QPointer<ElevesScreenPort> port(&m_view->port());
    QTimer::singleShot(0, this, [this, port]() {
        // Another entry of the same route lower in the stack is not shown.
        if (isVisible() && port)
            port->refreshOnScreenEnter();
    });
}

} // namespace app
