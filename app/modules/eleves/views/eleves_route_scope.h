#pragma once

#include <QString>
#include <QWidget>

namespace app {

class Router;

// Holds the students list on its route: when a page route above it closes
// and the list is shown again, the registered list controller's entry
// refresh runs once the next frame is drawn (a dialog closing is no page
// and does nothing).
class ElevesRouteScope : public QWidget
{
    Q_OBJECT
public:
    // Follows `router` (the running one when none is given) for `route`.
    explicit ElevesRouteScope(QWidget *content, Router *router = nullptr,
                              const QString &route = QStringLiteral("/eleves"), QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }

private:
    void pageAboveClosed(const QString &route);

    QWidget *m_content;
    QString m_route;
};

} // namespace app
