#pragma once

#include "app/database/schema/schema_writer.h"

#include <QString>

namespace app {

class SqliteConnection;

// The steps that create missing tables, columns and indexes. The open
// sequence runs the "every open" list after creation or upgrade; creation
// and the upgrade ladder call single steps. Every step is safe to run again.
class SchemaRepair {
public:
    explicit SchemaRepair(SqliteConnection &db);

    // The 45 steps, in order. The first six are not guarded: their failure
    // ends the run. The others log their failure and let the run go on.
    void runEveryOpenSteps();

    // Finance, reference and transfer tables (not guarded).
    void ensureTypesCompteJournalierTable();
    void ensureComptesJournaliersTable();
    void ensureHistoriquesJournauxComptablesTable();
    void ensureTypesDocumentTable();
    void ensureTypesPrimeTable();
    void ensureTransfertsTable();
    void ensurePetitesCaissesTable();
    void ensureDepensesTable();

    // Fee-setting columns (guarded).
    void ensureParametreFraisScolariteRemiseColumns();
    void ensureParametreFraisScolariteMontantsTranchesColumn();
    void ensureParametresPaiementAnneeColumns();
    void ensureParametresPaiementClasseColumns();
    void ensureFraisFournituresTable();
    void ensureFraisFournituresAnneeColumns();
    void ensurePetitesCaissesDeduireFraisInscriptionColumn();
    void ensurePetitesCaissesSourceFinancementColumn();

    // People and academic structure (guarded).
    void ensureMatiereClasseColumns();
    void ensureUtilisateurClasseTable();
    void ensureUtilisateurGroupeTable();
    void ensureUtilisateurInstanceTable();
    void ensureLocalListIndexes();
    void ensureMentionsTable();
    void ensureCoursTable();
    void ensureSchoolsTable();
    void ensureRolesInstanceNomColumn();
    void ensureUsersInstanceNameColumn();
    void ensureUsersEmailPhoneUniquePerInstance();
    void ensureCriticalTablesExist();
    void ensureSectionsNombreSessionsColumn();
    void ensureSectionsCodesSessionsColumn();

    // Caches, drafts, queues, attendance and biometrics (guarded).
    void ensurePendingInscriptionsTable();
    void ensureInscriptionDraftsTable();
    void ensureInscriptionsCacheTable();
    void ensureInscriptionsUtilisateurIdColumn();
    void ensureElevesCacheTable();
    void ensureScolaritesCacheTable();
    void ensurePendingPaiementsScolariteTable();
    void ensurePaiementsInscriptionCacheTable();
    void ensureFinancesDashboardCacheTable();
    void ensurePlanificationEvaluationsTable();
    void ensureEvenementsScolairesTable();
    void ensureNotesListCacheTable();
    void ensurePendingNotesTable();
    void ensureClassementResultatsCacheTable();
    void ensurePendingClassementResultatsTable();
    void ensurePresenceElevesTable();
    void ensurePresenceEleveFormCacheTable();
    void ensurePresenceElevePointerCacheTable();
    void ensurePendingPresenceElevesTable();
    void ensurePresenceEnseignantsTable();
    void ensurePresenceEnseignantFormCacheTable();
    void ensureUtilisateurBiometrieTable();
    void ensurePendingPresenceBiometriqueTable();
    // The sequence of temporary ids (guarded).
    void ensureTemporaryIdsTable();
    void ensureUtilisateurInstanceSetsTable();
    // The author column of every table whose rows wait to be sent, and the
    // triggers that stamp it (guarded, each table on its own).
    void ensureWaitingRowAuthors();

private:
    // CREATE TABLE IF NOT EXISTS with its indexes, under the step's guard.
    void guardedTable(const QString &stepName, const QString &table);
    // ADD COLUMN where an existing column counts as success; other failures
    // are logged as `failurePrefix` and the error.
    void addColumnIgnoringDuplicate(const TableSchema &schema, const QString &column, const QString &failurePrefix);

    SqliteConnection &m_db;
    SchemaWriter m_writer;
};

} // namespace app
