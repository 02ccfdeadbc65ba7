/*
 * Brings an existing database file up to the catalogue's layout by creating absent tables, adding
 * absent columns and indexes, and rebuilding two tables whose old form cannot simply be extended.
 * runEveryOpenSteps fixes the order, and the steps share one connection and one SchemaWriter. Most
 * steps wrap their work in SchemaWriter::guarded with a log prefix, while a few let errors reach
 * the caller. The steps look at the actual state of the file rather than at a version number, so
 * they can be repeated on a file that is already complete.
 */
#include "app/database/schema/schema_repair.h"

#include "app/database/schema/schema_catalog.h"

#include "app/database/database_log.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_error.h"
#include "app/database/sqlite/sqlite_savepoint.h"

#include <QRegularExpression>

namespace app {

namespace {

// Builds the log prefix handed to guarded: "_ensureCoursTable" becomes "⚠️ _ensureCoursTable: ",
// and the error text can follow directly.
QString warn(const char *stepName) { return QStringLiteral("⚠️ %1: ").arg(QString::fromLatin1(stepName)); }

} // namespace

// The writer works on the same connection as m_db, so tables it creates while a savepoint is open
// on m_db belong to that savepoint.
SchemaRepair::SchemaRepair(SqliteConnection &db) : m_db(db), m_writer(db) {}

void SchemaRepair::runEveryOpenSteps()
{
    // The steps from here to ensureTransfertsTable have no guard of their own. An exception from
    // one of them leaves this method, and the later steps do not run.
    ensureTypesCompteJournalierTable();
    ensureComptesJournaliersTable();
    ensureHistoriquesJournauxComptablesTable();
    ensureTypesDocumentTable();
    ensureTypesPrimeTable();
    ensureTransfertsTable();
    ensureParametreFraisScolariteRemiseColumns();
    ensureParametreFraisScolariteMontantsTranchesColumn();
    ensureMatiereClasseColumns();
    ensurePendingInscriptionsTable();
    ensureInscriptionDraftsTable();
    ensureInscriptionsCacheTable();
    // Needs the inscriptions table from the step just before, because it does not check that the
    // table exists.
    ensureInscriptionsUtilisateurIdColumn();
    ensureElevesCacheTable();
    ensureScolaritesCacheTable();
    ensurePendingPaiementsScolariteTable();
    ensurePaiementsInscriptionCacheTable();
    ensureFinancesDashboardCacheTable();
    ensurePlanificationEvaluationsTable();
    ensureEvenementsScolairesTable();
    ensureNotesListCacheTable();
    ensurePendingNotesTable();
    ensureClassementResultatsCacheTable();
    ensurePendingClassementResultatsTable();
    ensurePresenceElevesTable();
    ensurePresenceEleveFormCacheTable();
    ensurePresenceElevePointerCacheTable();
    ensurePendingPresenceElevesTable();
    ensureUtilisateurClasseTable();
    ensureUtilisateurGroupeTable();
    ensureUtilisateurInstanceTable();
    ensurePresenceEnseignantsTable();
    ensurePresenceEnseignantFormCacheTable();
    ensureUtilisateurBiometrieTable();
    ensurePendingPresenceBiometriqueTable();
    ensureTemporaryIdsTable();
    ensureUtilisateurInstanceSetsTable();
    // The list indexes run before the steps that may still create or repair
    // some of their tables; what fails here is made at the next open.
    ensureLocalListIndexes();
    ensureMentionsTable();
    ensureCoursTable();
    ensureSchoolsTable();
    ensureRolesInstanceNomColumn();
    // The column has to be there before the next step, which builds the unique indexes per
    // establishment on users.
    ensureUsersInstanceNameColumn();
    ensureUsersEmailPhoneUniquePerInstance();
    ensureCriticalTablesExist();
    // Last: every table it marks exists by now.
    ensureWaitingRowAuthors();
}

void SchemaRepair::ensureWaitingRowAuthors()
{
    // Every table has its own guarded call, so the return below skips only the current table and
    // the loop goes on with the next one.
    for (const TableSchema &schema : SchemaCatalog::tables()) {
        if (!schema.keepsAuthor())
            continue;
        SchemaWriter::guarded(QStringLiteral("⚠️ Auteur des lignes en attente de %1: ").arg(schema.name()), [&] {
            if (!m_db.tableExists(schema.name()))
                return;
            // The column comes before the triggers: if adding it throws, the triggers of this
            // table are not installed. When the column already exists, only the trigger statements
            // run.
            if (!m_db.columnNames(schema.name()).contains(QStringLiteral("sync_author")))
                m_writer.addColumn(schema, QStringLiteral("sync_author"));
            for (const QString &sql : schema.authorTriggersSql())
                m_db.exec(sql);
        });
    }
}

// Shared body of the steps that need nothing beyond ensureTable. The two names are independent:
// stepName only appears in the log prefix, whereas table has to be a name the catalogue describes.
// The catalogue lookup happens inside the guarded call too.
void SchemaRepair::guardedTable(const QString &stepName, const QString &table)
{
    SchemaWriter::guarded(QStringLiteral("⚠️ %1: ").arg(stepName),
                          [&] { m_writer.ensureTable(SchemaCatalog::table(table)); });
}

// Tries the ALTER and treats "already there" as success, so callers need not look at the columns
// first. Another SqliteError is logged with the given prefix and not passed on, which lets a
// caller's loop continue: if the first of three columns fails, the other two are still tried. An
// exception of a different type does leave this method.
void SchemaRepair::addColumnIgnoringDuplicate(const TableSchema &schema, const QString &column,
                                              const QString &failurePrefix)
{
    try {
        m_writer.addColumn(schema, column);
    } catch (const SqliteError &e) {
        if (!e.isDuplicateColumnOrExisting())
            DatabaseLog::warning(failurePrefix + e.message());
    }
}

// ---- Finance, reference and transfer tables ----

void SchemaRepair::ensureTypesCompteJournalierTable() { m_writer.ensureTable(SchemaCatalog::table("types_compte_journalier")); }

// Also called by SchemaCreation::run. With no guard here, an error fails the creation of a new
// file instead of leaving it without this table.
void SchemaRepair::ensureComptesJournaliersTable() { m_writer.ensureTable(SchemaCatalog::table("comptes_journaliers")); }

void SchemaRepair::ensureHistoriquesJournauxComptablesTable()
{
    m_writer.ensureTable(SchemaCatalog::table("historiques_journaux_comptables"));
}

void SchemaRepair::ensureTypesDocumentTable() { m_writer.ensureTable(SchemaCatalog::table("types_document")); }

void SchemaRepair::ensureTypesPrimeTable() { m_writer.ensureTable(SchemaCatalog::table("types_prime")); }

void SchemaRepair::ensureTransfertsTable()
{
    // Two tables share this step. If the first call throws, the form cache is not attempted.
    m_writer.ensureTable(SchemaCatalog::table("transferts"));
    m_writer.ensureTable(SchemaCatalog::table("transfert_form_cache"));
}

// Creates the table and then adds columns to two tables: petites_caisses itself and sections. The
// table creation is unguarded, while the four column steps only log their failures. A caller
// building a new file must have created sections beforehand, otherwise its two columns end up as
// warnings.
void SchemaRepair::ensurePetitesCaissesTable()
{
    m_writer.ensureTable(SchemaCatalog::table("petites_caisses"));
    ensurePetitesCaissesDeduireFraisInscriptionColumn();
    ensurePetitesCaissesSourceFinancementColumn();
    ensureSectionsNombreSessionsColumn();
    ensureSectionsCodesSessionsColumn();
}

void SchemaRepair::ensureDepensesTable() { m_writer.ensureTable(SchemaCatalog::table("depenses")); }

// ---- Fee-setting columns ----

void SchemaRepair::ensureParametreFraisScolariteRemiseColumns()
{
    const char *step = "_ensureParametreFraisScolariteRemiseColumns";
    SchemaWriter::guarded(warn(step), [&] {
        const TableSchema &schema = SchemaCatalog::table("parametre_frais_scolarite");
        // With no table there is nothing to alter. Returning here avoids a failed ALTER and a
        // warning for it.
        if (!m_db.tableExists(schema.name()))
            return;
        // Only absent columns are altered: a table that already has remise_famille gets
        // remise_annuelle and remise_normale. Each is added on its own, so a failure names its
        // column in the log and does not hold back the other.
        const QStringList missing = m_writer.missingColumns(
            schema, {QStringLiteral("remise_annuelle"), QStringLiteral("remise_famille"), QStringLiteral("remise_normale")});
        for (const QString &column : missing)
            addColumnIgnoringDuplicate(schema, column, QStringLiteral("⚠️ %1: %2 — ").arg(QString::fromLatin1(step), column));
    });
}

void SchemaRepair::ensureParametreFraisScolariteMontantsTranchesColumn()
{
    SchemaWriter::guarded(warn("_ensureParametreFraisScolariteMontantsTranchesColumn"), [&] {
        const TableSchema &schema = SchemaCatalog::table("parametre_frais_scolarite");
        if (!m_db.tableExists(schema.name()))
            return;
        if (m_writer.missingColumns(schema, {QStringLiteral("montants_tranches")}).isEmpty())
            return;
        // Differs from addColumnIgnoringDuplicate in where other errors go: a duplicate is dropped
        // here, and anything else is thrown on to the surrounding guarded call, which holds the
        // step's prefix.
        try {
            m_writer.addColumn(schema, QStringLiteral("montants_tranches"));
        } catch (const SqliteError &e) {
            if (!e.isDuplicateColumnOrExisting())
                throw;
        }
    });
}

void SchemaRepair::ensureParametresPaiementAnneeColumns()
{
    // There is no check for the table itself, so on a file without parametres_paiement the error
    // ends up in the guarded call.
    SchemaWriter::guarded(warn("_ensureParametresPaiementAnneeColumns"), [&] {
        const TableSchema &schema = SchemaCatalog::table("parametres_paiement");
        for (const QString &column :
             m_writer.missingColumns(schema, {QStringLiteral("annee_id"), QStringLiteral("annee_label")}))
            m_writer.addColumn(schema, column);
        // Runs after the columns because SQLite refuses an index on a column that does not exist.
        // If an addColumn throws, this line is skipped and the index waits for a later call. The
        // classe step below follows the same order.
        m_writer.createIndex(schema, QStringLiteral("idx_parametres_paiement_annee"), true);
    });
}

void SchemaRepair::ensureParametresPaiementClasseColumns()
{
    SchemaWriter::guarded(warn("_ensureParametresPaiementClasseColumns"), [&] {
        const TableSchema &schema = SchemaCatalog::table("parametres_paiement");
        for (const QString &column :
             m_writer.missingColumns(schema, {QStringLiteral("classe_id"), QStringLiteral("classe_nom")}))
            m_writer.addColumn(schema, column);
        m_writer.createIndex(schema, QStringLiteral("idx_parametres_paiement_classe"), true);
    });
}

void SchemaRepair::ensureFraisFournituresTable()
{
    SchemaWriter::guarded(warn("_ensureFraisFournituresTable"),
                          [&] { m_writer.ensureTable(SchemaCatalog::table("frais_fournitures")); });
}

void SchemaRepair::ensureFraisFournituresAnneeColumns()
{
    SchemaWriter::guarded(warn("_ensureFraisFournituresAnneeColumns"), [&] {
        const TableSchema &schema = SchemaCatalog::table("frais_fournitures");
        // Leaves quietly when the table is absent; ensureFraisFournituresTable is the step that
        // creates it.
        if (!m_db.tableExists(schema.name()))
            return;
        for (const QString &column :
             m_writer.missingColumns(schema, {QStringLiteral("annee_id"), QStringLiteral("annee_label")}))
            m_writer.addColumn(schema, column);
        m_writer.createIndex(schema, QStringLiteral("idx_frais_fournitures_annee"), true);
    });
}

// Runs without a guard or a column check. A table just created from the catalogue already has this
// column, so the duplicate error is the normal outcome there, and the ALTER only takes effect on
// an older table.
void SchemaRepair::ensurePetitesCaissesDeduireFraisInscriptionColumn()
{
    addColumnIgnoringDuplicate(SchemaCatalog::table("petites_caisses"), QStringLiteral("deduire_frais_inscription"),
                               QStringLiteral("⚠️ Erreur ajout deduire_frais_inscription (petites_caisses): "));
}

void SchemaRepair::ensurePetitesCaissesSourceFinancementColumn()
{
    addColumnIgnoringDuplicate(SchemaCatalog::table("petites_caisses"), QStringLiteral("source_financement"),
                               QStringLiteral("⚠️ Erreur ajout source_financement (petites_caisses): "));
}

// ---- People and academic structure ----

void SchemaRepair::ensureMatiereClasseColumns()
{
    const char *step = "_ensureMatiereClasseColumns";
    SchemaWriter::guarded(warn(step), [&] {
        const TableSchema &schema = SchemaCatalog::table("matiere_classe");
        if (!m_db.tableExists(schema.name()))
            return;
        // Columns that an older matiere_classe may lack. A name added here must also be described
        // in the catalogue, because addColumn is given the schema and the column name alone.
        const QStringList later{QStringLiteral("session"),          QStringLiteral("option_lycee"),
                                QStringLiteral("competences_json"), QStringLiteral("ordre"),
                                QStringLiteral("exclure_moyenne"),  QStringLiteral("matiere_nom"),
                                QStringLiteral("matiere_code"),     QStringLiteral("matiere_description"),
                                QStringLiteral("matiere_json")};
        // A column that cannot be added is logged and the loop continues, so the index below is
        // attempted even after a failure. If that index fails, for instance because stored rows
        // break its uniqueness, the columns already added are not undone by this step.
        for (const QString &column : m_writer.missingColumns(schema, later))
            addColumnIgnoringDuplicate(schema, column, QStringLiteral("⚠️ %1: %2 — ").arg(QString::fromLatin1(step), column));
        // A class holds a subject once per session and option.
        m_writer.createIndex(schema, QStringLiteral("idx_matiere_classe_natural"), true);
    });
}

// SchemaCreation::run already gives a new file this table and utilisateur_groupe, so these two
// steps matter for a file that lacks them.
void SchemaRepair::ensureUtilisateurClasseTable()
{
    guardedTable(QStringLiteral("_ensureUtilisateurClasseTable"), QStringLiteral("utilisateur_classe"));
}

void SchemaRepair::ensureUtilisateurGroupeTable()
{
    guardedTable(QStringLiteral("_ensureUtilisateurGroupeTable"), QStringLiteral("utilisateur_groupe"));
}

void SchemaRepair::ensureUtilisateurInstanceTable()
{
    guardedTable(QStringLiteral("_ensureUtilisateurInstanceTable"), QStringLiteral("utilisateur_instance"));
}

// Creates the indexes the catalogue groups under ListIndexes, for a fixed set of tables. A table
// that is to get such indexes on existing files has to be named in this array as well as described
// in the catalogue.
void SchemaRepair::ensureLocalListIndexes()
{
    static const char *const tables[] = {"users",    "classes", "matieres", "groupes", "sections",
                                         "roles",    "cours",   "parametre_frais_scolarite", "mentions"};
    for (const char *name : tables) {
        const TableSchema &schema = SchemaCatalog::table(name);
        for (const TableSchema::Index &index : schema.indexes(TableSchema::IndexOrigin::ListIndexes)) {
            // The guard is around one index, not the loop. If mentions does not exist yet, each of
            // its indexes fails separately and those of the other tables are still made.
            SchemaWriter::guarded(warn("_ensureLocalListIndexes"),
                                  [&] { m_db.exec(schema.createIndexSql(index, true)); });
        }
    }
}

void SchemaRepair::ensureMentionsTable()
{
    guardedTable(QStringLiteral("_ensureMentionsTable"), QStringLiteral("mentions"));
}

void SchemaRepair::ensureCoursTable() { guardedTable(QStringLiteral("_ensureCoursTable"), QStringLiteral("cours")); }

void SchemaRepair::ensureSchoolsTable()
{
    const TableSchema &schema = SchemaCatalog::table("schools");
    // This form of the table leaves the status without a default; the
    // establishment data access always writes it.
    const TableSchema repairForm = schema.withColumn({QStringLiteral("statut"), QStringLiteral("TEXT"), {}});
    // Two separate guards: the status column is checked even when ensuring the table has failed.
    // Both use repairForm, so a created table and an altered one get the same definition of
    // statut.
    SchemaWriter::guarded(warn("_ensureSchoolsTable"), [&] { m_writer.ensureTable(repairForm); });
    SchemaWriter::guarded(QStringLiteral("⚠️ schools.statut migrate: "), [&] {
        // Since this form has no default, rows that existed before the column was added read NULL
        // in statut until they are written again.
        if (!m_writer.missingColumns(repairForm, {QStringLiteral("statut")}).isEmpty())
            m_writer.addColumn(repairForm, QStringLiteral("statut"));
    });
}

void SchemaRepair::ensureRolesInstanceNomColumn()
{
    SchemaWriter::guarded(warn("_ensureRolesInstanceNomColumn"), [&] {
        const TableSchema &schema = SchemaCatalog::table("roles");
        // The table check comes first and short-circuits, so a file without roles is left alone
        // here; ensureCriticalTablesExist creates that table later in the same run.
        if (m_db.tableExists(schema.name()) && !m_writer.missingColumns(schema, {QStringLiteral("instance_nom")}).isEmpty())
            m_writer.addColumn(schema, QStringLiteral("instance_nom"));
    });
}

void SchemaRepair::ensureUsersInstanceNameColumn()
{
    SchemaWriter::guarded(warn("_ensureUsersInstanceNameColumn"), [&] {
        const TableSchema &schema = SchemaCatalog::table("users");
        if (m_db.tableExists(schema.name()) && !m_writer.missingColumns(schema, {QStringLiteral("instance_name")}).isEmpty())
            m_writer.addColumn(schema, QStringLiteral("instance_name"));
    });
}

// Replaces a uniqueness rule on the email alone with the indexes per establishment. SQLite cannot
// drop a UNIQUE constraint from a column through ALTER TABLE, so a table that still has it is
// rebuilt and its rows are copied. A table without it goes straight to the indexes.
void SchemaRepair::ensureUsersEmailPhoneUniquePerInstance()
{
    SchemaWriter::guarded(warn("_ensureUsersEmailPhoneUniquePerInstance"), [&] {
        const TableSchema &schema = SchemaCatalog::table("users");
        if (!m_db.tableExists(schema.name()))
            return;
        // SQLite keeps the text of the CREATE statement in sqlite_master, and the old rule is
        // recognised from that text. "email text  unique" matches, whatever the case and spacing,
        // while "email TEXT, nom TEXT" does not. After the rebuild the pattern should no longer be
        // found, so the rows are not copied again at each open.
        const QString storedSql =
            m_db.queryValue(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name='users'")).toString();
        static const QRegularExpression globalUniqueEmail(QStringLiteral("email\\s+TEXT\\s+UNIQUE"),
                                                          QRegularExpression::CaseInsensitiveOption);
        if (globalUniqueEmail.match(storedSql).hasMatch()) {
            // Rename, create, copy and drop succeed or fail together, so the
            // users never stay behind in users_old_v44.
            SqliteSavepoint savepoint(m_db, QStringLiteral("users_rebuild"));
            // Renaming frees the name users for the new table while the rows stay readable under
            // the old one.
            m_db.exec(QStringLiteral("ALTER TABLE users RENAME TO users_old_v44"));
            m_writer.createTable(schema, false);
            const QStringList oldColumns = m_db.columnNames(QStringLiteral("users_old_v44"));
            // Only columns present in both tables are copied. With old columns id, email, nom and
            // new columns id, email, instance_name, the list is id and email: nom is dropped, and
            // instance_name takes its default or NULL.
            QStringList shared;
            for (const QString &column : m_db.columnNames(QStringLiteral("users"))) {
                if (oldColumns.contains(column))
                    shared.append(SqliteConnection::quoteIdentifier(column));
            }
            const QString names = shared.join(QStringLiteral(", "));
            // The same list fills both places of %1, so each value lands in the column of its own
            // name even if the two tables order their columns differently.
            m_db.exec(QStringLiteral("INSERT INTO users (%1) SELECT %1 FROM users_old_v44").arg(names));
            m_db.exec(QStringLiteral("DROP TABLE users_old_v44"));
            savepoint.release();
            DatabaseLog::info(QStringLiteral("✅ users: UNIQUE email global retiré (v44)"));
        }
        // These come after the DROP for a reason: index names are unique in the whole database,
        // and the old indexes follow the renamed table until it is dropped. Made earlier, an index
        // of the same name would be taken as already present and then vanish with the old table.
        // The savepoint is released by now, so an index failure does not undo the rebuild.
        m_writer.createIndex(schema, QStringLiteral("idx_users_email"), true);
        m_writer.createIndex(schema, QStringLiteral("idx_users_uuid"), true);
        m_writer.createIndex(schema, QStringLiteral("idx_users_email_instance"), true);
        m_writer.createIndex(schema, QStringLiteral("idx_users_telephone_instance"), true);
    });
}

void SchemaRepair::ensureCriticalTablesExist()
{
    // One guard covers the whole loop, so the first failure ends it. If creating roles throws,
    // then classes, permissions and role_permission are not looked at in this run.
    SchemaWriter::guarded(QStringLiteral("⚠️ Erreur lors de la vérification des tables critiques: "), [&] {
        static const char *const critical[] = {"users", "matieres", "roles", "classes", "permissions", "role_permission"};
        for (const char *name : critical) {
            const TableSchema &schema = SchemaCatalog::table(name);
            if (m_db.tableExists(schema.name()))
                continue;
            if (schema.name() == QLatin1String("users")) {
                // The earlier layout: the open after this one adds
                // instance_name and the per-establishment unique indexes.
                m_writer.createTable(schema.withoutColumns({QStringLiteral("instance_name")}), false);
                m_writer.createIndex(schema, QStringLiteral("idx_users_email"), true);
                m_writer.createIndex(schema, QStringLiteral("idx_users_uuid"), true);
            } else {
                m_writer.ensureTable(schema);
            }
            DatabaseLog::info(QStringLiteral("✅ Table %1 créée (vérification de sécurité)").arg(schema.name()));
        }
    });
}

// Reached through ensurePetitesCaissesTable, as is the next step. It does not check for sections,
// so a missing table shows up as a logged warning, not as an exception.
void SchemaRepair::ensureSectionsNombreSessionsColumn()
{
    addColumnIgnoringDuplicate(SchemaCatalog::table("sections"), QStringLiteral("nombre_sessions"),
                               QStringLiteral("⚠️ Erreur ajout nombre_sessions (sections): "));
}

void SchemaRepair::ensureSectionsCodesSessionsColumn()
{
    addColumnIgnoringDuplicate(SchemaCatalog::table("sections"), QStringLiteral("codes_sessions"),
                               QStringLiteral("⚠️ Erreur ajout codes_sessions (sections): "));
}

// ---- Caches, drafts, queues, attendance and biometrics ----

void SchemaRepair::ensurePendingInscriptionsTable()
{
    guardedTable(QStringLiteral("_ensurePendingInscriptionsTable"), QStringLiteral("pending_inscriptions"));
}

void SchemaRepair::ensureInscriptionDraftsTable()
{
    guardedTable(QStringLiteral("_ensureInscriptionDraftsTable"), QStringLiteral("inscription_drafts"));
}

// The table behind this step is named just inscriptions. The next step alters it and relies on it
// being there.
void SchemaRepair::ensureInscriptionsCacheTable()
{
    guardedTable(QStringLiteral("_ensureInscriptionsCacheTable"), QStringLiteral("inscriptions"));
}

void SchemaRepair::ensureInscriptionsUtilisateurIdColumn()
{
    SchemaWriter::guarded(warn("_ensureInscriptionsUtilisateurIdColumn"), [&] {
        const TableSchema &schema = SchemaCatalog::table("inscriptions");
        // The column has to be in place before the index below is created. The index line also
        // runs when the column was already present, which restores an index that has gone missing.
        if (!m_writer.missingColumns(schema, {QStringLiteral("utilisateur_id")}).isEmpty())
            m_writer.addColumn(schema, QStringLiteral("utilisateur_id"));
        m_writer.createIndex(schema, QStringLiteral("idx_inscriptions_parent"), true);
    });
}

void SchemaRepair::ensureElevesCacheTable()
{
    guardedTable(QStringLiteral("_ensureElevesCacheTable"), QStringLiteral("eleves"));
}

void SchemaRepair::ensureScolaritesCacheTable()
{
    guardedTable(QStringLiteral("_ensureScolaritesCacheTable"), QStringLiteral("scolarites"));
}

void SchemaRepair::ensurePendingPaiementsScolariteTable()
{
    guardedTable(QStringLiteral("_ensurePendingPaiementsScolariteTable"), QStringLiteral("pending_paiements_scolarite"));
}

void SchemaRepair::ensurePaiementsInscriptionCacheTable()
{
    guardedTable(QStringLiteral("_ensurePaiementsInscriptionCacheTable"), QStringLiteral("paiements_inscription"));
}

void SchemaRepair::ensureFinancesDashboardCacheTable()
{
    SchemaWriter::guarded(warn("_ensureFinancesDashboardCacheTable"), [&] {
        const TableSchema &schema = SchemaCatalog::table("finances_dashboard_cache");
        // Leaves an existing table untouched, whatever its layout. That is why the column check
        // comes next: a table created here has scope_key, and only an older one goes on to the
        // rebuild.
        m_writer.createTable(schema, true);
        if (m_db.columnNames(schema.name()).contains(QStringLiteral("scope_key"))) {
            m_writer.createIndexes(schema, TableSchema::IndexOrigin::WithTable, true);
            return;
        }
        // The older layout had no class scope: every cached dashboard was for
        // all classes. The four statements go together so that a failure
        // leaves no half-moved cache.
        SqliteSavepoint savepoint(m_db, QStringLiteral("finances_dashboard_rebuild"));
        m_db.exec(QStringLiteral("ALTER TABLE finances_dashboard_cache RENAME TO finances_dashboard_cache_old"));
        m_writer.createTable(schema, false);
        // The literal 'all' fills the new scope_key. An old row with instance_id 3 becomes
        // instance 3 with scope 'all', and its other listed values are carried over unchanged. A
        // column outside this list gets its default in the new table.
        m_db.exec(QStringLiteral(
            "INSERT INTO finances_dashboard_cache "
            "(instance_id, scope_key, preset, periode_label, data_json, cached_at, updated_at, sync_status) "
            "SELECT instance_id, 'all', preset, periode_label, data_json, cached_at, updated_at, sync_status "
            "FROM finances_dashboard_cache_old"));
        m_db.exec(QStringLiteral("DROP TABLE finances_dashboard_cache_old"));
        savepoint.release();
        // Waits until the old table is gone, because its indexes keep their names through the
        // rename and would clash with these. Being outside the savepoint, a failure here leaves
        // the moved rows in place.
        m_writer.createIndexes(schema, TableSchema::IndexOrigin::WithTable, true);
    });
}

void SchemaRepair::ensurePlanificationEvaluationsTable()
{
    guardedTable(QStringLiteral("_ensurePlanificationEvaluationsTable"), QStringLiteral("planification_evaluations"));
}

void SchemaRepair::ensureEvenementsScolairesTable()
{
    guardedTable(QStringLiteral("_ensureEvenementsScolairesTable"), QStringLiteral("evenements_scolaires"));
}

void SchemaRepair::ensureNotesListCacheTable()
{
    guardedTable(QStringLiteral("_ensureNotesListCacheTable"), QStringLiteral("notes_list_cache"));
}

void SchemaRepair::ensurePendingNotesTable()
{
    guardedTable(QStringLiteral("_ensurePendingNotesTable"), QStringLiteral("pending_notes"));
}

void SchemaRepair::ensureClassementResultatsCacheTable()
{
    guardedTable(QStringLiteral("_ensureClassementResultatsCacheTable"), QStringLiteral("classement_resultats_cache"));
}

void SchemaRepair::ensurePendingClassementResultatsTable()
{
    guardedTable(QStringLiteral("_ensurePendingClassementResultatsTable"), QStringLiteral("pending_classement_resultats"));
}

void SchemaRepair::ensurePresenceElevesTable()
{
    guardedTable(QStringLiteral("_ensurePresenceElevesTable"), QStringLiteral("presence_eleves"));
}

void SchemaRepair::ensurePresenceEleveFormCacheTable()
{
    guardedTable(QStringLiteral("_ensurePresenceEleveFormCacheTable"), QStringLiteral("presence_eleve_form_cache"));
}

void SchemaRepair::ensurePresenceElevePointerCacheTable()
{
    guardedTable(QStringLiteral("_ensurePresenceElevePointerCacheTable"), QStringLiteral("presence_eleve_pointer_cache"));
}

void SchemaRepair::ensurePendingPresenceElevesTable()
{
    guardedTable(QStringLiteral("_ensurePendingPresenceElevesTable"), QStringLiteral("pending_presence_eleves"));
}

void SchemaRepair::ensurePresenceEnseignantsTable()
{
    guardedTable(QStringLiteral("_ensurePresenceEnseignantsTable"), QStringLiteral("presence_enseignants"));
}

void SchemaRepair::ensurePresenceEnseignantFormCacheTable()
{
    guardedTable(QStringLiteral("_ensurePresenceEnseignantFormCacheTable"),
                 QStringLiteral("presence_enseignant_form_cache"));
}

void SchemaRepair::ensureUtilisateurBiometrieTable()
{
    SchemaWriter::guarded(warn("_ensureUtilisateurBiometrieTable"), [&] {
        const TableSchema &schema = SchemaCatalog::table("utilisateur_biometrie");
        // The table and its indexes are made separately here instead of through ensureTable, so
        // that the role columns can be added to an older table before the indexes are created.
        m_writer.createTable(schema, true);
        // The inner guard keeps a failure on the role columns apart from the rest of the step, so
        // the indexes below are still attempted. The two columns share it: if the first one
        // throws, the second is not tried.
        SchemaWriter::guarded(QStringLiteral("⚠️ utilisateur_biometrie colonnes rôle: "), [&] {
            for (const QString &column : m_writer.missingColumns(
                     schema, {QStringLiteral("utilisateur_role_nom"), QStringLiteral("is_enseignant")}))
                m_writer.addColumn(schema, column);
        });
        m_writer.createIndexes(schema, TableSchema::IndexOrigin::WithTable, true);
    });
}

void SchemaRepair::ensurePendingPresenceBiometriqueTable()
{
    guardedTable(QStringLiteral("_ensurePendingPresenceBiometriqueTable"), QStringLiteral("pending_presence_biometrique"));
}

void SchemaRepair::ensureTemporaryIdsTable()
{
    guardedTable(QStringLiteral("_ensureTemporaryIdsTable"), QStringLiteral("temporary_ids"));
}

// In runEveryOpenSteps this is the last table step before the list indexes, none of which are on
// this table.
void SchemaRepair::ensureUtilisateurInstanceSetsTable()
{
    guardedTable(QStringLiteral("_ensureUtilisateurInstanceSetsTable"), QStringLiteral("utilisateur_instance_sets"));
}

} // namespace app
