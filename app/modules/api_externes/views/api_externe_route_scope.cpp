/*
 * Wraps the screen's view in a margin-free column and runs the given refresh when the router
 * reports that a page above its own route has closed.
 */
#include "app/modules/api_externes/views/api_externe_route_scope.h"

#include "app/core/navigation/router.h"

#include <QTimer>
#include <QVBoxLayout>

namespace app {

ApiExterneRouteScope::ApiExterneRouteScope(QWidget *view, std::function<void()> refresh, Router *router,
                                           QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("api_externe_route_scope"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    if (!router)
        router = Router::current();
    if (router)
        connect(router, &Router::didPopNext, this, &ApiExterneRouteScope::pageAboveClosed);
}

void ApiExterneRouteScope::pageAboveClosed(const QString &route)
{
    if (route != kRoute)
        return;
    // The zero timer lets the closing finish first, so visibility is judged afterwards; a scope
    // destroyed meanwhile drops the call.
    QTimer::singleShot(0, this, [this]() {
        if (isVisible() && m_refresh)
            m_refresh();
    });
}

} // namespace app
