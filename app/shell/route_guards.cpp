/*
 * Decides from the session's state and role whether a route opens or leads elsewhere. Each
 * redirect() takes a fresh SessionFacts and passes it to a static decide(), which depends on its
 * arguments alone and can be called without a session. An empty result lets the route open; a
 * value is the route to go to instead. The role targets agree with each other: a signed-in parent,
 * teacher or other user is sent to a page whose own role guard accepts them.
 */
#include "app/shell/route_guards.h"

#include "app/core/service_registry.h"
#include "app/services/session/jwt_api_service.h"

namespace app {

namespace {
const QString kLogin = QStringLiteral("/login");
const QString kHome = QStringLiteral("/home");
const QString kParentDashboard = QStringLiteral("/parent-dashboard");
const QString kTeacherDashboard = QStringLiteral("/enseignant-dashboard");
} // namespace

// Without a session service all facts stay false.
SessionFacts SessionFacts::current()
{
    SessionFacts facts;
    JwtApiService *session = ServiceRegistry::instance().findOrNull<JwtApiService>();
    if (!session)
        return facts;
    facts.serviceRegistered = true;
    facts.loggedIn = session->isLoggedIn();
    facts.parent = session->isParentRole();
    // A user whose role names a parent is never treated as a teacher.
    facts.teacher = !facts.parent && session->isEnseignantRole();
    return facts;
}

// The login state is not looked at here; only a known role leads away from the page.
std::optional<QString> ParentBlockHomeMiddleware::decide(const SessionFacts &facts)
{
    if (!facts.serviceRegistered)
        return std::nullopt;
    if (facts.parent)
        return kParentDashboard;
    if (facts.teacher)
        return kTeacherDashboard;
    return std::nullopt;
}

std::optional<QString> ParentBlockHomeMiddleware::redirect(const QString &)
{
    return decide(SessionFacts::current());
}

// Despite the class name, parents are the ones let through; teachers and other staff are sent to
// their own pages.
std::optional<QString> StaffOnlyParentDashboardMiddleware::decide(const SessionFacts &facts)
{
    if (!facts.serviceRegistered || !facts.loggedIn)
        return kLogin;
    if (facts.parent)
        return std::nullopt;
    if (facts.teacher)
        return kTeacherDashboard;
    return kHome;
}

std::optional<QString> StaffOnlyParentDashboardMiddleware::redirect(const QString &)
{
    return decide(SessionFacts::current());
}

// Login is tested before the role, so a role left on a signed-out session opens nothing.
std::optional<QString> TeacherOnlyDashboardMiddleware::decide(const SessionFacts &facts)
{
    if (!facts.serviceRegistered || !facts.loggedIn)
        return kLogin;
    if (facts.parent)
        return kParentDashboard;
    if (facts.teacher)
        return std::nullopt;
    return kHome;
}

std::optional<QString> TeacherOnlyDashboardMiddleware::redirect(const QString &)
{
    return decide(SessionFacts::current());
}

// Routes are compared as whole strings, so a path below a listed one is not public. "/login" has
// to stay in the list: it is the target for signed-out users and would otherwise redirect to
// itself.
const QStringList &AuthRequiredMiddleware::publicRoutes()
{
    static const QStringList routes{QStringLiteral("/splash"),         QStringLiteral("/onboarding"),
                                    QStringLiteral("/login"),          QStringLiteral("/forgot-password"),
                                    QStringLiteral("/reset-password"), QStringLiteral("/register"),
                                    QStringLiteral("/otp"),            QStringLiteral("/two-fa-verify"),
                                    QStringLiteral("/error")};
    return routes;
}

// Public routes are settled first, without regard to the session, so they open even when no
// session service is registered.
std::optional<QString> AuthRequiredMiddleware::decide(const QString &route, const SessionFacts &facts)
{
    if (publicRoutes().contains(route))
        return std::nullopt;
    if (facts.serviceRegistered && facts.loggedIn)
        return std::nullopt;
    return kLogin;
}

std::optional<QString> AuthRequiredMiddleware::redirect(const QString &route)
{
    return decide(route, SessionFacts::current());
}

} // namespace app
