/*
 * Describes the local SQLite database in code: tables, columns, keys, indexes, and the columns or
 * JSON values that name rows of other tables. One function per table, or per family of like
 * tables, builds a TableSchema from small column helpers. buildTables gathers them, withReferences
 * attaches the entries of kReferences, and withAuthors adds sync_author where rows start out
 * pending. The list is built once, on the first call to SchemaCatalog::tables, and stays constant
 * afterwards. IdReferences follows the links declared here when an id changes, so a link missing
 * from kReferences is not followed.
 */
#include "app/database/schema/schema_catalog.h"

#include <QHash>

#include <stdexcept>

namespace app {

namespace {

using Column = TableSchema::Column;
using Origin = TableSchema::IndexOrigin;

// These strings are initialised with the other namespace-scope objects, and the order between
// translation units is not fixed by the language. The catalog is therefore to be asked for once
// main runs, not from another file's static initialiser.
const QString kText = QStringLiteral("TEXT");
// The exact spelling matters: SQLite makes a primary key an alias of the rowid, and accepts
// AUTOINCREMENT on it, for a column declared INTEGER, not for INT or BIGINT.
const QString kInteger = QStringLiteral("INTEGER");
const QString kReal = QStringLiteral("REAL");

// The constraints are SQL kept word for word, so a text default carries its own single quotes, as
// in DEFAULT 'pending'. withAuthors later searches this same string, which makes its spelling more
// than a detail of table creation. Left out, the column is nullable and has no default.
Column text(const char *name, const char *constraints = "")
{
    return {QString::fromLatin1(name), kText, QString::fromLatin1(constraints)};
}
Column integer(const char *name, const char *constraints = "")
{
    return {QString::fromLatin1(name), kInteger, QString::fromLatin1(constraints)};
}
// REAL stores floating point. Several amounts in this schema are declared as text instead, so look
// at the column's type before summing or comparing amounts in SQL: text compares character by
// character, and '9' sorts after '10'.
Column real(const char *name, const char *constraints = "")
{
    return {QString::fromLatin1(name), kReal, QString::fromLatin1(constraints)};
}

// For tables where SQLite may hand out the id. AUTOINCREMENT keeps it from giving a new row the id
// of a deleted one, which would let an old reference point at the wrong row. An id given
// explicitly in the insert, a negative one included, is still accepted.
Column autoId() { return integer("id", "PRIMARY KEY AUTOINCREMENT"); }
// For tables whose writer normally brings the id. SQLite would still pick one if the insert left
// it out, but without AUTOINCREMENT that number may be one that a deleted row had before.
Column plainId() { return integer("id", "PRIMARY KEY"); }
// SQLite counts NULLs as distinct under UNIQUE, so any number of rows may stand without a uuid
// while two rows with the same uuid are refused.
Column uuidUnique() { return text("uuid", "UNIQUE"); }
// Soft deletion: the row stays and the flag hides it. The default covers inserts that leave the
// column out, not those that write NULL; such a row matches neither is_deleted = 0 nor is_deleted
// = 1, and falls outside the partial unique indexes on users.
Column isDeleted() { return integer("is_deleted", "DEFAULT 0"); }

// created_at, updated_at, synced_at, sync_status of the row convention.
QList<Column> syncTail()
{
    // The two dates are NOT NULL without a default, so each insert has to give them. The 'pending'
    // default has a second effect: withAuthors recognises it and gives the table a sync_author
    // column. A table whose rows arrive already synced must therefore spell out its own tail, as
    // historiques_journaux_comptables does.
    return {text("created_at", "NOT NULL"), text("updated_at", "NOT NULL"), text("synced_at"),
            text("sync_status", "DEFAULT 'pending'")};
}

// Converts the name once for the table functions and gives them an object to chain keys and
// indexes on. A table described this way joins the catalog when buildTables lists it.
TableSchema table(const char *name, const QList<Column> &columns)
{
    return TableSchema(QString::fromLatin1(name), columns);
}

// Used for index and key columns. An entry may also be an SQL expression, as the IFNULL terms of
// idx_matiere_classe_natural show, so the strings must not be taken for plain column names
// everywhere.
QStringList cols(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *n : names)
        list.append(QString::fromLatin1(n));
    return list;
}

// Latin-1 decoding is enough because the identifiers and SQL fragments passed here are ASCII. Text
// with characters outside Latin-1 would be misread.
QString s(const char *latin) { return QString::fromLatin1(latin); }

// ---- People, access and academic structure ----

TableSchema users()
{
    // The two unique indexes hold for rows with is_deleted = 0. Two live users with the same email
    // in establishment 5 collide, but once one of them has is_deleted = 1 the other may keep or
    // take the address. Rows with a NULL instance_id do not collide with each other, since NULLs
    // are distinct. The sync columns are spelled out rather than taken from syncTail because
    // created_at and updated_at may be NULL here.
    return table("users", {autoId(),
                           uuidUnique(),
                           text("code", "NOT NULL"),
                           text("nom", "NOT NULL"),
                           text("prenom", "NOT NULL"),
                           text("telephone", "NOT NULL"),
                           text("email", "NOT NULL"),
                           text("photo"),
                           text("adresse"),
                           text("genre", "DEFAULT 'Masculin'"),
                           text("profession"),
                           text("password"),
                           text("email_verified_at"),
                           text("remember_token"),
                           integer("role_id"),
                           integer("is_root", "DEFAULT 0"),
                           integer("instance_id"),
                           text("instance_name"),
                           isDeleted(),
                           integer("is_valide", "DEFAULT 1"),
                           integer("status_compte", "DEFAULT 1"),
                           text("token_update_password"),
                           text("date_validated_token_password"),
                           integer("nbre_ecole"),
                           text("created_at"),
                           text("updated_at"),
                           text("synced_at"),
                           text("sync_status", "DEFAULT 'pending'"),
                           integer("server_id"),
                           // An edit gave the class (group) list and it is not sent yet.
                           integer("classe_ids_pending", "DEFAULT 0"),
                           integer("groupe_ids_pending", "DEFAULT 0")})
        .index(s("idx_users_email"), cols({"email"}))
        .index(s("idx_users_uuid"), cols({"uuid"}))
        .uniqueIndex(s("idx_users_email_instance"), cols({"email", "instance_id"}), s("is_deleted = 0"))
        .uniqueIndex(s("idx_users_telephone_instance"), cols({"telephone", "instance_id"}), s("is_deleted = 0"))
        .index(s("idx_users_deleted_created"), cols({"is_deleted", "created_at"}), Origin::ListIndexes)
        .index(s("idx_users_deleted_role"), cols({"is_deleted", "role_id"}), Origin::ListIndexes)
        .index(s("idx_users_nom"), cols({"nom"}), Origin::ListIndexes);
}

// The first list is written as QList<Column>{...} because a bare brace list cannot stand on the
// left of +. The lists are joined in column order, so server_id comes after the sync columns and
// sync_author, added later by withAuthors, comes last. The same pattern serves the other tables
// with trailing columns.
TableSchema roles()
{
    return table("roles", QList<Column>{autoId(), uuidUnique(), text("nom", "NOT NULL"), integer("is_admin", "DEFAULT 0"),
                                        integer("fondateur"), integer("instance_id"), text("instance_nom"), isDeleted()} +
                              syncTail() + QList<Column>{integer("server_id")})
        .index(s("idx_roles_uuid"), cols({"uuid"}))
        .index(s("idx_roles_instance"), cols({"instance_id"}))
        .index(s("idx_roles_sync"), cols({"sync_status"}))
        .index(s("idx_roles_nom"), cols({"nom"}))
        .index(s("idx_roles_deleted_nom"), cols({"is_deleted", "nom"}), Origin::ListIndexes);
}

// No entry of kReferences targets this table: role_permission.permission_id is a plain column to
// the catalog, and IdReferences::rewrite finds no referrer to update when a permission's id
// changes.
TableSchema permissions()
{
    return table("permissions", QList<Column>{autoId(), uuidUnique(), text("nom", "NOT NULL"), text("description"),
                                              integer("instance_id"), isDeleted()} +
                                    syncTail() + QList<Column>{integer("server_id")})
        .index(s("idx_permissions_uuid"), cols({"uuid"}))
        .index(s("idx_permissions_instance"), cols({"instance_id"}))
        .index(s("idx_permissions_sync"), cols({"sync_status"}))
        .index(s("idx_permissions_nom"), cols({"nom"}));
}

TableSchema rolePermission()
{
    // A permission can be named by its text, by its id or by both, as both columns are nullable.
    // Nothing in the table forbids two rows that give the same permission to the same role.
    return table("role_permission", QList<Column>{autoId(), integer("role_id", "NOT NULL"), text("permission"),
                                                  integer("permission_id")} +
                                        syncTail() + QList<Column>{integer("server_id")})
        .foreignKey({s("role_id"), s("roles"), s("id"), s("CASCADE")})
        .index(s("idx_role_permission_role"), cols({"role_id"}))
        .index(s("idx_role_permission_permission"), cols({"permission"}))
        .index(s("idx_role_permission_permission_id"), cols({"permission_id"}))
        .index(s("idx_role_permission_sync"), cols({"sync_status"}));
}

// One row per user and establishment. There is no is_deleted column, so a link ends by removing
// its row. The unique key covers whatever rows are present: a replacement of the set has to remove
// the old rows before inserting, or a user kept in the set would collide with the earlier row.
// Names, email and role label are copies, which are not refreshed by an id rewrite.
TableSchema utilisateurInstance()
{
    return table("utilisateur_instance",
                 QList<Column>{autoId(), uuidUnique(), integer("utilisateur_id", "NOT NULL"),
                               integer("instance_id", "NOT NULL"), integer("is_active", "DEFAULT 1"),
                               text("utilisateur_nom"), text("utilisateur_prenom"), text("utilisateur_email"),
                               text("utilisateur_telephone"), text("role_label"), text("instance_name")} +
                     syncTail())
        .uniqueKey(cols({"utilisateur_id", "instance_id"}))
        .index(s("idx_utilisateur_instance_user"), cols({"utilisateur_id"}))
        .index(s("idx_utilisateur_instance_instance"), cols({"instance_id"}))
        .index(s("idx_utilisateur_instance_sync"), cols({"sync_status"}));
}

// One mark per establishment whose linked-user set waits to be sent (or
// was refused), so that an emptied set, which leaves no row in
// utilisateur_instance, is sent too.
TableSchema utilisateurInstanceSets()
{
    // instance_id is itself the primary key, so an establishment has at most one mark and a second
    // save has to update or replace it. The 'pending' in the constraints also earns the table a
    // sync_author column, which a listing by WaitingAuthor needs. As there is no id column,
    // IdReferences::rowsNaming identifies these rows by rowid alone.
    return table("utilisateur_instance_sets",
                 QList<Column>{integer("instance_id", "PRIMARY KEY"), text("sync_status", "NOT NULL DEFAULT 'pending'"),
                               text("sync_message"), text("updated_at")});
}

// The pair of user and class is unique whatever the sync state, so linking the same class twice
// needs an update rather than a second insert. Both ids are references: a link made offline to
// user -2 and class -3 counts as waiting in IdReferences::waitsForParent until both have been
// replaced by server ids.
TableSchema utilisateurClasse()
{
    return table("utilisateur_classe",
                 QList<Column>{autoId(), uuidUnique(), integer("utilisateur_id", "NOT NULL"),
                               integer("classe_id", "NOT NULL"), integer("instance_id"), text("classe_nom"),
                               text("classe_cycle")} +
                     syncTail())
        .uniqueKey(cols({"utilisateur_id", "classe_id"}))
        .index(s("idx_utilisateur_classe_user"), cols({"utilisateur_id"}))
        .index(s("idx_utilisateur_classe_classe"), cols({"classe_id"}))
        .index(s("idx_utilisateur_classe_sync"), cols({"sync_status"}));
}

// Follows utilisateur_classe with the group in place of the class: one row per user and group, and
// both ids rewritten when either parent gets its server id. groupe_nom is a copy and keeps its old
// text if the group is renamed without this row being updated.
TableSchema utilisateurGroupe()
{
    return table("utilisateur_groupe",
                 QList<Column>{autoId(), uuidUnique(), integer("utilisateur_id", "NOT NULL"),
                               integer("groupe_id", "NOT NULL"), integer("instance_id"), text("groupe_nom")} +
                     syncTail())
        .uniqueKey(cols({"utilisateur_id", "groupe_id"}))
        .index(s("idx_utilisateur_groupe_user"), cols({"utilisateur_id"}))
        .index(s("idx_utilisateur_groupe_groupe"), cols({"groupe_id"}))
        .index(s("idx_utilisateur_groupe_sync"), cols({"sync_status"}));
}

// The uuid is plain text here, so the database does not refuse two rows with the same one, unlike
// the tables that use uuidUnique. In kReferences, utilisateur_instance and
// utilisateur_instance_sets are the tables that name a school; the instance_id columns of the
// other tables are not declared, so a change of a school's id does not reach them through
// IdReferences.
TableSchema schools()
{
    return table("schools", QList<Column>{plainId(),
                                          text("uuid"),
                                          text("nom", "NOT NULL"),
                                          integer("user_id"),
                                          text("devise"),
                                          text("description"),
                                          text("adresse"),
                                          text("telephone"),
                                          text("telephone2"),
                                          text("telephone3"),
                                          text("email"),
                                          text("ire"),
                                          text("dce"),
                                          text("logo"),
                                          text("logo_url"),
                                          text("logo_local_path"),
                                          text("color_navbar"),
                                          text("color_text_navbar"),
                                          text("color_sidebar"),
                                          text("color_text_sidebar"),
                                          integer("mois_scolarite"),
                                          real("avance_scolarite"),
                                          integer("debut_scolarite"),
                                          text("code"),
                                          text("statut", "DEFAULT 'active'"),
                                          integer("is_active", "DEFAULT 1"),
                                          text("admin_email"),
                                          text("admin_prenom"),
                                          text("admin_nom"),
                                          text("admin_telephone"),
                                          isDeleted()} +
                                syncTail() + QList<Column>{text("motif_refus")})
        .index(s("idx_schools_sync"), cols({"sync_status"}))
        .index(s("idx_schools_deleted_nom"), cols({"is_deleted", "nom"}));
}

// The id is TEXT, so it is no alias of the rowid and SQLite does not generate it: the writer has
// to supply one. Other tables hold annee_id as INTEGER. The two still match, because SQLite
// converts by column affinity: text '12' written to an INTEGER column is stored as 12, and
// comparing the two columns converts the text side to a number.
TableSchema annees()
{
    return table("annees", QList<Column>{text("id", "PRIMARY KEY"), text("nom", "NOT NULL"),
                                         text("annee_precedente", "NOT NULL"), text("annee_en_cours", "NOT NULL"),
                                         text("description"), integer("status", "DEFAULT 0"), isDeleted(),
                                         integer("instance_id"), text("mois_ids")} +
                               syncTail() +
                               QList<Column>{text("server_id"), text("modalite_paiement", "DEFAULT 'mois'"),
                                             integer("nombre_tranches", "DEFAULT 3"), text("pourcentages_tranches"),
                                             integer("activation_pending", "DEFAULT 0")})
        .index(s("idx_annees_instance"), cols({"instance_id"}))
        .index(s("idx_annees_status"), cols({"status"}))
        .index(s("idx_annees_sync"), cols({"sync_status"}));
}

// Classes are the most widely named rows of the catalog: plain columns, cached JSON and queued
// payloads all refer to them. A new table or payload holding a class id needs its own line in
// kReferences, or it keeps the temporary id after the class has been created on the server.
TableSchema classes()
{
    // uuid is unique while client_uuid carries no constraint, so the database itself does not stop
    // two classes from sharing a client_uuid.
    return table("classes", QList<Column>{autoId(), uuidUnique(), text("nom", "NOT NULL"), text("cycle"),
                                          integer("instance_id"), isDeleted()} +
                                syncTail() + QList<Column>{integer("server_id"), text("client_uuid")})
        .index(s("idx_classes_uuid"), cols({"uuid"}))
        .index(s("idx_classes_instance"), cols({"instance_id"}))
        .index(s("idx_classes_sync"), cols({"sync_status"}))
        .index(s("idx_classes_deleted_nom"), cols({"is_deleted", "nom"}), Origin::ListIndexes)
        .index(s("idx_classes_deleted_instance"), cols({"is_deleted", "instance_id"}), Origin::ListIndexes);
}

// The deleted_nom and deleted_instance indexes start with is_deleted, so that a list of live
// groups begins on an equality and then reads by name or narrows by establishment. An index serves
// such a query from its leftmost column onwards; one that ignores is_deleted gains little from
// these.
TableSchema groupes()
{
    return table("groupes", QList<Column>{autoId(), uuidUnique(), text("nom", "NOT NULL"), integer("instance_id"),
                                          isDeleted()} +
                                syncTail() + QList<Column>{integer("server_id")})
        .index(s("idx_groupes_uuid"), cols({"uuid"}))
        .index(s("idx_groupes_instance"), cols({"instance_id"}))
        .index(s("idx_groupes_sync"), cols({"sync_status"}))
        .index(s("idx_groupes_deleted_nom"), cols({"is_deleted", "nom"}), Origin::ListIndexes)
        .index(s("idx_groupes_deleted_instance"), cols({"is_deleted", "instance_id"}), Origin::ListIndexes);
}

// classe_id is a reference and classe_nom a copy beside it. A rewrite of the class id changes the
// former and leaves the latter as it was. With no server_id column, the row's own id is what the
// table offers to identify it.
TableSchema sections()
{
    return table("sections", QList<Column>{autoId(), uuidUnique(), text("nom", "NOT NULL"), text("cycle"), text("code"),
                                           integer("nombre_sessions"), text("codes_sessions"), integer("classe_id"),
                                           text("classe_nom"), integer("instance_id"), isDeleted()} +
                                 syncTail())
        .index(s("idx_sections_uuid"), cols({"uuid"}))
        .index(s("idx_sections_instance"), cols({"instance_id"}))
        .index(s("idx_sections_sync"), cols({"sync_status"}))
        .index(s("idx_sections_deleted_nom"), cols({"is_deleted", "nom"}), Origin::ListIndexes);
}

// The coefficients here belong to the subject itself; matiere_classe has its own nullable set for
// a subject within a class. Neither table derives its values from the other at the database level,
// so a change here does not travel.
TableSchema matieres()
{
    return table("matieres", QList<Column>{autoId(), uuidUnique(), text("nom", "NOT NULL"), integer("coefficient"),
                                           integer("coefficient_se"), integer("coefficient_ss"),
                                           integer("coefficient_sm"), integer("coefficient2"), integer("instance_id"),
                                           isDeleted()} +
                                 syncTail() + QList<Column>{integer("server_id")})
        .index(s("idx_matieres_uuid"), cols({"uuid"}))
        .index(s("idx_matieres_instance"), cols({"instance_id"}))
        .index(s("idx_matieres_sync"), cols({"sync_status"}))
        .index(s("idx_matieres_nom"), cols({"nom"}))
        .index(s("idx_matieres_deleted_nom"), cols({"is_deleted", "nom"}), Origin::ListIndexes)
        .index(s("idx_matieres_deleted_instance"), cols({"is_deleted", "instance_id"}), Origin::ListIndexes);
}

TableSchema matiereClasse()
{
    // The subject is named twice in a row, by matiere_id and by the id inside matiere_json. Both
    // places are in kReferences, so when subject -4 becomes 90 rewrite issues one UPDATE for the
    // column and one for the JSON value. If one place were not declared, the two would disagree
    // afterwards.
    return table("matiere_classe",
                 QList<Column>{autoId(),
                               uuidUnique(),
                               integer("classe_id", "NOT NULL"),
                               integer("matiere_id", "NOT NULL"),
                               integer("instance_id"),
                               integer("coefficient"),
                               integer("coefficient_ss"),
                               integer("coefficient_se"),
                               integer("coefficient_sm"),
                               text("session"),
                               text("option_lycee"),
                               integer("ordre", "DEFAULT 0"),
                               integer("exclure_moyenne", "DEFAULT 0"),
                               text("competences_json"),
                               text("matiere_nom"),
                               text("matiere_code"),
                               text("matiere_description"),
                               text("matiere_json"),
                               isDeleted()} +
                     syncTail() + QList<Column>{integer("server_id")})
        .index(s("idx_matiere_classe_classe"), cols({"classe_id"}))
        .index(s("idx_matiere_classe_matiere"), cols({"matiere_id"}))
        .index(s("idx_matiere_classe_sync"), cols({"sync_status"}))
        // One row per class, subject, session and option; no session and no
        // option count as one value each.
        .uniqueIndex(s("idx_matiere_classe_natural"),
                     cols({"classe_id", "matiere_id", "IFNULL(session, '')", "IFNULL(option_lycee, '')"}), QString());
}

TableSchema cours()
{
    // A slot may name a class, a group, a subject and a user, all four nullable and all four
    // declared in kReferences. If any of them is negative, the slot waits for that parent. The
    // names next to the ids are copies. Nothing in the table prevents two slots from overlapping
    // in time.
    return table("cours", QList<Column>{autoId(), text("jour", "NOT NULL"), text("heure_debut", "NOT NULL"),
                                        text("heure_fin", "NOT NULL"), integer("classe_id"), integer("groupe_id"),
                                        integer("matiere_id"), integer("utilisateur_id"), text("classe_nom"),
                                        text("groupe_nom"), text("matiere_nom"), text("utilisateur_nom"),
                                        text("utilisateur_prenom"), integer("instance_id"), isDeleted()} +
                              syncTail())
        .index(s("idx_cours_sync"), cols({"sync_status"}))
        .index(s("idx_cours_instance_deleted"), cols({"instance_id", "is_deleted"}), Origin::ListIndexes)
        .index(s("idx_cours_classe"), cols({"classe_id", "is_deleted"}), Origin::ListIndexes)
        .index(s("idx_cours_utilisateur"), cols({"utilisateur_id", "is_deleted"}), Origin::ListIndexes);
}

// The averages are kept as text, so a comparison in SQL goes character by character unless it
// casts: as text '9' is greater than '10'.
TableSchema mentions()
{
    return table("mentions", QList<Column>{autoId(), uuidUnique(), text("libelle", "NOT NULL"), text("cycle"),
                                           text("moyenne_min"), text("moyenne_max"),
                                           text("moyenne_admission_classe_superieure"), text("commentaire"),
                                           integer("is_active", "DEFAULT 1"), integer("instance_id"), isDeleted()} +
                                 syncTail())
        .index(s("idx_mentions_sync"), cols({"sync_status"}))
        .index(s("idx_mentions_instance_deleted"), cols({"instance_id", "is_deleted"}), Origin::ListIndexes);
}

// The state here is an integer flag, not sync_status, so withAuthors passes the table by and its
// rows carry no author. It has no entry in kReferences either: a record_id, or an id inside data,
// stays as it was written when the row it names gets a new id.
TableSchema syncQueue()
{
    return table("sync_queue", {autoId(), text("table_name", "NOT NULL"), text("record_id", "NOT NULL"),
                                text("action", "NOT NULL"), text("data"), text("created_at", "NOT NULL"),
                                integer("synced", "DEFAULT 0")})
        .index(s("idx_sync_queue_synced"), cols({"synced"}));
}

// ---- Finance, fee and settings ----

TableSchema parametresPaiement()
{
    // The indexes on annee_id and classe_id are marked NamedStep, like the parent index of
    // inscriptions, unlike the three without an origin. Keep the mark with the index when moving
    // or copying it, since it is part of the declaration.
    return table("parametres_paiement",
                 QList<Column>{autoId(), text("nom", "NOT NULL"), real("montant", "NOT NULL"), text("description"),
                               isDeleted(), integer("is_cahier_charge"), integer("instance_id"), integer("annee_id"),
                               text("annee_label"), integer("classe_id"), text("classe_nom")} +
                     syncTail() + QList<Column>{integer("server_id")})
        .index(s("idx_parametres_paiement_nom"), cols({"nom"}))
        .index(s("idx_parametres_paiement_instance"), cols({"instance_id"}))
        .index(s("idx_parametres_paiement_sync"), cols({"sync_status"}))
        .index(s("idx_parametres_paiement_annee"), cols({"annee_id"}), Origin::NamedStep)
        .index(s("idx_parametres_paiement_classe"), cols({"classe_id"}), Origin::NamedStep);
}

// The id is a plain primary key and server_id stands beside it as a separate column; the schema
// does not force the two to be equal. The year is named by annee_id, which is rewritten, while
// annee_label is a copy that is not.
TableSchema fraisFournitures()
{
    return table("frais_fournitures",
                 QList<Column>{plainId(), text("nom", "NOT NULL"), real("montant", "NOT NULL"),
                               integer("statut", "DEFAULT 1"), isDeleted(), integer("instance_id"),
                               integer("annee_id"), text("annee_label")} +
                     syncTail() + QList<Column>{integer("server_id")})
        .index(s("idx_frais_fournitures_instance"), cols({"instance_id"}))
        .index(s("idx_frais_fournitures_annee"), cols({"annee_id"}));
}

// Class and year are each held twice, as an id column and as the id inside classe_json or
// annee_json. That makes four places in kReferences. One class moving from -6 to 15 updates
// classe_id and the JSON id in two statements, and the copied classe_nom and classe_cycle stay
// untouched.
TableSchema parametreFraisScolarite()
{
    return table("parametre_frais_scolarite",
                 QList<Column>{autoId(), text("montant", "NOT NULL"), text("montants_tranches"),
                               text("remise_annuelle"), text("remise_famille"), text("remise_normale"), text("status"),
                               integer("annee_id"), integer("classe_id"), integer("instance_id"), text("classe_nom"),
                               text("classe_cycle"), integer("annee_precedente"), integer("annee_en_cours"),
                               text("classe_json"), text("annee_json"), isDeleted()} +
                     syncTail() + QList<Column>{integer("server_id")})
        .index(s("idx_parametre_frais_scolarite_classe"), cols({"classe_id"}))
        .index(s("idx_parametre_frais_scolarite_annee"), cols({"annee_id"}))
        .index(s("idx_parametre_frais_scolarite_instance"), cols({"instance_id"}))
        .index(s("idx_parametre_frais_scolarite_sync"), cols({"sync_status"}))
        .index(s("idx_parametre_frais_instance_deleted"), cols({"instance_id", "is_deleted"}), Origin::ListIndexes);
}

// The index on instance_id is not unique, so the database accepts several settings rows for one
// establishment. Code that expects a single row has to keep that rule itself when it writes.
TableSchema parametreApp()
{
    return table("parametre_app",
                 QList<Column>{autoId(), integer("instance_id"), text("payload_json", "NOT NULL"), isDeleted()} +
                     syncTail())
        .index(s("idx_parametre_app_instance"), cols({"instance_id"}))
        .index(s("idx_parametre_app_sync"), cols({"sync_status"}));
}

// The row has neither uuid nor server_id, and kReferences has no entry from or to this table, so
// banks neither wait for a parent nor cause other rows to be rewritten.
TableSchema banques()
{
    return table("banques", QList<Column>{autoId(), text("code_banque", "NOT NULL"), text("nom_banque", "NOT NULL"),
                                          text("code_bic"), text("adresse"), text("pays"),
                                          text("statut", "DEFAULT 'actif'"), integer("instance_id"), isDeleted()} +
                                syncTail())
        .index(s("idx_banques_sync"), cols({"sync_status"}));
}

// port_api and timeout are text, so a reader has to convert them and cope with NULL or with text
// that is not a number.
TableSchema apiExternes()
{
    return table("api_externes", QList<Column>{autoId(), uuidUnique(), text("nom", "NOT NULL"), text("type"),
                                               text("url", "NOT NULL"), text("method"), text("token"),
                                               text("secret_key"), text("port_api"), text("timeout"),
                                               integer("instance_id"), isDeleted()} +
                                     syncTail())
        .index(s("idx_api_externes_sync"), cols({"sync_status"}));
}

// utilisateur_id is TEXT here, whereas avances_salaire has it as INTEGER. A rewrite of a user id
// still finds the row, because SQLite applies the column's TEXT affinity to the bound value: 12 is
// compared as '12', and the new id is stored as text too. A strict type comparison in C++ would
// not be as forgiving.
TableSchema salairesPersonnel()
{
    return table("salaires_personnel",
                 QList<Column>{autoId(), text("utilisateur_id"), text("payload_json", "NOT NULL"), text("type_salaire"),
                               text("salaire_base"), text("salaire_net"), integer("instance_id"), isDeleted()} +
                     syncTail())
        .index(s("idx_salaires_personnel_sync"), cols({"sync_status"}))
        .index(s("idx_salaires_personnel_user"), cols({"utilisateur_id"}));
}

// A new row starts as 'brouillon' in statut and as 'pending' in sync_status. These are separate
// states: the first belongs to the advance, the second to its sending, and changing one does not
// change the other.
TableSchema avancesSalaire()
{
    return table("avances_salaire",
                 QList<Column>{autoId(), integer("utilisateur_id"), text("montant", "NOT NULL"),
                               text("montant_restant"), text("pourcentage_salaire"), text("salaire_net_ref"),
                               text("date_pret"), text("description"), text("statut", "DEFAULT 'brouillon'"),
                               text("motif_refus"), text("moyen_decaissement"), text("date_decaissement"),
                               text("utilisateur_nom"), text("utilisateur_prenom"), text("utilisateur_full_name"),
                               integer("instance_id"), isDeleted()} +
                     syncTail())
        .index(s("idx_avances_salaire_sync"), cols({"sync_status"}));
}

// The year has no column of its own and is named through $.id in annee_json, so temporaryParents
// must parse that text to see whether the row waits for it. The account is named both by
// compte_journalier_id and inside compte_journalier_json, and both change together in a rewrite. A
// NULL or invalid JSON text names nothing and is skipped.
TableSchema petitesCaisses()
{
    return table("petites_caisses",
                 QList<Column>{plainId(), text("uuid"), text("date"), real("montant"),
                               integer("deduire_frais_inscription", "DEFAULT 0"), integer("compte_journalier_id"),
                               text("source_financement"), text("compte_journalier_json"), text("annee_json"),
                               text("utilisateur_json"), integer("instance_id"), isDeleted()} +
                     syncTail())
        .index(s("idx_petites_caisses_sync"), cols({"sync_status"}))
        .index(s("idx_petites_caisses_instance"), cols({"instance_id"}));
}

// As in petites_caisses, annee_json is the sole declared link to the year. Dropping or reshaping
// that JSON would leave IdReferences with no way to know that the expense depends on a year not
// yet created on the server.
TableSchema depenses()
{
    return table("depenses", QList<Column>{plainId(), text("uuid"), text("date"), real("montant"), text("description"),
                                           text("justificatif"), text("justificatif_local_path"), text("annee_json"),
                                           text("utilisateur_json"), integer("instance_id"), isDeleted()} +
                                 syncTail())
        .index(s("idx_depenses_sync"), cols({"sync_status"}))
        .index(s("idx_depenses_instance"), cols({"instance_id"}));
}

// comptes_journaliers names these rows, so an account created offline under a new type is held
// back until the type has its server id.
TableSchema typesCompteJournalier()
{
    return table("types_compte_journalier", QList<Column>{plainId(), text("uuid"), text("nom", "NOT NULL"),
                                                          text("description"), integer("instance_id"), isDeleted()} +
                                                syncTail())
        .index(s("idx_types_compte_journalier_sync"), cols({"sync_status"}))
        .index(s("idx_types_compte_journalier_instance"), cols({"instance_id"}));
}

// This table stands in the middle of a chain: an account waits for its type and its year, while
// petites_caisses and historiques_journaux_comptables name the account. For type -1, account -2
// and cash entry -3, the ids therefore have to be settled in that order, each rewrite freeing the
// next row.
TableSchema comptesJournaliers()
{
    return table("comptes_journaliers",
                 QList<Column>{plainId(), text("uuid"), text("nom_compte", "NOT NULL"), text("numero_compte"),
                               text("montant_solde"), integer("type_compte_journalier_id"),
                               text("type_compte_journalier_nom"), text("methode_paiement"), text("api_externes_json"),
                               integer("instance_id"), integer("annee_id"), text("annee_nom"), isDeleted()} +
                     syncTail())
        .index(s("idx_comptes_journaliers_sync"), cols({"sync_status"}))
        .index(s("idx_comptes_journaliers_instance"), cols({"instance_id"}));
}

// The rows default to 'synced', so withAuthors adds no author. There is no updated_at and no
// is_deleted either, which is why the columns are listed in full instead of using syncTail. The
// account is still declared as a reference, in its column and in its JSON, so that a line follows
// an account whose id changes.
TableSchema historiquesJournauxComptables()
{
    return table("historiques_journaux_comptables",
                 {plainId(), text("uuid"), text("type_operation"), text("moyen_paiement"),
                  integer("montant", "DEFAULT 0"), integer("compte_journalier_id"), integer("utilisateur_id"),
                  text("compte_journalier_json"), text("utilisateur_json"), integer("instance_id"), text("created_at"),
                  text("synced_at"), text("sync_status", "DEFAULT 'synced'")})
        .index(s("idx_historiques_journaux_instance"), cols({"instance_id"}))
        .index(s("idx_historiques_journaux_created"), cols({"created_at"}))
        .index(s("idx_historiques_journaux_compte"), cols({"compte_journalier_id"}));
}

// No other table names a document type in kReferences, so a rewrite of its id changes no row
// elsewhere and returns 0.
TableSchema typesDocument()
{
    return table("types_document", QList<Column>{plainId(), text("nom", "NOT NULL"), text("description"),
                                                 integer("instance_id"), isDeleted()} +
                                       syncTail())
        .index(s("idx_types_document_sync"), cols({"sync_status"}))
        .index(s("idx_types_document_instance"), cols({"instance_id"}));
}

// The same shape as types_document without the description. The name is required but not unique,
// so two types with the same name can coexist, even in one establishment.
TableSchema typesPrime()
{
    return table("types_prime",
                 QList<Column>{plainId(), text("nom", "NOT NULL"), integer("instance_id"), isDeleted()} + syncTail())
        .index(s("idx_types_prime_sync"), cols({"sync_status"}))
        .index(s("idx_types_prime_instance"), cols({"instance_id"}));
}

// Student, class, group and year are declared references, and a transfer waits while any of them
// has a negative id. destination_instance_id and utilisateur_id are not declared, so a rewrite
// does not touch them and a temporary value there does not hold the row back.
TableSchema transferts()
{
    return table("transferts",
                 QList<Column>{plainId(), text("type", "NOT NULL"), text("description"), integer("eleve_id"),
                               text("eleve_nom"), text("eleve_prenom"), text("eleve_matricule"), integer("classe_id"),
                               text("classe_nom"), integer("groupe_id"), text("groupe_nom"),
                               integer("destination_instance_id"), text("destination_instance_nom"),
                               text("option_lycee"), integer("annee_id"), integer("utilisateur_id"),
                               integer("instance_id"), text("search_blob"), isDeleted()} +
                     syncTail())
        .index(s("idx_transferts_sync"), cols({"sync_status"}))
        .index(s("idx_transferts_instance"), cols({"instance_id"}))
        .index(s("idx_transferts_type"), cols({"type"}));
}

// ---- List caches, drafts, queues, attendance and biometrics ----

TableSchema inscriptions()
{
    // data_json holds the item whole, and the columns beside it repeat what lists filter, join and
    // search on. A writer has to set both sides from the same item, since the database does not
    // compare them. kReferences names the class in three places here: classe_id, $.classe_id and
    // $.classe.id. Each gets its own UPDATE, so the second JSON change starts from the text that
    // the first one left.
    return table("inscriptions",
                 QList<Column>{plainId(), uuidUnique(), integer("instance_id"), integer("classe_id"),
                               integer("groupe_id"), integer("eleve_id"), integer("annee_id"), integer("utilisateur_id"),
                               text("section"), text("option_lycee"), text("eleve_nom"), text("eleve_prenom"),
                               text("eleve_matricule"), text("search_blob"), text("data_json", "NOT NULL"), isDeleted()} +
                     syncTail())
        .index(s("idx_inscriptions_instance"), cols({"instance_id"}))
        .index(s("idx_inscriptions_sync"), cols({"sync_status"}))
        .index(s("idx_inscriptions_deleted"), cols({"is_deleted"}))
        .index(s("idx_inscriptions_classe"), cols({"classe_id"}))
        .index(s("idx_inscriptions_search"), cols({"eleve_nom", "eleve_prenom"}))
        // Made by the parent-column step, which adds the column to older tables first.
        .index(s("idx_inscriptions_parent"), cols({"utilisateur_id"}), Origin::NamedStep);
}

TableSchema eleves()
{
    // As in inscriptions, the columns duplicate parts of data_json, which may not be NULL. A field
    // that the offline list filters or sorts on has to exist as a column, be filled with the JSON,
    // and be added to idx_eleves_list. If it is missing from that index, SQLite must fetch each
    // candidate's table row to read it, and those rows carry the large JSON text.
    return table("eleves", QList<Column>{plainId(),
                                         uuidUnique(),
                                         integer("instance_id"),
                                         integer("utilisateur_id"),
                                         text("matricule"),
                                         text("nom"),
                                         text("prenom"),
                                         text("genre"),
                                         text("photo"),
                                         text("telephone"),
                                         text("telephone2"),
                                         text("parent_telephone"),
                                         integer("classe_id"),
                                         integer("groupe_id"),
                                         text("cycle"),
                                         integer("is_inscrit", "DEFAULT 0"),
                                         integer("has_photo", "DEFAULT 0"),
                                         integer("is_transfert", "DEFAULT 0"),
                                         text("search_blob"),
                                         text("data_json", "NOT NULL"),
                                         isDeleted()} +
                               syncTail())
        .index(s("idx_eleves_instance"), cols({"instance_id"}))
        .index(s("idx_eleves_sync"), cols({"sync_status"}))
        .index(s("idx_eleves_deleted"), cols({"is_deleted"}))
        .index(s("idx_eleves_parent"), cols({"utilisateur_id"}))
        .index(s("idx_eleves_classe"), cols({"classe_id"}))
        .index(s("idx_eleves_search"), cols({"nom", "prenom"}))
        .index(s("idx_eleves_parent_phone"), cols({"parent_telephone"}))
        // Every filter and sort column of the offline list: a page is chosen
        // on the index alone, never reading the rows' cached JSON.
        .index(s("idx_eleves_list"),
               cols({"instance_id", "is_deleted", "nom", "prenom", "matricule", "created_at", "updated_at", "classe_id",
                     "groupe_id", "utilisateur_id", "cycle", "is_inscrit", "is_transfert", "has_photo", "search_blob"}));
}

// Three amounts default to 0 and are stored separately; no constraint ties montant_restant to
// total minus paid, so a writer changing one has to set the others as well. kReferences declares
// class ids in the column and in data_json, but group and student ids in the columns alone.
TableSchema scolarites()
{
    return table("scolarites",
                 QList<Column>{plainId(), integer("instance_id"), integer("classe_id"), integer("groupe_id"),
                               integer("eleve_id"), text("mode_paiement"), real("montant_payer", "DEFAULT 0"),
                               real("montant_total", "DEFAULT 0"), real("montant_restant", "DEFAULT 0"), text("status"),
                               text("eleve_nom"), text("eleve_prenom"), text("eleve_matricule"), text("search_blob"),
                               text("data_json", "NOT NULL"), isDeleted()} +
                     syncTail())
        .index(s("idx_scolarites_instance"), cols({"instance_id"}))
        .index(s("idx_scolarites_sync"), cols({"sync_status"}))
        .index(s("idx_scolarites_deleted"), cols({"is_deleted"}))
        .index(s("idx_scolarites_classe"), cols({"classe_id"}))
        .index(s("idx_scolarites_search"), cols({"eleve_nom", "eleve_prenom"}));
}

// Besides student, class and group, the row names its registration through inscription_id, the one
// declared reference to inscriptions. A payment recorded for registration -8 is thus held back
// until that registration has its server id.
TableSchema paiementsInscription()
{
    return table("paiements_inscription",
                 QList<Column>{plainId(), integer("instance_id"), integer("classe_id"), integer("groupe_id"),
                               integer("eleve_id"), integer("inscription_id"), real("montant", "DEFAULT 0"),
                               text("mode"), text("eleve_nom"), text("eleve_prenom"), text("eleve_matricule"),
                               text("search_blob"), text("data_json", "NOT NULL"), isDeleted()} +
                     syncTail())
        .index(s("idx_paiements_insc_instance"), cols({"instance_id"}))
        .index(s("idx_paiements_insc_sync"), cols({"sync_status"}))
        .index(s("idx_paiements_insc_deleted"), cols({"is_deleted"}))
        .index(s("idx_paiements_insc_classe"), cols({"classe_id"}))
        .index(s("idx_paiements_insc_search"), cols({"eleve_nom", "eleve_prenom"}));
}

// Student and teacher attendance lists share one layout; `person` is
// "eleve" or "enseignant".
TableSchema presenceList(const char *tableName, const QString &personId, const QString &person)
{
    // For presence_eleves this yields idx_presence_eleves_instance, idx_presence_eleves_filters
    // and idx_presence_eleves_search. Deriving the names from the table keeps the two layouts
    // apart, as index names must be unique across an SQLite database.
    const QString name = QString::fromLatin1(tableName);
    // personId is passed apart from person because it does not follow from it: students use
    // eleve_id, teachers enseignant_utilisateur_id. These columns are built as Column directly,
    // since integer() and text() take C strings. The rows default to 'synced' and get no
    // sync_author; attendance that waits to be sent is described by the pending_presence tables.
    TableSchema schema(name, {plainId(),
                              text("uuid"),
                              text("type_presence"),
                              text("motif"),
                              text("date"),
                              text("heure_arrive"),
                              text("heure_depart"),
                              Column{personId, kInteger, {}},
                              integer("classe_id"),
                              integer("groupe_id"),
                              integer("matiere_id"),
                              text("option_filter"),
                              integer("annee_id"),
                              integer("instance_id"),
                              Column{person + QStringLiteral("_nom"), kText, {}},
                              Column{person + QStringLiteral("_prenom"), kText, {}},
                              Column{person + QStringLiteral("_search"), kText, {}},
                              text("classe_nom"),
                              text("groupe_nom"),
                              text("matiere_nom"),
                              isDeleted(),
                              text("data_json", "NOT NULL"),
                              text("cached_at", "NOT NULL"),
                              text("updated_at", "NOT NULL"),
                              text("sync_status", "DEFAULT 'synced'")});
    // The filters index narrows from left to right: establishment, class, date, then type. A query
    // giving establishment and date but no class can use the first column alone to seek, so the
    // order matters as much as the set of columns.
    schema.index(QStringLiteral("idx_%1_instance").arg(name), cols({"instance_id"}))
        .index(QStringLiteral("idx_%1_filters").arg(name), cols({"instance_id", "classe_id", "date", "type_presence"}))
        .index(QStringLiteral("idx_%1_search").arg(name), {person + QStringLiteral("_search")});
    return schema;
}

// instance_id is the primary key, so there is one cached form per establishment and a refresh has
// to replace the row instead of adding one. The student and teacher forms share this layout under
// two table names.
TableSchema presenceFormCache(const char *name)
{
    return table(name, {integer("instance_id", "PRIMARY KEY"), text("data_json", "NOT NULL"),
                        text("cached_at", "NOT NULL"), text("updated_at", "NOT NULL")});
}

// cache_key alone identifies an entry. The filter columns beside it are not covered by any unique
// constraint, so two keys may describe the same class and date; whoever builds the key must
// include each filter that changes the result. There is no sync_status: entries are not sent.
TableSchema presenceElevePointerCache()
{
    return table("presence_eleve_pointer_cache",
                 {text("cache_key", "PRIMARY KEY"), integer("instance_id"), integer("classe_id", "NOT NULL"),
                  integer("groupe_id"), integer("matiere_id"), text("date", "NOT NULL"), text("option_filter"),
                  text("data_json", "NOT NULL"), text("cached_at", "NOT NULL"), text("updated_at", "NOT NULL")})
        .index(s("idx_presence_pointer_cache_instance"), cols({"instance_id"}));
}

// In contrast to presence_eleve_pointer_cache, the group is required as well as the class and
// subject. The table is absent from kReferences, so an entry keeps the ids it was stored with when
// a class, group or subject is given another id. The queued changes in pending_notes are
// rewritten.
TableSchema notesListCache()
{
    return table("notes_list_cache",
                 {text("cache_key", "PRIMARY KEY"), integer("instance_id"), integer("classe_id", "NOT NULL"),
                  integer("groupe_id", "NOT NULL"), integer("matiere_id", "NOT NULL"), text("session", "NOT NULL"),
                  text("option_filter"), text("data_json", "NOT NULL"), text("cached_at", "NOT NULL"),
                  text("updated_at", "NOT NULL"), text("sync_status", "DEFAULT 'synced'")})
        .index(s("idx_notes_list_instance"), cols({"instance_id"}));
}

// The statistics are kept apart from the ranking and may be NULL, so a reader has to handle an
// entry with data_json and no statistics. As with the notes cache, ids in these rows are not
// rewritten.
TableSchema classementResultatsCache()
{
    return table("classement_resultats_cache",
                 {text("cache_key", "PRIMARY KEY"), integer("instance_id"), integer("classe_id", "NOT NULL"),
                  integer("groupe_id", "NOT NULL"), text("session", "NOT NULL"), text("option_filter"),
                  text("data_json", "NOT NULL"), text("statistics_json"), text("cached_at", "NOT NULL"),
                  text("updated_at", "NOT NULL"), text("sync_status", "DEFAULT 'synced'")})
        .index(s("idx_classement_cache_instance"), cols({"instance_id"}));
}

TableSchema financesDashboardCache()
{
    // The primary key is the combination of establishment, scope and preset. Each part is NOT NULL
    // for a reason: SQLite allows NULL in a composite key and counts NULLs as distinct, so a
    // nullable scope would let the same dashboard be cached many times. With the default, a row
    // saved without a scope for establishment 4 becomes (4, 'all', preset) and collides with the
    // one already there.
    return table("finances_dashboard_cache",
                 {integer("instance_id", "NOT NULL"), text("scope_key", "NOT NULL DEFAULT 'all'"),
                  text("preset", "NOT NULL"), text("periode_label"), text("data_json", "NOT NULL"),
                  text("cached_at", "NOT NULL"), text("updated_at", "NOT NULL"), text("sync_status", "DEFAULT 'synced'")})
        .primaryKey(cols({"instance_id", "scope_key", "preset"}))
        .index(s("idx_finances_dash_instance"), cols({"instance_id"}));
}

// No column names the establishment, so cache_key is the one thing that can separate the entries
// of different establishments, and there is no column by which to clear those of a single one.
TableSchema transfertFormCache()
{
    return table("transfert_form_cache",
                 {text("cache_key", "PRIMARY KEY"), text("data_json", "NOT NULL"), text("updated_at", "NOT NULL")});
}

// A draft has no sync_status, so it takes no author and no part in the sending. Its payload is not
// declared in kReferences: an id stored in a draft is not replaced when the row it names receives
// a server id.
TableSchema inscriptionDrafts()
{
    return table("inscription_drafts", {autoId(), text("label", "NOT NULL"), text("payload_json", "NOT NULL"),
                                        integer("instance_id"), text("created_at", "NOT NULL"),
                                        text("updated_at", "NOT NULL")})
        .index(s("idx_inscription_drafts_instance"), cols({"instance_id"}));
}

// client_uuid is required here, whereas the other queues allow NULL, so an operation cannot be
// queued without one, and queuing the same one twice is refused. kReferences knows this payload's
// own keys, $.classe, $.groupe and $.eleveId, which differ from the classe_id style of the other
// queues. Renaming a key in the payload means renaming it there too.
TableSchema pendingInscriptions()
{
    return table("pending_inscriptions",
                 {plainId(), text("kind", "NOT NULL"), text("client_uuid", "UNIQUE NOT NULL"),
                  text("payload_json", "NOT NULL"), text("sync_status", "DEFAULT 'pending'"), text("sync_error"),
                  integer("instance_id"), text("created_at", "NOT NULL"), text("synced_at")})
        .index(s("idx_pending_inscriptions_status"), cols({"sync_status"}));
}

// A NULL client_uuid is allowed, and UNIQUE does not stop several such rows; protection against
// queuing the same payment twice exists for rows that carry one. Student and class ids in the
// payload are rewritten, so a payment queued for student -5 is updated in place once the student
// has a server id.
TableSchema pendingPaiementsScolarite()
{
    return table("pending_paiements_scolarite",
                 {plainId(), text("client_uuid", "UNIQUE"), text("payload_json", "NOT NULL"),
                  text("sync_status", "DEFAULT 'pending'"), text("sync_error"), integer("instance_id"),
                  text("created_at", "NOT NULL"), text("synced_at")})
        .index(s("idx_pending_paiements_scol_sync"), cols({"sync_status"}));
}

// The common layout of the operation queues; `extra` stands after `operation`.
TableSchema operationQueue(const char *name, const char *indexName, const QList<Column> &extra = {})
{
    // The order is id, client_uuid, operation, then extra, then the payload and the state. For
    // pending_classement_resultats, target_id thus stands between operation and payload_json. The
    // default 'pending' makes withAuthors append sync_author at the end of each queue.
    QList<Column> columns{autoId(), text("client_uuid", "UNIQUE"), text("operation", "NOT NULL")};
    columns.append(extra);
    columns.append({text("payload_json", "NOT NULL"), integer("instance_id"), text("sync_status", "DEFAULT 'pending'"),
                    text("sync_error"), text("created_at", "NOT NULL"), text("synced_at")});
    // The index name is passed in rather than derived because the names do not all follow the
    // table: pending_classement_resultats uses idx_pending_classement_sync.
    return table(name, columns).index(QString::fromLatin1(indexName), cols({"sync_status"}));
}

// Without a sync_status column this table gets no sync_author and cannot appear among the waiting
// rows. The index on user and type is not unique, so several records of one type may exist for the
// same person. utilisateur_id is nullable and not declared as a reference.
TableSchema utilisateurBiometrie()
{
    return table("utilisateur_biometrie",
                 {plainId(), text("uuid"), text("type", "NOT NULL"), integer("utilisateur_id"), integer("instance_id"),
                  text("nfc_uid_hash"), text("face_embedding"), text("face_photo"), text("model_version"),
                  integer("is_active", "DEFAULT 1"), text("utilisateur_nom"), text("utilisateur_prenom"),
                  text("utilisateur_code"), text("utilisateur_photo"), text("utilisateur_role_nom"),
                  integer("is_enseignant", "DEFAULT 0"), text("data_json"), text("updated_at"), text("synced_at")})
        .index(s("idx_utilisateur_biometrie_instance"), cols({"instance_id"}))
        .index(s("idx_utilisateur_biometrie_nfc"), cols({"nfc_uid_hash"}))
        .index(s("idx_utilisateur_biometrie_user"), cols({"utilisateur_id", "type"}));
}

// An event may name a class and a year, both nullable and both rewritten. portee is required even
// when classe_id is NULL, and no constraint checks that the two agree.
TableSchema evenementsScolaires()
{
    return table("evenements_scolaires",
                 QList<Column>{plainId(), uuidUnique(), text("titre", "NOT NULL"), text("description"),
                               text("date_debut", "NOT NULL"), text("date_fin"), text("heure_debut"), text("heure_fin"),
                               text("lieu"), text("type_evenement", "NOT NULL"), text("portee", "NOT NULL"),
                               integer("classe_id"), integer("annee_id"), text("classe_nom"), text("classe_cycle"),
                               integer("instance_id"), isDeleted()} +
                     syncTail())
        .index(s("idx_evenements_instance"), cols({"instance_id"}))
        .index(s("idx_evenements_sync"), cols({"sync_status"}))
        .index(s("idx_evenements_type"), cols({"type_evenement"}));
}

// Class and subject are required while the group is optional. A NULL group is no temporary id:
// temporaryParents looks for integers below zero, so a plan without a group does not wait for one.
TableSchema planificationEvaluations()
{
    return table("planification_evaluations",
                 QList<Column>{plainId(), uuidUnique(), text("type", "NOT NULL"), text("date_prevue", "NOT NULL"),
                               integer("classe_id", "NOT NULL"), integer("groupe_id"), integer("matiere_id", "NOT NULL"),
                               text("session", "NOT NULL"), text("titre"), text("commentaire"), integer("annee_id"),
                               text("classe_nom"), text("groupe_nom"), text("matiere_nom"), integer("instance_id"),
                               isDeleted()} +
                     syncTail())
        .index(s("idx_planif_eval_instance"), cols({"instance_id"}))
        .index(s("idx_planif_eval_sync"), cols({"sync_status"}))
        .index(s("idx_planif_eval_classe"), cols({"classe_id"}));
}

// The sequence of temporary ids of rows created offline (TemporaryIds).
TableSchema temporaryIds()
{
    // The key is given without AUTOINCREMENT and last_id must be supplied on insert. Elsewhere the
    // sign is what marks an id as temporary: IdReferences::temporaryParents takes any negative id
    // as one not yet known to the server, so ids drawn from this sequence must be negative to be
    // recognised.
    return table("temporary_ids", {integer("id", "PRIMARY KEY"), integer("last_id", "NOT NULL")});
}

// Where local rows name rows of other tables: table, column, JSON path
// inside the column (empty: the column itself), and the table named. The
// JSON columns are the back end's items kept whole and the queued
// operations' payloads.
struct ReferenceDeclaration {
    // Must match a table given in buildTables exactly, case included; otherwise withReferences
    // throws while the catalog is being built.
    const char *table;
    const char *column;
    // Written as $. followed by keys separated by dots, because IdReferences::jsonValueAt drops
    // the first two characters and splits the rest on dots. $.classe.id becomes the steps classe
    // and id. An array index or a quoted key would be understood by SQLite but not by that
    // function.
    const char *jsonPath;
    // The table whose id is named. withReferences checks the table and column but not this name,
    // and a spelling unlike the catalog's would file the reference under a table that nobody asks
    // about.
    const char *target;
};

// Each line has two effects through IdReferences. It makes rewrite replace the id in that place,
// and it makes a row with a negative id there wait for its parent. Take a section with classe_id
// -3: it waits, and when the class gets id 41 the section's column becomes 41 and the section may
// be sent. An item that holds an id both flat and nested needs a line for each, as data_json of
// eleves does for $.classe_id and $.classe.id.
const ReferenceDeclaration kReferences[] = {
    {"users", "role_id", "", "roles"},
    {"role_permission", "role_id", "", "roles"},
    {"utilisateur_classe", "utilisateur_id", "", "users"},
    {"utilisateur_classe", "classe_id", "", "classes"},
    {"utilisateur_groupe", "utilisateur_id", "", "users"},
    {"utilisateur_groupe", "groupe_id", "", "groupes"},
    {"sections", "classe_id", "", "classes"},
    {"matiere_classe", "classe_id", "", "classes"},
    {"matiere_classe", "matiere_id", "", "matieres"},
    {"matiere_classe", "matiere_json", "$.id", "matieres"},
    {"cours", "classe_id", "", "classes"},
    {"cours", "groupe_id", "", "groupes"},
    {"cours", "matiere_id", "", "matieres"},
    {"cours", "utilisateur_id", "", "users"},
    {"utilisateur_instance", "instance_id", "", "schools"},
    {"utilisateur_instance_sets", "instance_id", "", "schools"},
    {"parametres_paiement", "annee_id", "", "annees"},
    {"parametres_paiement", "classe_id", "", "classes"},
    {"frais_fournitures", "annee_id", "", "annees"},
    {"parametre_frais_scolarite", "annee_id", "", "annees"},
    {"parametre_frais_scolarite", "classe_id", "", "classes"},
    {"parametre_frais_scolarite", "classe_json", "$.id", "classes"},
    {"parametre_frais_scolarite", "annee_json", "$.id", "annees"},
    {"avances_salaire", "utilisateur_id", "", "users"},
    {"salaires_personnel", "utilisateur_id", "", "users"},
    {"petites_caisses", "compte_journalier_id", "", "comptes_journaliers"},
    {"petites_caisses", "compte_journalier_json", "$.id", "comptes_journaliers"},
    {"petites_caisses", "annee_json", "$.id", "annees"},
    {"depenses", "annee_json", "$.id", "annees"},
    {"comptes_journaliers", "type_compte_journalier_id", "", "types_compte_journalier"},
    {"comptes_journaliers", "annee_id", "", "annees"},
    {"historiques_journaux_comptables", "compte_journalier_id", "", "comptes_journaliers"},
    {"historiques_journaux_comptables", "compte_journalier_json", "$.id", "comptes_journaliers"},
    {"transferts", "eleve_id", "", "eleves"},
    {"transferts", "classe_id", "", "classes"},
    {"transferts", "groupe_id", "", "groupes"},
    {"transferts", "annee_id", "", "annees"},
    {"inscriptions", "classe_id", "", "classes"},
    {"inscriptions", "groupe_id", "", "groupes"},
    {"inscriptions", "eleve_id", "", "eleves"},
    {"inscriptions", "annee_id", "", "annees"},
    {"inscriptions", "data_json", "$.classe_id", "classes"},
    {"inscriptions", "data_json", "$.classe.id", "classes"},
    {"inscriptions", "data_json", "$.groupe_id", "groupes"},
    {"inscriptions", "data_json", "$.groupe.id", "groupes"},
    {"inscriptions", "data_json", "$.annee_id", "annees"},
    {"eleves", "classe_id", "", "classes"},
    {"eleves", "groupe_id", "", "groupes"},
    {"eleves", "data_json", "$.classe_id", "classes"},
    {"eleves", "data_json", "$.classe.id", "classes"},
    {"eleves", "data_json", "$.groupe_id", "groupes"},
    {"eleves", "data_json", "$.groupe.id", "groupes"},
    {"scolarites", "classe_id", "", "classes"},
    {"scolarites", "groupe_id", "", "groupes"},
    {"scolarites", "eleve_id", "", "eleves"},
    {"scolarites", "data_json", "$.classe_id", "classes"},
    {"scolarites", "data_json", "$.classe.id", "classes"},
    {"paiements_inscription", "classe_id", "", "classes"},
    {"paiements_inscription", "groupe_id", "", "groupes"},
    {"paiements_inscription", "eleve_id", "", "eleves"},
    {"paiements_inscription", "inscription_id", "", "inscriptions"},
    {"paiements_inscription", "data_json", "$.classe_id", "classes"},
    {"paiements_inscription", "data_json", "$.classe.id", "classes"},
    {"evenements_scolaires", "classe_id", "", "classes"},
    {"evenements_scolaires", "annee_id", "", "annees"},
    {"planification_evaluations", "classe_id", "", "classes"},
    {"planification_evaluations", "groupe_id", "", "groupes"},
    {"planification_evaluations", "matiere_id", "", "matieres"},
    {"planification_evaluations", "annee_id", "", "annees"},
    // The queued payload's own keys: the class, group and student it names.
    {"pending_inscriptions", "payload_json", "$.classe", "classes"},
    {"pending_inscriptions", "payload_json", "$.groupe", "groupes"},
    {"pending_inscriptions", "payload_json", "$.eleveId", "eleves"},
    {"pending_paiements_scolarite", "payload_json", "$.eleve_id", "eleves"},
    {"pending_paiements_scolarite", "payload_json", "$.classe_id", "classes"},
    {"pending_notes", "payload_json", "$.classe_id", "classes"},
    {"pending_notes", "payload_json", "$.groupe_id", "groupes"},
    {"pending_notes", "payload_json", "$.matiere_id", "matieres"},
    {"pending_classement_resultats", "payload_json", "$.classe_id", "classes"},
    {"pending_classement_resultats", "payload_json", "$.groupe_id", "groupes"},
    {"pending_presence_eleves", "payload_json", "$.classe_id", "classes"},
    {"pending_presence_eleves", "payload_json", "$.groupe_id", "groupes"},
    {"pending_presence_eleves", "payload_json", "$.matiere_id", "matieres"},
};

// Works on its own copy of the list and returns it. A declaration naming an unknown table or
// column stops the build with an exception, so a typing error shows at the first use of the
// catalog and not later as an id left behind.
QList<TableSchema> withReferences(QList<TableSchema> tables)
{
    for (const ReferenceDeclaration &r : kReferences) {
        const QString name = QString::fromLatin1(r.table);
        // Points into the list, which is not resized while the pointer is in use. The search runs
        // to the end without a break, so if two tables had the same name the last would be taken,
        // as in the lookup by name.
        TableSchema *found = nullptr;
        for (TableSchema &t : tables)
            if (t.name() == name)
                found = &t;
        // The null test has to come first, since hasColumn is called through the pointer. The JSON
        // path itself cannot be checked here, because the shape of the stored text is not part of
        // the schema.
        if (!found || !found->hasColumn(QString::fromLatin1(r.column)))
            throw std::logic_error(QStringLiteral("reference on an undescribed column %1.%2")
                                       .arg(name, QString::fromLatin1(r.column))
                                       .toStdString());
        // Tests the first character of the C string. {"users", "role_id", "", "roles"} goes to
        // refersTo, as the column holds the id itself; {"matiere_classe", "matiere_json", "$.id",
        // "matieres"} goes to refersInJson.
        if (*r.jsonPath)
            found->refersInJson(QString::fromLatin1(r.column), QString::fromLatin1(r.jsonPath),
                                QString::fromLatin1(r.target));
        else
            found->refersTo(QString::fromLatin1(r.column), QString::fromLatin1(r.target));
    }
    return tables;
}

// A table whose rows start out waiting to be sent (sync_status defaults to
// 'pending': the synchronised tables and the operation queues) keeps, on
// each waiting row, the user whose write made it wait.
QList<TableSchema> withAuthors(QList<TableSchema> tables)
{
    // The match is on the quoted word within the constraints, so both DEFAULT 'pending' and NOT
    // NULL DEFAULT 'pending' qualify, while DEFAULT 'synced' does not. Changing a table's default
    // therefore also adds or removes its author column. The name has to equal
    // WaitingAuthor::column(), and the column stays nullable because andCondition reads NULL as a
    // row that anyone may send.
    for (TableSchema &t : tables) {
        if (t.hasColumn(QStringLiteral("sync_status")) &&
            t.column(QStringLiteral("sync_status")).constraints.contains(QLatin1String("'pending'")))
            t.addColumn(integer("sync_author"));
    }
    // The column is appended after the declared ones, so the position of the existing columns does
    // not shift.
    return tables;
}

// A table function has no effect until it is called here, and a table named by kReferences but
// left out of this list makes withReferences throw.
QList<TableSchema> buildTables()
{
    // The order given here is the order of tables() and tableNames(), and also the order in which
    // IdReferences collects the referrers of a table. Tables of the same layout come from one
    // function called with different names, so a change to presenceList, presenceFormCache or
    // operationQueue alters several tables at once.
    return withAuthors(withReferences({
        users(),
        roles(),
        permissions(),
        rolePermission(),
        utilisateurInstance(),
        utilisateurInstanceSets(),
        utilisateurClasse(),
        utilisateurGroupe(),
        schools(),
        annees(),
        classes(),
        groupes(),
        sections(),
        matieres(),
        matiereClasse(),
        cours(),
        mentions(),
        syncQueue(),
        parametresPaiement(),
        fraisFournitures(),
        parametreFraisScolarite(),
        parametreApp(),
        banques(),
        apiExternes(),
        salairesPersonnel(),
        avancesSalaire(),
        petitesCaisses(),
        depenses(),
        typesCompteJournalier(),
        comptesJournaliers(),
        historiquesJournauxComptables(),
        typesDocument(),
        typesPrime(),
        transferts(),
        inscriptions(),
        eleves(),
        scolarites(),
        paiementsInscription(),
        presenceList("presence_eleves", s("eleve_id"), s("eleve")),
        presenceList("presence_enseignants", s("enseignant_utilisateur_id"), s("enseignant")),
        presenceFormCache("presence_eleve_form_cache"),
        presenceFormCache("presence_enseignant_form_cache"),
        presenceElevePointerCache(),
        notesListCache(),
        classementResultatsCache(),
        financesDashboardCache(),
        transfertFormCache(),
        inscriptionDrafts(),
        pendingInscriptions(),
        pendingPaiementsScolarite(),
        operationQueue("pending_notes", "idx_pending_notes_sync"),
        operationQueue("pending_classement_resultats", "idx_pending_classement_sync", {integer("target_id")}),
        operationQueue("pending_presence_eleves", "idx_pending_presence_eleves_sync"),
        operationQueue("pending_presence_biometrique", "idx_pending_presence_biometrique_sync"),
        utilisateurBiometrie(),
        evenementsScolaires(),
        planificationEvaluations(),
        temporaryIds(),
    }));
}

} // namespace

