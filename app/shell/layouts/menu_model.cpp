#include "app/shell/layouts/menu_model.h"

#include <QStringList>

namespace app {

namespace {
using Kind = MenuItem::Kind;
using Action = MenuItem::Action;

MenuItem entry(const char *key, const char *route, Action action, const char *icon = "", const char *identity = "")
{
    MenuItem m;
    m.kind = Kind::Entry;
    m.titleKey = QString::fromUtf8(key);
    m.route = QString::fromUtf8(route);
    m.action = action;
    m.icon = QString::fromUtf8(icon);
    m.identity = QString::fromUtf8(identity);
    return m;
}

MenuItem group(const char *key, const char *icon, const char *route)
{
    MenuItem m;
    m.kind = Kind::Group;
    m.titleKey = QString::fromUtf8(key);
    m.icon = QString::fromUtf8(icon);
    m.route = QString::fromUtf8(route);
    return m;
}

QString k(const char *key)
{
    return QString::fromUtf8(key);
}
} // namespace

QList<MenuItem> MenuModel::build(const MenuAccess &a, const RouteExists &routeExists)
{
    const auto has = [&](const char *key) { return MenuRules::has(a, k(key)); };
    const auto exists = [&](const QString &route) { return !routeExists || routeExists(route); };
    QList<MenuItem> out;
    // Adds an entry when its gate holds and its page exists.
    const auto add = [&](QList<MenuItem> &list, bool gate, MenuItem item) {
        if (gate && exists(item.route))
            list.append(std::move(item));
    };
    const auto addGroup = [&](MenuItem g, QList<MenuItem> children) {
        if (children.isEmpty())
            return;
        g.children = std::move(children);
        out.append(std::move(g));
    };

    MenuItem home = entry("nav_dashboard", "", Action::Push, "dashboard", "menu_home_");
    home.route = a.homeRoute;
    add(out, true, home);
    MenuItem gap;
    gap.kind = Kind::Gap;
    out.append(gap);

    {
        QList<MenuItem> c;
        add(c, has("afficher_ecole"), entry("nav_schools_list", "/schools", Action::Routine));
        addGroup(group("nav_schools_management", "apartment", "/schools"), c);
    }
    {
        QList<MenuItem> c;
        add(c, has("afficher_utilisateur"), entry("nav_users_list", "/utilisateurs", Action::Routine));
        add(c, has("afficher_utilisateur"), entry("nav_users_connected", "/utilisateurs/connectes", Action::Push));
        add(c, has("afficher_role"), entry("nav_roles", "/roles", Action::Push));
        addGroup(group("nav_users", "admin_panel_settings", "/utilisateurs"), c);
    }
    {
        QList<MenuItem> c;
        add(c, has("afficher_enseignant"), entry("nav_enseignants_list", "/enseignants", Action::Routine));
        add(c, has("afficher_utilisateur"), entry("nav_parents_list", "/parents", Action::Routine));
        addGroup(group("nav_community", "groups_2", "__sidebar_community__"), c);
    }
    {
        QList<MenuItem> c;
        add(c, has("afficher_inscription"), entry("nav_inscription", "/inscriptions", Action::Routine));
        add(c, has("afficher_eleve"), entry("nav_students_list", "/eleves", Action::Routine));
        addGroup(group("nav_inscriptions_management", "how_to_reg", "/inscriptions"), c);
    }
    add(out, MenuRules::canAfficherVueEnsembleFinances(a),
        entry("nav_finances_vue_ensemble", "/finances-vue-ensemble", Action::Push, "dashboard"));
    {
        QList<MenuItem> c;
        add(c, has("afficher_paiement_scolarite"), entry("nav_scolarites_list", "/scolarites", Action::Routine));
        add(c, has("afficher_paiement_inscription"),
            entry("nav_payment_inscription_fees", "/paiement-frais-inscription", Action::Routine));
        add(c, has("afficher_paiement_frais_fourniture"),
            entry("nav_payment_fourniture_fees", "/paiement-frais-fourniture", Action::Routine));
        addGroup(group("nav_scolarites", "payments", "/scolarites"), c);
    }
    {
        QList<MenuItem> c;
        add(c, has("afficher_type_prime"), entry("nav_types_prime", "/types-prime", Action::Routine));
        add(c, has("afficher_avance_salaire"), entry("nav_avances_salaire", "/avances-salaire", Action::Routine));
        add(c, has("afficher_paiement_personnel"),
            entry("nav_salaires_personnel", "/salaires-personnel", Action::Routine));
        add(c, has("afficher_paiement_personnel"), entry("nav_etats_salaire", "/paiements-personnel", Action::Routine));
        addGroup(group("nav_payroll_management", "account_balance", "__sidebar_payroll__"), c);
    }
    {
        QList<MenuItem> c;
        add(c, has("afficher_note"), entry("nav_grades_list", "/notes", Action::Routine));
        add(c, has("afficher_resultat"), entry("nav_results_list", "/classement-resultats", Action::Routine));
        add(c, has("afficher_envoi_notification_personnel"),
            entry("nav_notifications_groupees", "/envois-notifications-personnel", Action::Routine));
        addGroup(group("nav_grades_management", "menu_book", "/notes"), c);
    }
    {
        QList<MenuItem> c;
        add(c, MenuRules::canAfficherPointage(a), entry("presence_eleve_title", "/presence-eleves", Action::Push));
        add(c, MenuRules::canAfficherPointage(a),
            entry("presence_enseignant_title", "/presence-enseignants", Action::Push));
        add(c, MenuRules::canSaisirPointage(a), entry("presence_pointer", "/presence-eleve-pointer", Action::Push));
        add(c, MenuRules::canSaisirPointage(a),
            entry("presence_enseignant_pointer", "/presence-enseignant-pointer", Action::Push));
        addGroup(group("nav_attendance_management", "event_available", "/presence-eleves"), c);
    }
    if (has("afficher_carte_nfc") || has("afficher_eleve")) {
        QList<MenuItem> c;
        add(c, true, entry("cartes_nfc_dashboard", "/cartes-nfc", Action::Push));
        add(c, has("créer_carte_nfc") || has("modifier_carte_nfc") || has("créer_eleve"),
            entry("cartes_nfc_generate", "/cartes-nfc/generer", Action::Push));
        addGroup(group("cartes_nfc_title", "badge", "/cartes-nfc"), c);
    }
    {
        QList<MenuItem> c;
        add(c, has("afficher_depense"), entry("nav_expenses_list", "/depenses", Action::Push));
        add(c, has("afficher_petite_caise"), entry("nav_petty_cash", "/petite-caise", Action::Push));
        addGroup(group("nav_expenses_management", "account_balance_wallet", "/depenses"), c);
    }
    {
        QList<MenuItem> c;
        add(c, has("afficher_type_compte_journalier"),
            entry("nav_daily_account_types", "/types-compte-journalier", Action::Push));
        add(c, has("afficher_compte_journalier"),
            entry("nav_daily_accounts_list", "/comptes-journalier", Action::Push));
        add(c, has("afficher_compte_journalier"),
            entry("nav_historique_journaux_comptables", "/historiques-journaux-comptables", Action::Push));
        addGroup(group("nav_daily_accounts", "receipt_long", "/types-compte-journalier"), c);
    }
    add(out, has("afficher_type_document"),
        entry("nav_document_types", "/types-document", Action::Routine, "description"));
    {
        QList<MenuItem> c;
        add(c, has("afficher_transfert_classe"),
            entry("transferts_submenu_classe", "/transfert-classe", Action::Routine));
        add(c, has("afficher_transfert_ecole"), entry("transferts_submenu_ecole", "/transfert-ecole", Action::Routine));
        addGroup(group("nav_transfers_management", "swap_horiz", "/transferts"), c);
    }
    {
        QList<MenuItem> c;
        add(c, has("afficher_configuration"),
            entry("nav_general_settings", "/config-app", Action::Routine, "", "submenu_config_"));
        add(c, has("afficher_signature_cachet") || has("afficher_configuration"),
            entry("nav_signatures_cachets", "/signatures-cachets", Action::Routine));
        add(c, has("afficher_entete_recu") || has("afficher_configuration"),
            entry("nav_entete_recu", "/entete-recu", Action::Routine));
        add(c, has("afficher_matiere"), entry("nav_subjects", "/matieres", Action::Routine));
        add(c, has("afficher_classe"), entry("nav_classes", "/classes", Action::Routine));
        add(c, has("afficher_groupe"), entry("nav_groups", "/groupes", Action::Routine));
        add(c, has("afficher_section"), entry("nav_sections", "/sections", Action::Routine));
        add(c, has("afficher_mention"), entry("nav_mentions", "/mentions", Action::Routine));
        add(c, has("afficher_emploi_du_temps"), entry("nav_emploi_du_temps", "/emploi-du-temps", Action::Routine));
        add(c, has("afficher_frais_scolarite"), entry("nav_school_fees", "/frais-scolarites", Action::Routine));
        add(c, has("afficher_banque"), entry("nav_banques", "/banques", Action::Routine));
        add(c, MenuRules::isBrindelUser(a) && has("afficher_version_app"),
            entry("nav_app_versions", "/app-versions", Action::Routine));
        add(c, has("afficher_api_externe"), entry("nav_api_externe", "/api-externes", Action::Routine));
        addGroup(group("nav_settings", "tune", "/parametres"), c);
    }
    return out;
}

QStringList MenuModel::allRoutes(const MenuAccess &access)
{
    QStringList routes;
    for (const MenuItem &item : build(access, {})) {
        if (item.kind == Kind::Entry)
            routes << item.route;
        for (const MenuItem &child : item.children)
            routes << child.route;
    }
    return routes;
}

} // namespace app
