/*
 * Decides what a user may see in the menu and which entry or group is marked for the current
 * route. fromSession packs the session into a MenuAccess, which the rights tests read; the route
 * tests work on plain strings and need no session. Detail pages have routes that do not start with
 * their list's route, so small predicates recognise them and both isMenuActive and isGroupActive
 * build on these. The branches of isMenuActive run from special to general, and their order
 * matters.
 */
#include "app/shell/layouts/menu_rules.h"

#include "app/data/models/user.h"
#include "app/services/session/jwt_api_service.h"

#include <QStringList>

namespace app {

namespace {
// Plain text prefixes with no regard for segment ends: "/eleves" also accepts "/eleves-x". Use
// isOrBelow where that is too wide.
bool startsWithAny(const QString &c, std::initializer_list<const char *> prefixes)
{
    for (const char *p : prefixes) {
        if (c.startsWith(QLatin1String(p)))
            return true;
    }
    return false;
}

// Matches whole segments: for "/roles" it accepts "/roles" and "/roles/5" but not "/roles-x".
bool isOrBelow(const QString &r, const QString &route)
{
    return r == route || r.startsWith(route + QLatin1Char('/'));
}
} // namespace

MenuAccess MenuAccess::fromSession(const JwtApiService *session)
{
    MenuAccess access;
    // Without a session hasPermission stays empty, which the rights tests read as "no rights".
    if (!session)
        return access;
    // The function keeps the raw session pointer, so the MenuAccess must not be used after the
    // session is destroyed.
    access.hasPermission = [session](const QString &key) { return session->hasPermission(key); };
    const auto user = session->user();
    access.roleLabel = user ? user->roleLabel.value_or(QString()) : QString();
    access.homeRoute = session->homeRoute();
    return access;
}

bool MenuRules::has(const MenuAccess &access, const QString &key)
{
    // The first test must come first, because calling an empty std::function throws. An empty key
    // is never held.
    return access.hasPermission && !key.isEmpty() && access.hasPermission(key);
}

bool MenuRules::isBrindelUser(const MenuAccess &a)
{
    // Case and outer spaces are ignored, so " Brindel " counts. A role label without a permission
    // test, as when there is no session, does not.
    return a.hasPermission && a.roleLabel.toLower().trimmed() == QLatin1String("brindel");
}

bool MenuRules::isRoleRelatedRoute(const QString &r)
{
    return isOrBelow(r, QStringLiteral("/roles")) || isOrBelow(r, QStringLiteral("/assign-role-permission"));
}

bool MenuRules::isClasseDetailRoute(const QString &r)
{
    // The second test finds the page's class name anywhere in the route, for routes that are named
    // after the class instead of a path.
    return isOrBelow(r, QStringLiteral("/classe-detail")) || r.contains(QLatin1String("ClasseDetailView"));
}

bool MenuRules::isEleveDetailRoute(const QString &r)
{
    return isOrBelow(r, QStringLiteral("/eleve-detail")) || r.contains(QLatin1String("EleveDetailPage"));
}

bool MenuRules::isInscriptionDetailRoute(const QString &r)
{
    return isOrBelow(r, QStringLiteral("/inscription-detail")) || r.contains(QLatin1String("InscriptionDetailsPage"));
}

bool MenuRules::isInscriptionMenuRoute(const QString &r)
{
    // The list routes are compared exactly; "/inscriptions/12" is not accepted here but still
    // marks its entry through the last line of isMenuActive.
    return r == QLatin1String("/inscriptions") || r == QLatin1String("/inscriptions-multiple")
        || r == QLatin1String("/reinscriptions-multiple") || isInscriptionDetailRoute(r);
}

bool MenuRules::isScolariteDetailRoute(const QString &r)
{
    return isOrBelow(r, QStringLiteral("/scolarite-detail")) || r.contains(QLatin1String("ScolariteDetailsPage"));
}

bool MenuRules::isMenuActive(const QString &route, const QString &c)
{
    if (c == route)
        return true;
    // Only the exact route marks this entry; otherwise "/utilisateurs/connectes" would mark both
    // it and the entry below it. "/cartes-nfc" is cut off from the general rule in the same way.
    if (route == QLatin1String("/utilisateurs"))
        return false;
    if (route == QLatin1String("/utilisateurs/connectes"))
        return c.startsWith(QLatin1String("/utilisateurs/connectes/"));
    if (route == QLatin1String("/classes") && isClasseDetailRoute(c))
        return true;
    if (route == QLatin1String("/eleves") && isEleveDetailRoute(c))
        return true;
    if (route == QLatin1String("/inscriptions") && isInscriptionMenuRoute(c))
        return true;
    if (route == QLatin1String("/scolarites") && isScolariteDetailRoute(c))
        return true;
    if (route == QLatin1String("/roles") && isRoleRelatedRoute(c))
        return true;
    if (route == QLatin1String("/cartes-nfc"))
        return false;
    if (route == QLatin1String("/cartes-nfc/generer"))
        return c.startsWith(QLatin1String("/cartes-nfc/generer/"));
    // Each string starts with the empty one, so without this test an entry with no route would be
    // marked on any route beginning with "/".
    if (route.isEmpty())
        return false;
    // The character after the prefix must be a slash: "/notes" is marked for "/notes/3" but not
    // for "/notes-x". The size test keeps at() inside the string.
    return c.startsWith(route) && c.size() > route.size() && c.at(route.size()) == QLatin1Char('/');
}

bool MenuRules::isGroupActive(const QString &g, const QString &c)
{
    if (g == QLatin1String("/schools"))
        return c.startsWith(QLatin1String("/schools"));
    if (g == QLatin1String("/utilisateurs"))
        return c.startsWith(QLatin1String("/utilisateurs")) || isRoleRelatedRoute(c);
    if (g == QLatin1String("__sidebar_community__"))
        return startsWithAny(c, {"/enseignants", "/parents"});
    // The two predicates add what the prefixes miss: "/eleve-detail/4" does not start with
    // "/eleves", nor "/reinscriptions-multiple" with "/inscriptions".
    if (g == QLatin1String("/inscriptions"))
        return startsWithAny(c, {"/inscriptions", "/eleves"}) || isEleveDetailRoute(c) || isInscriptionMenuRoute(c);
    if (g == QLatin1String("/scolarites"))
        return startsWithAny(c, {"/scolarites", "/paiement-frais-inscription", "/paiement-frais-fourniture"})
            || isScolariteDetailRoute(c);
    if (g == QLatin1String("__sidebar_payroll__"))
        return startsWithAny(c, {"/types-prime", "/avances-salaire", "/salaires-personnel"});
    if (g == QLatin1String("/notes"))
        return startsWithAny(c, {"/notes", "/classement-resultats", "/planification-evaluations",
                                 "/evenements-scolaires", "/envois-notifications-personnel"});
    if (g == QLatin1String("/presence-eleves"))
        return startsWithAny(c, {"/presence-eleves", "/presence-eleve-pointer", "/presence-enseignants",
                                 "/presence-enseignant-pointer", "/biometrie-enrolement", "/biometrie-borne"});
    if (g == QLatin1String("/cartes-nfc"))
        return isOrBelow(c, QStringLiteral("/cartes-nfc"));
    if (g == QLatin1String("/depenses"))
        return startsWithAny(c, {"/depenses", "/petite-caise"});
    if (g == QLatin1String("/types-compte-journalier"))
        return startsWithAny(c, {"/types-compte-journalier", "/comptes-journalier", "/historiques-journaux-comptables"});
    if (g == QLatin1String("/transferts"))
        return startsWithAny(c, {"/transferts", "/transfert-classe", "/transfert-classe-form", "/transfert-ecole",
                                 "/transfert-ecole-form"});
    // "/classe-detail" needs its own place in the list because "/classes" is not a prefix of it.
    if (g == QLatin1String("/parametres"))
        return startsWithAny(c, {"/parametres", "/config-app", "/api-externes", "/djomy-integration",
                                 "/frais-scolarites", "/classes", "/matieres", "/groupes", "/sections", "/mentions",
                                 "/emploi-du-temps", "/frais-inscription", "/parametres-paiement", "/banques",
                                 "/signatures-cachets", "/entete-recu", "/classe-detail", "/ClasseDetailView",
                                 "/annees"});
    return false;
}

} // namespace app
