/*
 * Wraps the list content in a column without margins and, when the router reports that the page
 * above this route was popped, asks the registered controller for its entry refresh. The refresh
 * is put off through the event loop and skipped if the widget is not visible by then.
 */
#include "app/modules/eleves/views/eleves_route_scope.h"

#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/modules/eleves/controllers/eleve_api_controller.h"

#include <QTimer>
#include <QVBoxLayout>

namespace app {

ElevesRouteScope::ElevesRouteScope(QWidget *content, Router *router, const QString &route, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_route(route)
{
    setObjectName(QStringLiteral("eleves_route_scope"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (content)
        column->addWidget(content);
    if (!router)
        router = Router::current();
    if (router)
        connect(router, &Router::didPopNext, this, &ElevesRouteScope::pageAboveClosed);
}

void ElevesRouteScope::pageAboveClosed(const QString &route)
{
    if (route != m_route)
        return;
    // With `this` as context, the timer call is dropped if the scope is destroyed first.
    QTimer::singleShot(0, this, [this]() {
        // Another entry of the same route lower in the stack is not shown.
        if (!isVisible())
            return;
        if (auto *controller = ServiceRegistry::instance().findOrNull<EleveApiController>())
            controller->refreshOnScreenEnter();
    });
}

} // namespace app