// Callers get a reference to the one shared list, and its elements stay in place for the life of
// the program, so references and indexes into it may be kept.
const QList<TableSchema> &SchemaCatalog::tables()
{
    // A local static is initialised by the first caller, and C++ makes concurrent first callers
    // wait for it. If buildTables throws, the variable stays uninitialised and the next call tries
    // again, failing the same way since the declarations are constant.
    static const QList<TableSchema> all = buildTables();
    return all;
}

// Builds a new list on each call, in the order of buildTables, which the caller is free to change
// without touching the catalog.
QStringList SchemaCatalog::tableNames()
{
    QStringList names;
    for (const TableSchema &t : tables())
        names.append(t.name());
    return names;
}

// The name has to match exactly, case included. An unknown name is treated as a programming error
// and throws instead of returning an empty schema, so a name that comes from elsewhere, such as a
// file's own table list, should be checked before the call. The reference returned stays valid for
// the life of the program.
const TableSchema &SchemaCatalog::table(const QString &name)
{
    // Maps each name to its position, built once on the first lookup. Positions avoid a second
    // copy of every schema, and they hold because the list does not change after it is built.
    static const QHash<QString, qsizetype> byName = [] {
        QHash<QString, qsizetype> map;
        const QList<TableSchema> &all = tables();
        // insert replaces an earlier entry with the same key, so table names have to be unique: of
        // two tables with one name, the first could no longer be reached by name.
        for (qsizetype i = 0; i < all.size(); ++i)
            map.insert(all.at(i).name(), i);
        return map;
    }();
    const auto it = byName.constFind(name);
    // This test must come before the iterator is read below, as the end iterator has no value.
    if (it == byName.constEnd())
        throw std::logic_error(QStringLiteral("no table named %1 in the schema").arg(name).toStdString());
    return tables().at(*it);
}

} // namespace app
