#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace app {

class Router;

// Holds the external accounts screen on its route: when a page route above
// it closes (the payment provider's screen) and it is shown again, `refresh`
// runs once the next frame is drawn.
class ApiExterneRouteScope : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kRoute = QStringLiteral("/api-externes");

    ApiExterneRouteScope(QWidget *view, std::function<void()> refresh, Router *router = nullptr,
                         QWidget *parent = nullptr);

    QWidget *view() const { return m_view; }

private:
    void pageAboveClosed(const QString &route);

    QWidget *m_view;
    std::function<void()> m_refresh;
};

} // namespace app
