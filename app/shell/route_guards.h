#pragma once

#include "app/core/navigation/router.h"

#include <QStringList>

namespace app {

// The session facts the guards read: whether a session service exists, and
// the signed-in user's state and role.
struct SessionFacts {
    bool serviceRegistered = false;
    bool loggedIn = false;
    bool parent = false;
    bool teacher = false;

    static SessionFacts current();
};

// "/home": parents and teachers have their own dashboards.
class ParentBlockHomeMiddleware : public RouteGuard {
public:
    std::optional<QString> redirect(const QString &route) override;
    static std::optional<QString> decide(const SessionFacts &facts);
};

// "/parent-dashboard": parents only.
class StaffOnlyParentDashboardMiddleware : public RouteGuard {
public:
    std::optional<QString> redirect(const QString &route) override;
    static std::optional<QString> decide(const SessionFacts &facts);
};

// "/enseignant-dashboard": teachers only.
class TeacherOnlyDashboardMiddleware : public RouteGuard {
public:
    std::optional<QString> redirect(const QString &route) override;
    static std::optional<QString> decide(const SessionFacts &facts);
};

// Every route that is not public needs a signed-in session.
class AuthRequiredMiddleware : public RouteGuard {
public:
    std::optional<QString> redirect(const QString &route) override;
    static std::optional<QString> decide(const QString &route, const SessionFacts &facts);
    static const QStringList &publicRoutes();
};

} // namespace app
