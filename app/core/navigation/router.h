#pragma once

#include "app/core/navigation/navigator.h"

#include <QObject>
#include <QStringList>
#include <QPointer>
#include <QString>
#include <QUrlQuery>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedWidget;
class QWidget;

namespace app {

// Registers what a route's screen needs when the route is entered.
class Binding {
public:
    virtual ~Binding() = default;
    virtual void dependencies() = 0;
};

// Decides, before a route is shown, whether another route is shown instead.
class RouteGuard {
public:
    virtual ~RouteGuard() = default;
    virtual std::optional<QString> redirect(const QString &route) = 0;
};

// Who may open a route. Every route of the table declares it.
struct RouteAccess {
    enum class Kind { Unset, Public, SignedIn, Permission };
    Kind kind = Kind::Unset;
    QString key; // the permission key, for Kind::Permission
    // A route refused by its access that these arguments open all the same
    // (a teacher's own timetable without the timetable right); empty: none.
    std::function<bool(const QVariant &arguments)> orWhen;
    // Keys that open the route as well as `key` (any one of them does).
    QStringList alsoKeys;

    static RouteAccess publicRoute() { return {Kind::Public, {}, {}, {}}; }
    static RouteAccess signedIn() { return {Kind::SignedIn, {}, {}, {}}; }
    static RouteAccess permission(QString key) { return {Kind::Permission, std::move(key), {}, {}}; }
    // Opened by any of `keys`, the first being the route's key.
    static RouteAccess anyPermission(QStringList keys)
    {
        RouteAccess access{Kind::Permission, keys.value(0), {}, {}};
        access.alsoKeys = keys.mid(1);
        return access;
    }
    // `key` then `alsoKeys`.
    QStringList keys() const { return QStringList{key} + alsoKeys; }
};

struct RouteDefinition {
    QString name;
    std::function<QWidget *()> page;
    std::function<std::unique_ptr<Binding>()> binding;
    std::vector<std::function<std::unique_ptr<RouteGuard>()>> guards;
    RouteAccess access;
};

// Named-route navigation over a stack of pages. Entering a route runs its
// guards, then its binding (whose non-permanent registrations belong to that
// stack entry), then builds its page; an entry that leaves the stack (back,
// until, replace, replace-all) takes its page and its registrations with it,
// each told first (`onRouteLeft`: a controller closes, so that nothing it
// still waits for is written). A replacing route's binding runs after the
// old entries' registrations are out: it makes its own.
class Router : public QObject, public Navigator {
    Q_OBJECT
public:
    using ResultCallback = std::function<void(const QVariant &)>;
    // Whether the signed-in user may open a route of this access; none
    // lets every route open.
    using AccessCheck = std::function<bool(const RouteAccess &)>;

    Router(QStackedWidget *stack, std::vector<RouteDefinition> routes, QString unknownRoute,
           std::function<QWidget *()> unknownPage, QObject *parent = nullptr);
    ~Router() override;

    // The router of the running application, if any.
    static Router *current();
    static void setCurrent(Router *router);

    QString currentRoute() const override;
    QVariant arguments() const;
    // The query part of the current route name ("/x?id=4" gives id=4).
    QUrlQuery currentQuery() const;
    int depth() const { return int(m_entries.size()); }
    QStringList stackNames() const;
    QWidget *currentPage() const;
    bool hasRoute(const QString &name) const;
    // A route the check refuses is not entered: nothing is built and the
    // stack stays as it is; `accessRefused` tells the screens.
    void setAccessCheck(AccessCheck check) { m_accessCheck = std::move(check); }

    // Pushes a route; a push of the route already on top is ignored. The
    // callback receives the result the page is popped with.
    void toNamed(const QString &name, const QVariant &arguments = {}, ResultCallback onResult = {});
    void pushRoute(const QString &name, const QVariant &arguments) override { toNamed(name, arguments); }
    // Replaces the whole stack by one route.
    void offAllNamed(const QString &name, const QVariant &arguments = {});
    void replaceAllRoutes(const QString &name) override { offAllNamed(name); }
    // Replaces the top route.
    void offNamed(const QString &name, const QVariant &arguments = {});
    // Pops the top route with a result; the last route stays.
    void back(const QVariant &result = {});
    // Pops until the top route has this name.
    void until(const QString &name);

Q_SIGNALS:
    void routeChanged(const QString &name);
    // The entry below a popped route is on top again.
    void didPopNext(const QString &name);
    void accessRefused(const QString &name);

private:
    struct Entry;
    std::unique_ptr<Entry> makeEntry(const QString &requested, const QVariant &arguments);
    const RouteDefinition *find(const QString &name) const;
    void pushEntry(std::unique_ptr<Entry> entry);
    void dropEntry(std::unique_ptr<Entry> entry, const QVariant &result);
    void show();
    // False (and `accessRefused`) when the entry's route is refused.
    bool admitted(const Entry &entry);

    QPointer<QStackedWidget> m_stack;
    std::vector<RouteDefinition> m_routes;
    QString m_unknownRoute;
    std::function<QWidget *()> m_unknownPage;
    std::vector<std::unique_ptr<Entry>> m_entries;
    quint64 m_nextId = 0;
    AccessCheck m_accessCheck;
};

} // namespace app
