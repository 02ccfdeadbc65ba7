#pragma once

#include <QString>

#include <functional>

namespace app {

class JwtApiService;

// What the menu may show: the signed-in user's permission test (empty when
// no session service is registered), role label and home route.
struct MenuAccess {
    std::function<bool(const QString &key)> hasPermission;
    QString roleLabel;
    QString homeRoute = QStringLiteral("/home");

    // From the session service; none gives no rights and "/home".
    static MenuAccess fromSession(const JwtApiService *session);
};

// The menu's key test, the brindel role and its route tests, on route names only.
class MenuRules {
public:
    static bool has(const MenuAccess &access, const QString &key);
    static bool isBrindelUser(const MenuAccess &access);

    static bool isRoleRelatedRoute(const QString &r);
    static bool isClasseDetailRoute(const QString &r);
    static bool isEleveDetailRoute(const QString &r);
    static bool isInscriptionDetailRoute(const QString &r);
    static bool isInscriptionMenuRoute(const QString &r);
    static bool isScolariteDetailRoute(const QString &r);

    // Whether the entry of `route` is marked while `current` is shown.
    static bool isMenuActive(const QString &route, const QString &current);
    // Whether the group keyed `groupRoute` is marked (and starts open).
    static bool isGroupActive(const QString &groupRoute, const QString &current);
};

} // namespace app
