#pragma once

#include <QString>
#include <QWidget>

namespace app {

class ConfigAppForm;
class ConfigAppView;
class Router;

// Holds "/config-app": owns the screen's form ("config_app_form") and the
// screen, and when a page route above it closes and it shows again, the
// tagged controller reloads once the next frame is drawn.
class ConfigAppRouteScope : public QWidget {
    Q_OBJECT
public:
    explicit ConfigAppRouteScope(Router *router = nullptr, QWidget *parent = nullptr);

    ConfigAppView *view() const { return m_view; }
    ConfigAppForm *form() const { return m_form; }

private:
    void pageAboveClosed(const QString &route);

    ConfigAppForm *m_form;
    ConfigAppView *m_view;
};

} // namespace app
