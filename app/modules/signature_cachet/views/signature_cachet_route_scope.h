#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace app {

class Router;

// Holds the screen on its route: when a page route above
// it closes and it is shown again, `refresh` runs once the next frame is
// drawn (a dialog or sheet closing is no page and does nothing).
class SignatureCachetRouteScope : public QWidget
{
    Q_OBJECT
public:
    SignatureCachetRouteScope(QWidget *view, QString route, std::function<void()> refresh, Router *router = nullptr,
                      QWidget *parent = nullptr);

    QWidget *view() const { return m_view; }

private:
    void pageAboveClosed(const QString &route);

    QWidget *m_view;
    QString m_route;
    std::function<void()> m_refresh;
};

} // namespace app
