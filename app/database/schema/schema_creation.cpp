/*
 * Lays out a new database file by turning catalogue descriptions into tables and indexes, one
 * group after another on a single connection. Plain creation through SchemaWriter comes first, and
 * the later groups go through ensureTable or SchemaRepair, whose steps are shared with the opening
 * of existing files. The order matters where a repair step alters a table that an earlier group
 * has to have created.
 */
#include "app/database/schema/schema_creation.h"

#include "app/database/schema/schema_catalog.h"
#include "app/database/schema/schema_repair.h"
#include "app/database/schema/schema_writer.h"

namespace app {

namespace {

using Origin = TableSchema::IndexOrigin;

const TableSchema &schemaOf(const char *name) { return SchemaCatalog::table(QString::fromLatin1(name)); }

} // namespace

SchemaCreation::SchemaCreation(SqliteConnection &db) : m_db(db) {}

void SchemaCreation::run()
{
    SchemaWriter writer(m_db);
    SchemaRepair repair(m_db);

    // Plain CREATE statements: a new file holds none of these tables yet.
    const auto createWithIndexes = [&](const char *name) {
        writer.createTable(schemaOf(name), false);
        writer.createIndexes(schemaOf(name), Origin::WithTable, false);
    };

    writer.createTable(schemaOf("users"), false);
    writer.createTable(schemaOf("sync_queue"), false);
    writer.createTable(schemaOf("pending_inscriptions"), false);
    writer.createIndexes(schemaOf("pending_inscriptions"), Origin::WithTable, true);
    writer.createTable(schemaOf("inscription_drafts"), false);
    writer.createIndexes(schemaOf("inscription_drafts"), Origin::WithTable, true);

    writer.createTable(schemaOf("frais_fournitures"), false);
    writer.createIndexes(schemaOf("frais_fournitures"), Origin::WithTable, true);
    writer.createTable(schemaOf("parametres_paiement"), false);
    writer.createTable(schemaOf("annees"), false);
    writer.createTable(schemaOf("classes"), false);

    for (const char *name : {"users", "sync_queue", "parametres_paiement", "annees", "classes"})
        writer.createIndexes(schemaOf(name), Origin::WithTable, false);

    for (const char *name : {"matiere_classe", "groupes", "sections", "matieres", "parametre_frais_scolarite", "roles",
                             "permissions", "role_permission", "utilisateur_classe", "utilisateur_groupe"})
        createWithIndexes(name);
    // Made by name because the WithTable pass above leaves it out; as a plain CREATE it would fail
    // if the index already existed.
    writer.createIndex(schemaOf("matiere_classe"), QStringLiteral("idx_matiere_classe_natural"), false);

    for (const char *name :
         {"mentions", "banques", "api_externes", "cours", "parametre_app", "salaires_personnel", "avances_salaire"})
        writer.ensureTable(schemaOf(name));

    // Has to follow the loop that creates sections, since this step also adds two columns to that
    // table. On a new file those columns already exist, and the duplicate error is ignored.
    repair.ensurePetitesCaissesTable();
    repair.ensureDepensesTable();
    repair.ensureTypesCompteJournalierTable();
    repair.ensureComptesJournaliersTable();
    repair.ensureHistoriquesJournauxComptablesTable();

    writer.ensureTable(schemaOf("schools"));
}

} // namespace app
