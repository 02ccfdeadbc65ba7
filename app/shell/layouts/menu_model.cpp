/*
 * Turns the features' declared entries into the menu one user sees. Start-up hands the
 * declarations to installEntries, which keeps them in one list for the whole program; build then
 * walks the fixed sections, filters the declarations by rights and by route, and wraps the
 * survivors in groups where the section asks for it. Rights are judged through MenuRules, and a
 * group's route serves later as the key of its activity rule. Entries must be installed before the
 * short form of build is called, or only the home entry and the gap can come out.
 */
#include "app/shell/layouts/menu_model.h"

#include <QStringList>

namespace app {

namespace {
QList<MenuEntryDecl> &installedMenuEntries()
{
    // A local static is created on first use, so it is ready even for a caller that runs during
    // static initialisation.
    static QList<MenuEntryDecl> entries;
    return entries;
}

MenuItem itemOfEntry(const MenuEntryDecl &entry)
{
    MenuItem m;
    m.kind = MenuItem::Kind::Entry;
    m.titleKey = entry.titleKey;
    m.route = entry.route;
    m.action = entry.action;
    m.icon = entry.icon;
    m.identity = entry.identity;
    return m;
}

MenuSection menuGroup(const char *id, const char *titleKey, const char *icon, const char *route)
{
    return {QString::fromUtf8(id), true, QString::fromUtf8(titleKey), QString::fromUtf8(icon), QString::fromUtf8(route)};
}

MenuSection menuPlace(const char *id)
{
    return {QString::fromUtf8(id), false, {}, {}, {}};
}
} // namespace

const QList<MenuSection> &MenuModel::sections()
{
    // Order here is order on screen. A group's route must match a branch of
    // MenuRules::isGroupActive, otherwise the group is never marked; the "__sidebar_…__" values
    // exist only as such keys.
    static const QList<MenuSection> list{
        menuGroup("schools", "nav_schools_management", "apartment", "/schools"),
        menuGroup("users", "nav_users", "admin_panel_settings", "/utilisateurs"),
        menuGroup("community", "nav_community", "groups_2", "__sidebar_community__"),
        menuGroup("inscriptions", "nav_inscriptions_management", "how_to_reg", "/inscriptions"),
        menuPlace("finances_overview"),
        menuGroup("scolarites", "nav_scolarites", "payments", "/scolarites"),
        menuGroup("payroll", "nav_payroll_management", "account_balance", "__sidebar_payroll__"),
        menuGroup("grades", "nav_grades_management", "menu_book", "/notes"),
        menuGroup("attendance", "nav_attendance_management", "event_available", "/presence-eleves"),
        menuGroup("cartes_nfc", "cartes_nfc_title", "badge", "/cartes-nfc"),
        menuGroup("expenses", "nav_expenses_management", "account_balance_wallet", "/depenses"),
        menuGroup("daily_accounts", "nav_daily_accounts", "receipt_long", "/types-compte-journalier"),
        menuPlace("document_types"),
        menuGroup("transfers", "nav_transfers_management", "swap_horiz", "/transferts"),
        menuGroup("settings", "nav_settings", "tune", "/parametres"),
    };
    return list;
}

void MenuModel::installEntries(QList<MenuEntryDecl> entries)
{
    // Replaces the whole list, so a second call drops the entries of the first.
    installedMenuEntries() = std::move(entries);
}

const QList<MenuEntryDecl> &MenuModel::installedEntries()
{
    return installedMenuEntries();
}

bool MenuModel::allows(const MenuEntryDecl &entry, const MenuAccess &access)
{
    if (entry.brindelOnly && !MenuRules::isBrindelUser(access))
        return false;
    // Lists are joined by "and", keys inside a list by "or": with {{a, b}, {c}} a user holding b
    // and c passes, one holding a and b fails on the second list. An empty inner list can't be met
    // and hides the entry.
    for (const QStringList &anyOf : entry.keys) {
        bool held = false;
        for (const QString &key : anyOf)
            held = held || MenuRules::has(access, key);
        if (!held)
            return false;
    }
    return true;
}

QList<MenuItem> MenuModel::build(const MenuAccess &access, const RouteExists &routeExists)
{
    return build(installedEntries(), access, routeExists);
}

QList<MenuItem> MenuModel::build(const QList<MenuEntryDecl> &entries, const MenuAccess &a,
                                 const RouteExists &routeExists)
{
    const auto shown = [&](const MenuEntryDecl &e) {
        // An empty routeExists counts as "every route has a page"; testing it first also avoids
        // calling an empty function, which would throw.
        return allows(e, a) && (!routeExists || routeExists(e.route));
    };
    QList<MenuItem> out;
    // Home is not a declared entry and needs no key. It keeps the default action, Push, while
    // declared entries default to Routine.
    MenuItem home;
    home.titleKey = QStringLiteral("nav_dashboard");
    home.icon = QStringLiteral("dashboard");
    home.identity = QStringLiteral("menu_home_");
    home.route = a.homeRoute;
    if (!routeExists || routeExists(home.route))
        out.append(home);
    MenuItem gap;
    gap.kind = MenuItem::Kind::Gap;
    out.append(gap);

    for (const MenuSection &section : sections()) {
        QList<MenuItem> items;
        // Entries keep the order of the list passed in, since `after` is not read here. One whose
        // section id matches no section is left out.
        for (const MenuEntryDecl &e : entries) {
            if (e.section == section.id && shown(e))
                items.append(itemOfEntry(e));
        }
        if (!section.grouped) {
            out.append(items);
            continue;
        }
        if (items.isEmpty())
            continue;
        MenuItem g;
        g.kind = MenuItem::Kind::Group;
        g.titleKey = section.titleKey;
        g.icon = section.icon;
        g.route = section.route;
        g.children = std::move(items);
        out.append(std::move(g));
    }
    return out;
}

QStringList MenuModel::allRoutes(const MenuAccess &access)
{
    QStringList routes;
    // The empty RouteExists switches the page test off, but the user's keys still filter. Group
    // routes are skipped because some are only keys, and a route declared twice appears twice.
    for (const MenuItem &item : build(access, {})) {
        if (item.kind == MenuItem::Kind::Entry)
            routes << item.route;
        for (const MenuItem &child : item.children)
            routes << child.route;
    }
    return routes;
}

} // namespace app
