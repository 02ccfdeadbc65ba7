/*
 * Turns the raw group keys and sync statuses of waiting changes into the text, icons, colours and
 * rows the user reads. Category labels and icons come from one shared table, and a key missing
 * from it falls back to the key text and a default icon. Statuses are compared with two known
 * strings, and anything else is treated as an ordinary pending change. The detail rows are built
 * last, by combining these lookups with the item's own details and dropping repeated labels.
 * Nothing here keeps state apart from that table, which is filled on first use.
 */
#include "app/modules/pending_sync/widgets/pending_sync_labels.h"

#include "app/core/constants/dynamic_app_colors.h"
#include "app/services/sync/pending_sync_item.h"
#include "app/translations/app_translations.h"

#include <QHash>
#include <QSet>

namespace app {

namespace {

// One table entry. Either pointer may be null, so both lookups test the pointer as well as the key
// before using it.
struct Category {
    const char *label; // none: not translated
    // Null means the default icon: "role_permissions" has a label but ends up with "cloud-off".
    const char *icon;
};

// Returns a reference to the single table, so an iterator from one call can be compared with
// constEnd() from another. Returning a copy would make those comparisons invalid.
const QHash<QString, Category> &categories()
{
    static const QHash<QString, Category> table{
        {QStringLiteral("inscriptions"), {"settings_pending_cat_inscriptions", "school"}},
        {QStringLiteral("scolarites"), {"settings_pending_cat_scolarites", "wallet"}},
        {QStringLiteral("profile"), {"settings_pending_cat_profile", "user"}},
        {QStringLiteral("users"), {"settings_pending_cat_users", "users"}},
        {QStringLiteral("roles"), {"settings_pending_cat_roles", "shield"}},
        {QStringLiteral("role_permissions"), {"settings_pending_cat_role_permissions", nullptr}},
        {QStringLiteral("classes"), {"settings_pending_cat_classes", "tag"}},
        {QStringLiteral("groupes"), {"settings_pending_cat_groupes", "users"}},
        {QStringLiteral("matieres"), {"settings_pending_cat_matieres", "book"}},
        {QStringLiteral("annees"), {"settings_pending_cat_annees", "calendar"}},
        {QStringLiteral("parametres_paiement"), {"settings_pending_cat_paiement", "wallet"}},
        {QStringLiteral("frais_fournitures"), {nullptr, "briefcase"}},
        {QStringLiteral("frais_scolarite"), {"settings_pending_cat_frais", "wallet"}},
        {QStringLiteral("matiere_classe"), {"settings_pending_cat_matiere_classe", "menu"}},
        {QStringLiteral("sections"), {"settings_pending_cat_sections", "folder"}},
        {QStringLiteral("mentions"), {"settings_pending_cat_mentions", "star"}},
        {QStringLiteral("banques"), {"settings_pending_cat_banques", "building"}},
        {QStringLiteral("types_compte_journalier"), {"settings_pending_cat_types_compte_journalier", "folder"}},
        {QStringLiteral("comptes_journaliers"), {"settings_pending_cat_comptes_journaliers", "wallet"}},
        {QStringLiteral("petites_caisses"), {"settings_pending_cat_petites_caisses", "wallet"}},
        {QStringLiteral("depenses"), {"settings_pending_cat_depenses", "notes"}},
        {QStringLiteral("api_externes"), {"settings_pending_cat_api_externes", "globe"}},
        {QStringLiteral("cours"), {"settings_pending_cat_cours", "clock"}},
        {QStringLiteral("parametre_app"), {"settings_pending_cat_parametre_app", "settings"}},
        {QStringLiteral("salaires_personnel"), {"settings_pending_cat_salaires", "wallet"}},
        {QStringLiteral("avances_salaire"), {"settings_pending_cat_avances", "wallet"}},
        {QStringLiteral("planification_evaluations"), {"settings_pending_cat_planification_evaluations", "notes"}},
        {QStringLiteral("evenements_scolaires"), {"settings_pending_cat_evenements_scolaires", "calendar"}},
        {QStringLiteral("notes"), {"settings_pending_cat_notes", "star"}},
        {QStringLiteral("classement_resultats"), {"settings_pending_cat_classement", "chart"}},
    };
    return table;
}


} // namespace

QColor PendingSyncLabels::accent()
{
    // The navigation-bar colour of the school's theme when a theme source
    // is installed, the brand colour otherwise.
    return appColors().primary();
}

// Looks up a translation key and translates it at each call, so the table holds keys rather than
// finished text.
QString PendingSyncLabels::categoryLabel(const QString &key)
{
    // Handled before the lookup because this entry has a null label; without this test the user
    // would see the raw key "frais_fournitures".
    if (key == QLatin1String("frais_fournitures"))
        return QStringLiteral("Frais fournitures");
    const auto it = categories().constFind(key);
    if (it == categories().constEnd() || !it->label)
        return key;
    return t(it->label);
}

QString PendingSyncLabels::categoryIcon(const QString &key)
{
    const auto it = categories().constFind(key);
    // An unknown key and a known key without an icon are treated alike, so the result is never an
    // empty name.
    if (it == categories().constEnd() || !it->icon)
        return QStringLiteral("cloud-off");
    return QString::fromLatin1(it->icon);
}

// The last return covers every status other than "error" and "pending_delete", including an empty
// or unfamiliar one. statusColor and actionLabel fall back in the same way, so the three agree on
// any given item.
QString PendingSyncLabels::statusLabel(const QString &syncStatus)
{
    if (syncStatus == QLatin1String("error"))
        return t("settings_pending_status_error");
    if (syncStatus == QLatin1String("pending_delete"))
        return t("settings_pending_status_delete");
    return t("settings_pending_status_pending");
}

// Failures are red, deletions the darker orange and the rest the lighter orange, all read from the
// current theme at call time.
QColor PendingSyncLabels::statusColor(const QString &syncStatus)
{
    if (syncStatus == QLatin1String("error"))
        return red700();
    if (syncStatus == QLatin1String("pending_delete"))
        return orange800();
    return orange700();
}

// Words the operation, where statusLabel words the state. The two tests can stand in either order
// because a status equals at most one of the strings.
QString PendingSyncLabels::actionLabel(const QString &syncStatus)
{
    if (syncStatus == QLatin1String("pending_delete"))
        return t("settings_pending_action_delete");
    if (syncStatus == QLatin1String("error"))
        return t("settings_pending_action_error");
    return t("settings_pending_action_upsert");
}

// Converts to the machine's time zone before formatting: 23:30 UTC on 5 March reads 06/03 and
// 00:30 one hour ahead of UTC. An invalid date gives an empty string.
QString PendingSyncLabels::dateTimeText(const QDateTime &value)
{
    return value.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QList<QPair<QString, QString>> PendingSyncLabels::detailRows(const QString &groupKey, const PendingSyncItem &item)
{
    QList<QPair<QString, QString>> rows;
    rows.append({t("settings_pending_detail_category"), categoryLabel(groupKey)});
    rows.append({t("settings_pending_detail_action"), actionLabel(item.syncStatus)});
    rows.append({t("settings_pending_detail_status"), statusLabel(item.syncStatus)});
    // Optional rows are left out altogether when there is no value, rather than shown blank.
    if (item.localId && !item.localId->isEmpty())
        rows.append({t("settings_pending_detail_local_id"), *item.localId});
    if (item.createdAt)
        rows.append({t("settings_pending_detail_created"), dateTimeText(*item.createdAt)});
    // The item's own details go in after the fixed rows, so in the filter below a fixed row wins
    // over a detail with the same label.
    rows.append(item.details);
    QList<QPair<QString, QString>> out;
    QSet<QString> seen;
    for (const auto &row : rows) {
        // Only the label decides, not the value: after "Statut", a later row labelled "statut" is
        // dropped even if its text differs. The surviving row keeps its original capitals and
        // position.
        const QString label = row.first.toLower();
        if (seen.contains(label))
            continue;
        seen.insert(label);
        out.append(row);
    }
    return out;
}

} // namespace app
