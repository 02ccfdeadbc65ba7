/*
 * Builds the declaration of the synchronised families that have no feature of their own yet: the
 * groups of the pending-changes view, the tables a discard covers and the tables that are
 * synchronised. It only fills a value and returns it, touching no database.
 */
#include "app/startup/sync_engine_feature.h"

namespace app {

FeatureModule syncEngineFeature()
{
    FeatureModule f;
    // In the groups below, the number after each name is its place in the view. The values rise
    // with gaps, such as 20 and then 160, so groups declared by other features can fall between
    // them.
    f.name = QStringLiteral("sync_engine");
    // The view's groups in their place: queues first, then the tables the
    // structure, finance and planning families push.
    f.pendingGroups = {
        {QStringLiteral("inscriptions"), 10},
        {QStringLiteral("scolarites"), 20},
        {QStringLiteral("mentions"), 160},
        {QStringLiteral("banques"), 170},
        {QStringLiteral("transferts_classe"), 200},
        {QStringLiteral("transferts_ecole"), 210},
        {QStringLiteral("petites_caisses"), 230},
        {QStringLiteral("depenses"), 240},
        {QStringLiteral("api_externes"), 250},
        {QStringLiteral("salaires_personnel"), 280},
        {QStringLiteral("avances_salaire"), 290},
        {QStringLiteral("planification_evaluations"), 300},
        {QStringLiteral("evenements_scolaires"), 310},
        {QStringLiteral("notes"), 320},
        {QStringLiteral("classement_resultats"), 330},
    };
    // These are table names, which can differ from the group names above: the group "notes" stands
    // beside the table "pending_notes". The synchronised list further down is built from this one,
    // so a table added here is synchronised as well: 19 entries here and 6 more there make 25.
    f.discardTables = {
        QStringLiteral("mentions"),
        QStringLiteral("banques"),
        QStringLiteral("api_externes"),
        QStringLiteral("salaires_personnel"),
        QStringLiteral("avances_salaire"),
        QStringLiteral("petites_caisses"),
        QStringLiteral("depenses"),
        QStringLiteral("types_prime"),
        QStringLiteral("transferts"),
        QStringLiteral("pending_inscriptions"),
        QStringLiteral("inscriptions"),
        QStringLiteral("scolarites"),
        QStringLiteral("pending_paiements_scolarite"),
        QStringLiteral("paiements_inscription"),
        QStringLiteral("finances_dashboard_cache"),
        QStringLiteral("planification_evaluations"),
        QStringLiteral("evenements_scolaires"),
        QStringLiteral("pending_notes"),
        QStringLiteral("pending_classement_resultats"),
    };
    // Synchronised too, but kept out of the discard on purpose: attendance,
    // the biometric queue, and the marks and rankings caches.
    f.syncedTables = f.discardTables + QStringList{
        QStringLiteral("pending_presence_eleves"),
        QStringLiteral("pending_presence_biometrique"),
        QStringLiteral("presence_eleves"),
        QStringLiteral("presence_enseignants"),
        QStringLiteral("classement_resultats_cache"),
        QStringLiteral("notes_list_cache"),
    };
    return f;
}

} // namespace app
