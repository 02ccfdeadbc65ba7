/*
 * Builds the configuration screen around one form and one controller, then listens to the router
 * so that a page closing above it starts a reload. The reload is put off to the event loop and
 * dropped if the screen isn't visible by then.
 */
#include "app/modules/config_app/views/config_app_route_scope.h"

#include "app/core/navigation/router.h"
#include "app/modules/config_app/bindings/config_app_binding.h"
#include "app/modules/config_app/controllers/config_app_controller.h"
#include "app/modules/config_app/views/config_app_form.h"
#include "app/modules/config_app/views/config_app_view.h"

#include <QTimer>
#include <QVBoxLayout>

namespace app {

ConfigAppRouteScope::ConfigAppRouteScope(Router *router, QWidget *parent)
    : QWidget(parent)
    , m_form(new ConfigAppForm(this))
{
    setObjectName(QStringLiteral("config_app_route_scope"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_view = new ConfigAppView(*ConfigAppBinding::ensureController(), *m_form, this);
    column->addWidget(m_view);
    if (!router)
        router = Router::current();
    if (router)
        connect(router, &Router::didPopNext, this, &ConfigAppRouteScope::pageAboveClosed);
}

void ConfigAppRouteScope::pageAboveClosed(const QString &route)
{
    if (route != QLatin1String("/config-app"))
        return;
    // With this as the timer's context, the pending call is cancelled if the scope is destroyed
    // first.
    QTimer::singleShot(0, this, [this]() {
        if (!isVisible())
            return;
        ConfigAppController *controller = ConfigAppBinding::ensureController();
        controller->whenDone(controller->refreshOnScreenEnter(), []() {});
    });
}

} // namespace app
