/*
 * Walks a database of an earlier schema version up to the current one. The version read at the
 * start decides which steps apply, and they run in ascending order on one connection, so a step
 * can rely on the tables and columns that lower ones left behind. Two kinds of step are mixed:
 * critical ones log and rethrow, which ends the upgrade, while guarded ones log the failure and
 * let the next step run. Table layouts come from SchemaCatalog, statements go through
 * SchemaWriter, and from version 21 on most of the work is handed to the repeatable steps of
 * SchemaRepair. Because the catalog describes present tables, early steps strip the columns that
 * higher steps add.
 */
#include "app/database/schema/schema_upgrade.h"

#include "app/database/schema/schema_catalog.h"
#include "app/database/schema/schema_repair.h"
#include "app/database/schema/schema_writer.h"

#include "app/database/database_log.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_error.h"

namespace app {

namespace {

using Origin = TableSchema::IndexOrigin;

QString migrated(int version)
{
    return QStringLiteral("✅ Migration de la base de données vers la version %1 réussie").arg(version);
}

// Ends with a colon and a space because the SQLite error text is appended directly. The later
// column steps also use it as a plain warning prefix, so this line in the log does not by itself
// mean that the upgrade stopped.
QString failedTo(int version)
{
    return QStringLiteral("❌ Erreur lors de la migration vers la version %1: ").arg(version);
}

// SQLite reports an existing column with its general error code, so only the message text
// ("duplicate column name: ...") tells this case from a real failure. Lowercasing keeps the test
// independent of the letter case.
bool isDuplicateColumn(const SqliteError &e) { return e.message().toLower().contains(QLatin1String("duplicate column")); }

} // namespace

SchemaUpgrade::SchemaUpgrade(SqliteConnection &db) : m_db(db) {}

void SchemaUpgrade::critical(const QString &failurePrefix, const QString &successLine,
                             const std::function<void()> &step)
{
    // Only SqliteError is logged here; another exception type passes through without a line. The
    // rethrow leaves run() at once, so no higher step works on a half-built schema, and the
    // success line is reached only when the step returned normally.
    try {
        step();
    } catch (const SqliteError &e) {
        DatabaseLog::warning(failurePrefix + e.message());
        throw;
    }
    DatabaseLog::info(successLine);
}

void SchemaUpgrade::createEarlierLayout(const char *table, const QStringList &laterColumns)
{
    SchemaWriter writer(m_db);
    // The omitted columns are those that a higher step adds with ALTER TABLE. For a table that
    // already exists, IF NOT EXISTS makes the creation a no-op: its columns stay as they are, and
    // only absent indexes are added.
    const TableSchema schema = SchemaCatalog::table(table).withoutColumns(laterColumns);
    writer.createTable(schema, true);
    writer.createIndexes(schema, Origin::WithTable, true);
}

bool SchemaUpgrade::addColumnLogged(const QString &alterSql, const QString &failurePrefix)
{
    try {
        m_db.exec(alterSql);
        return true;
    } catch (const SqliteError &e) {
        // A duplicate column and a real failure both return false, and only the latter is logged.
        // Callers therefore read true as "this call changed the table", not as "the column is
        // there".
        if (!isDuplicateColumn(e))
            DatabaseLog::warning(failurePrefix + e.message());
        return false;
    }
}

void SchemaUpgrade::addMatiereNomColumns(bool detailedFailures)
{
    SchemaWriter::guarded(QStringLiteral("⚠️ Erreur lors de l'ajout des colonnes matiere_* à matiere_classe: "), [&] {
        if (!m_db.tableExists(QStringLiteral("matiere_classe")))
            return;
        const TableSchema &schema = SchemaCatalog::table("matiere_classe");
        for (const QString &column :
             {QStringLiteral("matiere_nom"), QStringLiteral("matiere_code"), QStringLiteral("matiere_description")}) {
            // The try block sits inside the loop so that one column that is already there does not
            // keep the other two from being tried.
            try {
                m_db.exec(schema.addColumnSql(column));
                DatabaseLog::info(QStringLiteral("✅ Colonne %1 ajoutée à matiere_classe").arg(column));
            } catch (const SqliteError &e) {
                const QString lower = e.message().toLower();
                const bool exists = lower.contains(QLatin1String("duplicate column")) ||
                                    lower.contains(QLatin1String("already exists")) ||
                                    lower.contains(QStringLiteral("column %1 already exists").arg(column));
                // Without detailedFailures every failure gets the information line. With it, the
                // message decides: a text saying that the column exists gives the information
                // line, any other text a warning that carries the error. Neither case throws, so
                // the upgrade continues.
                if (!detailedFailures || exists)
                    DatabaseLog::info(QStringLiteral("ℹ️ Colonne %1 existe déjà").arg(column));
                else
                    DatabaseLog::warning(QStringLiteral("⚠️ Erreur lors de l'ajout de %1: %2").arg(column, e.message()));
            }
        }
    });
}

void SchemaUpgrade::createRolesTable()
{
    // The layout of version 11 has no instance_nom, so the column is taken out of the present
    // description before the table is created.
    const TableSchema schema = SchemaCatalog::table("roles").withoutColumns({QStringLiteral("instance_nom")});
    SchemaWriter writer(m_db);
    try {
        if (!m_db.tableExists(schema.name())) {
            writer.createTable(schema, false);
            writer.createIndexes(schema, Origin::WithTable, false);
            DatabaseLog::info(QStringLiteral("✅ Table roles créée avec succès (migration version 11)"));
        } else {
            DatabaseLog::info(QStringLiteral("ℹ️ Table roles existe déjà, pas besoin de la créer"));
        }
    } catch (const SqliteError &e) {
        DatabaseLog::warning(QStringLiteral("⚠️ Erreur lors de la création de la table roles: ") + e.message());
        // The second attempt uses IF NOT EXISTS throughout, so it can finish what the first one
        // left. If the table was created but an index failed, the table is skipped now and the
        // indexes are tried again. A second failure is only logged: roles cannot stop the upgrade.
        SchemaWriter::guarded(QStringLiteral("❌ Erreur critique lors de la création de la table roles: "), [&] {
            writer.createTable(schema, true);
            writer.createIndexes(schema, Origin::WithTable, true);
            DatabaseLog::info(QStringLiteral("✅ Table roles créée avec IF NOT EXISTS (fallback)"));
        });
    }
}

void SchemaUpgrade::ensureUsersTableExists()
{
    // Runs at the end of every upgrade, whatever the starting version. After step 2 the table is
    // normally there and the check returns at once; it matters for a database at version 2 or
    // higher that has no users table. A failure is logged and does not undo the steps before it.
    SchemaWriter::guarded(QStringLiteral("⚠️ Erreur lors de la vérification/création de la table users: "), [&] {
        if (m_db.tableExists(QStringLiteral("users")))
            return;
        SchemaWriter writer(m_db);
        const TableSchema &schema = SchemaCatalog::table("users");
        writer.createTable(schema.withoutColumns({QStringLiteral("instance_name")}), false);
        writer.createIndex(schema, QStringLiteral("idx_users_email"), true);
        writer.createIndex(schema, QStringLiteral("idx_users_uuid"), true);
        DatabaseLog::info(QStringLiteral("✅ Table users créée (elle n'existait pas)"));
    });
}

void SchemaUpgrade::run(int oldVersion)
{
    SchemaWriter writer(m_db);
    SchemaRepair repair(m_db);
    // Compares with the starting version, which does not change during the run. A database at
    // version 56 skips up to below(56), since 56 < 56 is false, then runs 57 to 62 in order. A new
    // step belongs after the existing ones with a higher threshold.
    const auto below = [oldVersion](int threshold) { return oldVersion < threshold; };
    // The literals hold accents and symbols in UTF-8, hence the explicit conversion. It logs
    // without condition, so whether a line depends on the result is up to the place of the call.
    const auto logAfter = [](const char *line) { DatabaseLog::info(QString::fromUtf8(line)); };

    if (below(2)) {
        // The first layout of users cannot be carried over: its rows go and
        // the next pull of the synchronisation brings the users back.
        critical(QStringLiteral("❌ Erreur lors de la migration: "), migrated(2), [&] {
            const TableSchema &schema = SchemaCatalog::table("users");
            m_db.exec(QStringLiteral("DROP TABLE IF EXISTS users"));
            // instance_name is left out because it comes with step 43. The plain CREATE TABLE is
            // right after the DROP: the name must be free at this point, and an error here ends
            // the upgrade, so the dropped rows come back with the caller's rollback.
            writer.createTable(schema.withoutColumns({QStringLiteral("instance_name")}), false);
            writer.createIndex(schema, QStringLiteral("idx_users_email"), true);
            writer.createIndex(schema, QStringLiteral("idx_users_uuid"), true);
        });
    }
    if (below(3)) {
        critical(failedTo(3), migrated(3), [&] {
            // The year columns belong to step 45 and the class columns to step 51, so a table
            // created here starts without them.
            createEarlierLayout("parametres_paiement", {QStringLiteral("annee_id"), QStringLiteral("annee_label"),
                                                        QStringLiteral("classe_id"), QStringLiteral("classe_nom")});
        });
    }
    if (below(4))
        critical(failedTo(4), migrated(4), [&] { createEarlierLayout("annees"); });
    if (below(5)) {
        critical(failedTo(5), migrated(5), [&] {
            createEarlierLayout("classes");
            // This layout still contains ordre and exclure_moyenne. For a database that gets the
            // table here, the ADD COLUMN of steps 16 and 20 then meets a duplicate column, which
            // addColumnLogged passes over silently.
            const TableSchema schema = SchemaCatalog::table("matiere_classe").withoutColumns(
                {QStringLiteral("session"), QStringLiteral("option_lycee"), QStringLiteral("competences_json")});
            writer.createTable(schema, true);
            // If the table was there before this step, CREATE TABLE changed nothing and these
            // ALTER statements are what brings the three columns in. The indexes follow
            // afterwards, since an index can only name columns that exist.
            for (const QString &column :
                 {QStringLiteral("matiere_nom"), QStringLiteral("matiere_code"), QStringLiteral("matiere_description")}) {
                try {
                    m_db.exec(schema.addColumnSql(column));
                } catch (const SqliteError &) {
                    // Present already in the layout just created.
                }
            }
            writer.createIndexes(schema, Origin::WithTable, true);
        });
    }
    if (below(6)) {
        critical(failedTo(6), migrated(6), [&] {
            // Takes effect on the columns only when the table is absent, for instance in a
            // database at version 5 that lacks it. One that has just passed step 5 keeps the table
            // made there, along with its ordre and exclure_moyenne columns.
            createEarlierLayout("matiere_classe", {QStringLiteral("session"), QStringLiteral("option_lycee"),
                                                   QStringLiteral("ordre"), QStringLiteral("exclure_moyenne"),
                                                   QStringLiteral("competences_json")});
        });
    }
    if (below(7)) {
        critical(failedTo(7), migrated(7), [&] { createEarlierLayout("groupes"); });
        addMatiereNomColumns(false);
    }
    if (below(8)) {
        // A database below version 7 has already been through this call in the step above. The
        // second pass then finds the columns and logs that they exist, and the groupes creation
        // that follows is likewise a no-op.
        addMatiereNomColumns(true);
        critical(failedTo(8), migrated(8), [&] { createEarlierLayout("groupes"); });
    }
    if (below(9)) {
        critical(failedTo(9), migrated(9), [&] {
            // The three remise columns come with step 18 and montants_tranches with step 46. A
            // database at version 8 thus gets the short table here and the four columns further
            // down in the same run.
            createEarlierLayout("parametre_frais_scolarite",
                                {QStringLiteral("montants_tranches"), QStringLiteral("remise_annuelle"),
                                 QStringLiteral("remise_famille"), QStringLiteral("remise_normale")});
        });
    }
    if (below(10))
        critical(failedTo(10), migrated(10), [&] { createEarlierLayout("matieres"); });
    if (below(11))
        createRolesTable();
    if (below(12)) {
        // Both tables share one guard: if permissions fails, role_permission is not attempted, and
        // the success line is logged only when both went through. The upgrade goes on either way.
        if (SchemaWriter::guarded(
                QStringLiteral("⚠️ Erreur lors de la création des tables permissions et role_permission: "), [&] {
                    createEarlierLayout("permissions");
                    createEarlierLayout("role_permission");
                }))
            logAfter("✅ Tables permissions et role_permission créées avec succès");
    }
    if (below(13)) {
        // The return in the lambda leaves this step alone, not the ladder: an absent table counts
        // as nothing to do. addColumnLogged handles ALTER failures itself, so the guard catches
        // what escapes it, such as an error from the table check.
        SchemaWriter::guarded(QStringLiteral("⚠️ Migration matiere_classe session/option_lycee: "), [&] {
            if (!m_db.tableExists(QStringLiteral("matiere_classe")))
                return;
            addColumnLogged(QStringLiteral("ALTER TABLE matiere_classe ADD COLUMN session TEXT"),
                            QStringLiteral("⚠️ Erreur ajout session: "));
            addColumnLogged(QStringLiteral("ALTER TABLE matiere_classe ADD COLUMN option_lycee TEXT"),
                            QStringLiteral("⚠️ Erreur ajout option_lycee: "));
            logAfter("✅ Colonnes session et option_lycee ajoutées à matiere_classe");
        });
    }
    if (below(14)) {
        SchemaWriter::guarded(QStringLiteral("⚠️ Migration matiere_classe competences_json: "), [&] {
            if (!m_db.tableExists(QStringLiteral("matiere_classe")))
                return;
            addColumnLogged(QStringLiteral("ALTER TABLE matiere_classe ADD COLUMN competences_json TEXT"),
                            QStringLiteral("⚠️ Erreur ajout competences_json: "));
            logAfter("✅ Colonne competences_json ajoutée à matiere_classe");
        });
    }
    if (below(15)) {
        // An order column on classes, taken back at the next version.
        SchemaWriter::guarded(QStringLiteral("⚠️ Migration classes ordre: "), [&] {
            if (!m_db.tableExists(QStringLiteral("classes")))
                return;
            addColumnLogged(QStringLiteral("ALTER TABLE classes ADD COLUMN ordre INTEGER DEFAULT 0"),
                            QStringLiteral("⚠️ Erreur ajout ordre sur classes: "));
            logAfter("✅ Colonne ordre ajoutée à classes");
        });
    }
    if (below(16)) {
        SchemaWriter::guarded(QStringLiteral("⚠️ Migration v16 matiere_classe ordre: "), [&] {
            // The && chain logs the line only when the column was really added. Rows already
            // stored read 0 for it, because SQLite applies the constant default of an added column
            // to existing rows.
            if (m_db.tableExists(QStringLiteral("matiere_classe")) &&
                addColumnLogged(QStringLiteral("ALTER TABLE matiere_classe ADD COLUMN ordre INTEGER DEFAULT 0"),
                                QStringLiteral("⚠️ Erreur ajout ordre sur matiere_classe: ")))
                logAfter("✅ Colonne ordre ajoutée à matiere_classe");
            if (m_db.tableExists(QStringLiteral("classes"))) {
                // The drop has its own handler because it may fail for harmless reasons: an SQLite
                // library without DROP COLUMN, or a classes table that never had the column. The
                // column then simply stays or was never there. A database coming from version 14
                // gets the column at step 15 and loses it here.
                try {
                    m_db.exec(QStringLiteral("ALTER TABLE classes DROP COLUMN ordre"));
                    logAfter("✅ Colonne ordre retirée de classes (obsolète)");
                } catch (const SqliteError &e) {
                    DatabaseLog::info(QStringLiteral("ℹ️ DROP ordre sur classes ignoré ou non supporté: ") +
                                      e.message());
                }
            }
        });
    }
    // Databases at version 16 or 17 both enter the ladder here. Each column is added and logged on
    // its own, so one that exists already does not hold back the others.
    if (below(18)) {
        SchemaWriter::guarded(QStringLiteral("⚠️ Migration v18 parametre_frais_scolarite remises: "), [&] {
            if (!m_db.tableExists(QStringLiteral("parametre_frais_scolarite")))
                return;
            for (const QString &column :
                 {QStringLiteral("remise_annuelle"), QStringLiteral("remise_famille"), QStringLiteral("remise_normale")}) {
                if (addColumnLogged(QStringLiteral("ALTER TABLE parametre_frais_scolarite ADD COLUMN %1 TEXT").arg(column),
                                    QStringLiteral("⚠️ Erreur ajout %1: ").arg(column)))
                    DatabaseLog::info(QStringLiteral("✅ Colonne %1 ajoutée à parametre_frais_scolarite").arg(column));
            }
        });
    }
    if (below(19)) {
        SchemaWriter::guarded(QStringLiteral("⚠️ Migration v19 sections: "), [&] {
            // nombre_sessions is added by step 54 and codes_sessions by step 55, so both are left
            // out of the table created here.
            createEarlierLayout("sections", {QStringLiteral("nombre_sessions"), QStringLiteral("codes_sessions")});
        });
    }
    if (below(20)) {
        SchemaWriter::guarded(QStringLiteral("⚠️ Migration v20 matiere_classe exclure_moyenne: "), [&] {
            if (!m_db.tableExists(QStringLiteral("matiere_classe")))
                return;
            addColumnLogged(QStringLiteral("ALTER TABLE matiere_classe ADD COLUMN exclure_moyenne INTEGER DEFAULT 0"),
                            QStringLiteral("⚠️ Erreur ajout exclure_moyenne sur matiere_classe: "));
            logAfter("✅ Colonne exclure_moyenne ajoutée à matiere_classe");
        });
    }
    if (below(21)) {
        repair.ensurePendingInscriptionsTable();
        logAfter("✅ Migration v21: pending_inscriptions");
    }
    if (below(22)) {
        // The guard is needed around the last two calls, since those repair steps let their
        // failures through. Here a failure skips the remaining tables of the block and is logged,
        // and the upgrade continues.
        SchemaWriter::guarded(QStringLiteral("⚠️ Migration v22: "), [&] {
            for (const char *name : {"mentions", "banques", "api_externes", "cours", "parametre_app",
                                     "salaires_personnel", "avances_salaire"})
                writer.ensureTable(SchemaCatalog::table(name));
            repair.ensurePetitesCaissesTable();
            repair.ensureDepensesTable();
            logAfter("✅ Migration v22: offline sync tables");
        });
    }
    if (below(23))
        repair.ensureLocalListIndexes();
    if (below(24))
        repair.ensureSchoolsTable();
    if (below(25)) {
        repair.ensureInscriptionsCacheTable();
        logAfter("✅ Migration v25: cache inscriptions");
    }
    if (below(26)) {
        repair.ensureElevesCacheTable();
        logAfter("✅ Migration v26: cache eleves");
    }
    if (below(27)) {
        repair.ensureScolaritesCacheTable();
        repair.ensurePendingPaiementsScolariteTable();
        logAfter("✅ Migration v27: cache scolarites + pending paiements");
    }
    if (below(28)) {
        repair.ensurePaiementsInscriptionCacheTable();
        logAfter("✅ Migration v28: cache paiements frais inscription");
    }
    if (below(29)) {
        repair.ensureFinancesDashboardCacheTable();
        logAfter("✅ Migration v29: cache finances vue ensemble");
    }
    if (below(30)) {
        repair.ensurePlanificationEvaluationsTable();
        repair.ensureEvenementsScolairesTable();
        repair.ensureNotesListCacheTable();
        repair.ensurePendingNotesTable();
        repair.ensureClassementResultatsCacheTable();
        repair.ensurePendingClassementResultatsTable();
        logAfter("✅ Migration v30: notes / classement / planification / evenements");
    }
    if (below(31)) {
        repair.ensurePresenceElevesTable();
        logAfter("✅ Migration v31: cache présence élèves");
    }
    if (below(32)) {
        repair.ensurePresenceEleveFormCacheTable();
        logAfter("✅ Migration v32: cache form-data présence");
    }
    if (below(33)) {
        repair.ensurePresenceEnseignantsTable();
        repair.ensurePresenceEnseignantFormCacheTable();
        logAfter("✅ Migration v33: cache présence enseignants");
    }
    if (below(34)) {
        repair.ensurePresenceElevePointerCacheTable();
        repair.ensurePendingPresenceElevesTable();
        logAfter("✅ Migration v34: pointage présence élèves offline");
    }
    if (below(35)) {
        repair.ensureUtilisateurClasseTable();
        logAfter("✅ Migration v35: utilisateur_classe");
    }
    if (below(36)) {
        repair.ensureInscriptionsUtilisateurIdColumn();
        logAfter("✅ Migration v36: inscriptions.utilisateur_id");
    }
    // The same two repair steps as in step 22, but without a guard around them: a failure now
    // leaves run() and fails the upgrade. For a database that passed step 22 in this run the
    // repeat is harmless, as the steps can be run again.
    if (below(37)) {
        repair.ensurePetitesCaissesTable();
        repair.ensureDepensesTable();
        logAfter("✅ Migration v37: petites_caisses + depenses");
    }
    // These three steps are not guarded, unlike most repair steps called from here, so an SQLite
    // failure in one of them ends the upgrade. The same holds for the next block.
    if (below(38)) {
        repair.ensureTypesCompteJournalierTable();
        repair.ensureComptesJournaliersTable();
        repair.ensureHistoriquesJournauxComptablesTable();
        logAfter("✅ Migration v38: types/comptes journaliers + historiques journaux");
    }
    if (below(39)) {
        repair.ensureTypesDocumentTable();
        repair.ensureTypesPrimeTable();
        repair.ensureTransfertsTable();
        logAfter("✅ Migration v39: types document + transferts");
    }
    if (below(40)) {
        repair.ensureUtilisateurInstanceTable();
        logAfter("✅ Migration v40: utilisateur_instance");
    }
    if (below(41)) {
        repair.ensureUtilisateurBiometrieTable();
        repair.ensurePendingPresenceBiometriqueTable();
        logAfter("✅ Migration v41: biométrie borne de pointage");
    }
    // Repeats a call of step 41 for databases already at version 41, which skip that block. One
    // coming from a lower version simply runs it twice.
    if (below(42)) {
        repair.ensureUtilisateurBiometrieTable();
        logAfter("✅ Migration v42: rôle enseignant sur cache biométrie");
    }
    if (below(43)) {
        repair.ensureUsersInstanceNameColumn();
        logAfter("✅ Migration v43: instance_name sur users");
    }
    if (below(44)) {
        repair.ensureUsersEmailPhoneUniquePerInstance();
        logAfter("✅ Migration v44: unicité email/téléphone par instance");
    }
    if (below(45)) {
        repair.ensureParametresPaiementAnneeColumns();
        logAfter("✅ Migration v45: annee_id sur parametres_paiement");
    }
    if (below(46)) {
        repair.ensureParametreFraisScolariteMontantsTranchesColumn();
        logAfter("✅ Migration v46: montants_tranches sur parametre_frais_scolarite");
    }
    if (below(47)) {
        repair.ensurePetitesCaissesDeduireFraisInscriptionColumn();
        logAfter("✅ Migration v47: deduire_frais_inscription sur petites_caisses");
    }
    if (below(48)) {
        repair.ensureInscriptionDraftsTable();
        logAfter("✅ Migration v48: inscription_drafts");
    }
    if (below(49)) {
        repair.ensureFraisFournituresTable();
        logAfter("✅ Migration v49: frais_fournitures");
    }
    if (below(50)) {
        repair.ensureFraisFournituresAnneeColumns();
        logAfter("✅ Migration v50: annee_id sur frais_fournitures");
    }
    if (below(51)) {
        repair.ensureParametresPaiementClasseColumns();
        logAfter("✅ Migration v51: classe_id sur parametres_paiement");
    }
    // Step 39 makes the same call, so this one serves databases at versions 39 to 51. The step is
    // not guarded, and its failure ends the upgrade.
    if (below(52)) {
        repair.ensureTypesPrimeTable();
        logAfter("✅ Migration v52: types_prime");
    }
    if (below(53)) {
        repair.ensurePetitesCaissesSourceFinancementColumn();
        logAfter("✅ Migration v53: source_financement sur petites_caisses");
    }
    if (below(54)) {
        repair.ensureSectionsNombreSessionsColumn();
        logAfter("✅ Migration v54: nombre_sessions sur sections");
    }
    if (below(55)) {
        repair.ensureSectionsCodesSessionsColumn();
        logAfter("✅ Migration v55: codes_sessions sur sections");
    }
    if (below(56)) {
        repair.ensureUtilisateurGroupeTable();
        logAfter("✅ Migration v56: utilisateur_groupe");
    }
    if (below(57)) {
        const TableSchema &classes = SchemaCatalog::table("classes");
        // The table check comes first, so an absent classes table is skipped rather than logged as
        // a failed ALTER. A failure is logged with the version 57 prefix but does not stop the
        // ladder.
        if (m_db.tableExists(classes.name()) &&
            addColumnLogged(classes.addColumnSql(QStringLiteral("client_uuid")), failedTo(57)))
            logAfter("✅ Migration v57: classes.client_uuid");
    }
    if (below(58)) {
        // A year's payment modality and an activation made offline survive
        // until they are sent.
        const TableSchema &annees = SchemaCatalog::table("annees");
        if (m_db.tableExists(annees.name())) {
            bool added = false;
            for (const char *column : {"modalite_paiement", "nombre_tranches", "pourcentages_tranches",
                                       "activation_pending"})
                added = addColumnLogged(annees.addColumnSql(QString::fromLatin1(column)), failedTo(58)) || added;
            if (added)
                logAfter("✅ Migration v58: modalité, tranches et activation en attente sur annees");
        }
    }
    // Critical because the rows live under a temporary name for part of the rebuild. A failure
    // halfway must reach the caller, whose rollback restores the original table.
    if (below(59))
        critical(failedTo(59), migrated(59), [&] { rebuildMatiereClasseUniqueKey(); });
    if (below(60)) {
        // An edit's class and group lists wait on the user's row until sent.
        const TableSchema &users = SchemaCatalog::table("users");
        if (m_db.tableExists(users.name())) {
            bool added = false;
            // As in step 58, the call stands before the || so that the second column is tried even
            // when the first was added.
            for (const char *column : {"classe_ids_pending", "groupe_ids_pending"})
                added = addColumnLogged(users.addColumnSql(QString::fromLatin1(column)), failedTo(60)) || added;
            if (added)
                logAfter("✅ Migration v60: listes de classes et de groupes en attente sur users");
        }
    }
    if (below(61)) {
        // The refusal reason of an establishment, and one mark per
        // establishment whose linked-user set waits to be sent: an emptied
        // set leaves no row to carry its state.
        const TableSchema &schools = SchemaCatalog::table("schools");
        if (m_db.tableExists(schools.name()) &&
            addColumnLogged(schools.addColumnSql(QStringLiteral("motif_refus")), failedTo(61)))
            logAfter("✅ Migration v61: schools.motif_refus");
        SchemaWriter::guarded(failedTo(61), [&] {
            writer.ensureTable(SchemaCatalog::table("utilisateur_instance_sets"));
            // Seeds the marks from links that are already waiting. DISTINCT yields one mark per
            // instance: three pending rows of one instance_id give one row. OR IGNORE skips a row
            // that would break a uniqueness rule instead of failing the statement. The time is
            // written in UTC with milliseconds.
            if (m_db.tableExists(QStringLiteral("utilisateur_instance")))
                m_db.execute(QStringLiteral("INSERT OR IGNORE INTO utilisateur_instance_sets (instance_id, sync_status, "
                                            "updated_at) SELECT DISTINCT instance_id, 'pending', "
                                            "strftime('%Y-%m-%dT%H:%M:%f', 'now') FROM utilisateur_instance "
                                            "WHERE sync_status = 'pending'"));
            logAfter("✅ Migration v61: utilisateur_instance_sets");
        });
    }
    if (below(62)) {
        // Waiting rows keep their author; those already waiting have none
        // and stay sendable by anyone of their establishment.
        repair.ensureWaitingRowAuthors();
        logAfter("✅ Migration v62: auteur des lignes en attente");
    }

    ensureUsersTableExists();
}

void SchemaUpgrade::rebuildMatiereClasseUniqueKey()
{
    // A class holds a subject once per session and option, not once in
    // all: the table's old key (class, subject) goes with a rebuild that
    // keeps every row.
    const TableSchema &schema = SchemaCatalog::table("matiere_classe");
    if (!m_db.tableExists(schema.name()))
        return;
    SchemaWriter writer(m_db);
    const QString old = QStringLiteral("matiere_classe_old_v59");
    // Renaming first frees the name for the new table while the rows stay readable under the old
    // one. The creation after it omits IF NOT EXISTS on purpose: a table still holding the name
    // must raise an error, not be taken for the new one.
    m_db.exec(QStringLiteral("ALTER TABLE matiere_classe RENAME TO %1").arg(old));
    writer.createTable(schema, false);
    const QStringList oldColumns = m_db.columnNames(old);
    QStringList shared;
    // Only columns present in both layouts are copied. A column that only the new table has takes
    // its default, and one that only the old table has is not carried over. Names are compared
    // before quoting, because the quoted form would not match the plain names in oldColumns.
    for (const QString &column : m_db.columnNames(schema.name())) {
        if (oldColumns.contains(column))
            shared.append(SqliteConnection::quoteIdentifier(column));
    }
    const QString names = shared.join(QStringLiteral(", "));
    // The same list names the target columns and the selected ones, so values are matched by name
    // even if the two tables order their columns differently.
    m_db.exec(QStringLiteral("INSERT INTO matiere_classe (%1) SELECT %1 FROM %2").arg(names, old));
    m_db.exec(QStringLiteral("DROP TABLE %1").arg(old));
    // Indexes follow a renamed table and keep their names, so before the DROP these names could
    // still belong to the old table. IF NOT EXISTS would then skip them silently, and the DROP
    // would leave the new table without them.
    writer.createIndexes(schema, Origin::WithTable, true);
    // Rows of an older layout that broke the rule stay; only the key waits.
    SchemaWriter::guarded(QStringLiteral("⚠️ Migration v59: clé unique de matiere_classe non créée: "), [&] {
        // Has its own guard inside the critical step: duplicate rows make the creation of a unique
        // index fail, and that must not undo the rebuild and the copy above.
        writer.createIndex(schema, QStringLiteral("idx_matiere_classe_natural"), true);
    });
}

} // namespace app
