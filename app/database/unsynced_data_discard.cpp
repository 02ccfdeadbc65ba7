#include "app/database/unsynced_data_discard.h"

#include "app/database/database_log.h"
#include "app/database/daos/synced_table_config.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"

namespace app {

const QStringList &UnsyncedDataDiscard::tables()
{
    // Attendance, biometric, user-scope tables, keyed caches and drafts are
    // left alone on purpose.
    static const QStringList list{
        QStringLiteral("users"),
        QStringLiteral("roles"),
        QStringLiteral("permissions"),
        QStringLiteral("role_permission"),
        QStringLiteral("classes"),
        QStringLiteral("groupes"),
        QStringLiteral("matieres"),
        QStringLiteral("annees"),
        QStringLiteral("parametres_paiement"),
        QStringLiteral("frais_fournitures"),
        QStringLiteral("parametre_frais_scolarite"),
        QStringLiteral("matiere_classe"),
        QStringLiteral("sections"),
        QStringLiteral("mentions"),
        QStringLiteral("banques"),
        QStringLiteral("api_externes"),
        QStringLiteral("cours"),
        QStringLiteral("parametre_app"),
        QStringLiteral("salaires_personnel"),
        QStringLiteral("avances_salaire"),
        QStringLiteral("petites_caisses"),
        QStringLiteral("depenses"),
        QStringLiteral("types_compte_journalier"),
        QStringLiteral("comptes_journaliers"),
        QStringLiteral("historiques_journaux_comptables"),
        QStringLiteral("types_document"),
        QStringLiteral("types_prime"),
        QStringLiteral("transferts"),
        QStringLiteral("pending_inscriptions"),
        QStringLiteral("inscriptions"),
        QStringLiteral("eleves"),
        QStringLiteral("scolarites"),
        QStringLiteral("pending_paiements_scolarite"),
        QStringLiteral("paiements_inscription"),
        QStringLiteral("finances_dashboard_cache"),
        QStringLiteral("planification_evaluations"),
        QStringLiteral("evenements_scolaires"),
        QStringLiteral("pending_notes"),
        QStringLiteral("pending_classement_resultats"),
        QStringLiteral("schools"),
    };
    return list;
}

qint64 UnsyncedDataDiscard::run(SqliteConnection &db)
{
    UnitOfWork unit(db);
    qint64 count = 0;
    for (const QString &table : tables()) {
        if (!db.tableExists(table))
            continue;
        // Waiting, refused, or in a push of a queue when the process ended.
        count += db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 OR %3 OR sync_status = 'syncing'")
                                .arg(SqliteConnection::quoteIdentifier(table), SyncedTableConfig::waitingCondition(),
                                     SyncedTableConfig::refusedCondition()));
    }
    if (db.tableExists(QStringLiteral("sync_queue")))
        count += db.execute(QStringLiteral("DELETE FROM sync_queue"));
    unit.commit();
    DatabaseLog::info(QStringLiteral("🧹 AppDatabase: %1 ligne(s) locale(s) non synchronisée(s) effacée(s)").arg(count));
    return count;
}

} // namespace app
