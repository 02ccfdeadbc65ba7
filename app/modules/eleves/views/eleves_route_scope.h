#pragma once

#include <QString>
#include <QWidget>

namespace app {

class EleveApiView;
class Router;

// Holds the students list on its route: when a page route above it closes
// and the list is shown again, the entry refresh (rights, form data, the
// list and its counts) runs once the next frame is drawn.
class ElevesRouteScope : public QWidget
{
    Q_OBJECT
public:
    // Follows `router` (the running one when none is given) for `route`.
    explicit ElevesRouteScope(EleveApiView *view, Router *router = nullptr,
                              const QString &route = QStringLiteral("/eleves"), QWidget *parent = nullptr);

    EleveApiView *view() const { return m_view; }

private:
    void pageAboveClosed(const QString &route);

    EleveApiView *m_view;
    QString m_route;
};

} // namespace app
