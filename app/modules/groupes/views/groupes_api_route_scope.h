#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace app {

class GroupesApiView;
class Router;

// Holds the groups screen on its route: when a page route above it closes
// and it is shown again, the screen's entry refresh runs once the next
// frame is drawn (a dialog closing is no page and does nothing).
class GroupesApiRouteScope : public QWidget
{
    Q_OBJECT
public:
    // Follows `router` (the running one when none is given) for `route`.
    explicit GroupesApiRouteScope(GroupesApiView *view, Router *router = nullptr,
                                  const QString &route = QStringLiteral("/groupes"), QWidget *parent = nullptr);

    GroupesApiView *view() const { return m_view; }

private:
    void pageAboveClosed(const QString &route);

    GroupesApiView *m_view;
    QString m_route;
};

} // namespace app
