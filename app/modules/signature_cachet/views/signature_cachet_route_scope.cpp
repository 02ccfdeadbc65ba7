/*
 * Wraps a page's view and runs its refresh callback when the router reports that the page above
 * this route has closed.
 */
#include "app/modules/signature_cachet/views/signature_cachet_route_scope.h"

#include "app/core/navigation/router.h"

#include <QTimer>
#include <QVBoxLayout>

namespace app {

SignatureCachetRouteScope::SignatureCachetRouteScope(QWidget *view, QString route, std::function<void()> refresh, Router *router,
                                     QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_route(std::move(route))
    , m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("signature_cachet_route_scope"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    // With neither a given nor a current router, the view still shows but is not refreshed on
    // return.
    if (!router)
        router = Router::current();
    if (router)
        connect(router, &Router::didPopNext, this, &SignatureCachetRouteScope::pageAboveClosed);
}

void SignatureCachetRouteScope::pageAboveClosed(const QString &route)
{
    if (route != m_route)
        return;
    // Visibility is asked only once control is back in the event loop. The timer's context object
    // drops the call if this scope is destroyed first.
    QTimer::singleShot(0, this, [this]() {
        if (isVisible() && m_refresh)
            m_refresh();
    });
}

} // namespace app
