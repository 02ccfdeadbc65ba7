/*
 * Puts a page's view in a column without margins and runs the page's refresh when the router
 * reports that the page above its route was popped.
 */
#include "app/modules/type_document/views/type_document_route_scope.h"

#include "app/core/navigation/router.h"

#include <QTimer>
#include <QVBoxLayout>

namespace app {

TypeDocumentRouteScope::TypeDocumentRouteScope(QWidget *view, QString route, std::function<void()> refresh, Router *router,
                                     QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_route(std::move(route))
    , m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("type_document_route_scope"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    if (!router)
        router = Router::current();
    if (router)
        connect(router, &Router::didPopNext, this, &TypeDocumentRouteScope::pageAboveClosed);
}

void TypeDocumentRouteScope::pageAboveClosed(const QString &route)
{
    if (route != m_route)
        return;
    // The zero timer puts the refresh off until control is back in the event loop, so it does not
    // run inside the router's signal. Visibility is checked at that later moment.
    QTimer::singleShot(0, this, [this]() {
        if (isVisible() && m_refresh)
            m_refresh();
    });
}

} // namespace app
