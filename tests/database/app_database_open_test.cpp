#include "tests/database/database_test_support.h"

#include "app/database/app_database.h"
#include "app/database/schema/schema_catalog.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_error.h"

#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

using app::AppDatabase;
using app::SchemaCatalog;
using app::SqliteConnection;
using app::SqliteError;
using app::TableSchema;

namespace {

// Compared position by position with what dbtest::userTables returns, so the names must stay in
// alphabetical order. A new table needs its name here in the right place, and both counts of 58 in
// newFileGetsTheCurrentSchema raised.
const QStringList kExpectedTables{
    QStringLiteral("annees"),
    QStringLiteral("api_externes"),
    QStringLiteral("avances_salaire"),
    QStringLiteral("banques"),
    QStringLiteral("classement_resultats_cache"),
    QStringLiteral("classes"),
    QStringLiteral("comptes_journaliers"),
    QStringLiteral("cours"),
    QStringLiteral("depenses"),
    QStringLiteral("eleves"),
    QStringLiteral("evenements_scolaires"),
    QStringLiteral("finances_dashboard_cache"),
    QStringLiteral("frais_fournitures"),
    QStringLiteral("groupes"),
    QStringLiteral("historiques_journaux_comptables"),
    QStringLiteral("inscription_drafts"),
    QStringLiteral("inscriptions"),
    QStringLiteral("matiere_classe"),
    QStringLiteral("matieres"),
    QStringLiteral("mentions"),
    QStringLiteral("notes_list_cache"),
    QStringLiteral("paiements_inscription"),
    QStringLiteral("parametre_app"),
    QStringLiteral("parametre_frais_scolarite"),
    QStringLiteral("parametres_paiement"),
    QStringLiteral("pending_classement_resultats"),
    QStringLiteral("pending_inscriptions"),
    QStringLiteral("pending_notes"),
    QStringLiteral("pending_paiements_scolarite"),
    QStringLiteral("pending_presence_biometrique"),
    QStringLiteral("pending_presence_eleves"),
    QStringLiteral("permissions"),
    QStringLiteral("petites_caisses"),
    QStringLiteral("planification_evaluations"),
    QStringLiteral("presence_eleve_form_cache"),
    QStringLiteral("presence_eleve_pointer_cache"),
    QStringLiteral("presence_eleves"),
    QStringLiteral("presence_enseignant_form_cache"),
    QStringLiteral("presence_enseignants"),
    QStringLiteral("role_permission"),
    QStringLiteral("roles"),
    QStringLiteral("salaires_personnel"),
    QStringLiteral("schools"),
    QStringLiteral("scolarites"),
    QStringLiteral("sections"),
    QStringLiteral("sync_queue"),
    QStringLiteral("temporary_ids"),
    QStringLiteral("transfert_form_cache"),
    QStringLiteral("transferts"),
    QStringLiteral("types_compte_journalier"),
    QStringLiteral("types_document"),
    QStringLiteral("types_prime"),
    QStringLiteral("users"),
    QStringLiteral("utilisateur_biometrie"),
    QStringLiteral("utilisateur_classe"),
    QStringLiteral("utilisateur_groupe"),
    QStringLiteral("utilisateur_instance"),
    QStringLiteral("utilisateur_instance_sets"),
};

} // namespace

// A slot that opens a database makes its own TempDir, so the tests do not see each other's files.
// The owner is declared after the directory: C++ destroys locals in reverse order, so the owner
// goes first and the directory after it.
class AppDatabaseOpenTest : public QObject {
    Q_OBJECT

private:
    // A new file opened once by its own owner.
    SqliteConnection *openNew(AppDatabase &owner) { return dbtest::await(owner.database()); }

private slots:
    void newFileGetsTheCurrentSchema()
    {
        testsupport::TempDir dir;
        AppDatabase owner(dir.filePath(QStringLiteral("tavelo.db")));
        SqliteConnection *db = openNew(owner);

        QCOMPARE(db->userVersion(), app::AppDatabase::kSchemaVersion);
        QCOMPARE(kExpectedTables.size(), 58);
        QCOMPARE(dbtest::userTables(*db), kExpectedTables);
        QCOMPARE(SchemaCatalog::tableNames().size(), 58);

        // Every described column, in described order, on every table.
        for (const TableSchema &schema : SchemaCatalog::tables())
            QCOMPARE(db->columnNames(schema.name()), schema.columnNames());

        // Every described index except the two that only the upgrade makes.
        QStringList expectedIndexes;
        for (const TableSchema &schema : SchemaCatalog::tables()) {
            for (const TableSchema::Index &index : schema.indexes())
                expectedIndexes.append(index.name);
        }
        // removeAll leaves the list alone when the name is absent, so both names must match the
        // catalogue's spelling exactly. Otherwise the comparison below would expect indexes that a
        // new file does not have.
        expectedIndexes.removeAll(QStringLiteral("idx_parametres_paiement_annee"));
        expectedIndexes.removeAll(QStringLiteral("idx_parametres_paiement_classe"));
        expectedIndexes.sort();
        QCOMPARE(dbtest::indexNames(*db), expectedIndexes);
        // The list above follows the catalogue, so an index dropped from both the catalogue and
        // the creation would still compare equal there. These two names are fixed by hand and must
        // exist in the file.
        QVERIFY(db->indexExists(QStringLiteral("idx_frais_fournitures_annee")));
        QVERIFY(db->indexExists(QStringLiteral("idx_users_telephone_instance")));

        // The creation form of schools keeps its default status.
        QCOMPARE(db->queryValue(QStringLiteral("SELECT dflt_value FROM pragma_table_info('schools') WHERE name='statut'"))
                     .toString(),
                 QStringLiteral("'active'"));
    }

    void connectionIsConfigured_data()
    {
        QTest::addColumn<QString>("pragma");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("foreign keys") << "foreign_keys" << QVariant(qlonglong(1));
        // Write-ahead logging is recorded in the database file itself. The other settings in this
        // table belong to a connection and have to be set again each time the file is opened.
        QTest::newRow("journal") << "journal_mode" << QVariant(QStringLiteral("wal"));
        QTest::newRow("synchronous normal") << "synchronous" << QVariant(qlonglong(1));
        QTest::newRow("busy timeout") << "busy_timeout" << QVariant(qlonglong(5000));
        QTest::newRow("temp store memory") << "temp_store" << QVariant(qlonglong(2));
        // A negative cache_size is an amount in KiB and not a number of pages: 8192 KiB is 8 MiB
        // whatever the page size. A positive 8192 would mean pages, which at 4096 bytes each makes
        // 32 MiB.
        QTest::newRow("page cache of 8 MiB") << "cache_size" << QVariant(qlonglong(-8192));
    }

    void connectionIsConfigured()
    {
        QFETCH(QString, pragma);
        QFETCH(QVariant, expected);
        testsupport::TempDir dir;
        AppDatabase owner(dir.filePath(QStringLiteral("tavelo.db")));
        SqliteConnection *db = openNew(owner);
        QCOMPARE(db->queryValue(QStringLiteral("PRAGMA ") + pragma), expected);
    }

    void secondOpenChangesNothingAndSaysNothing()
    {
        testsupport::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("tavelo.db"));
        QMap<QString, QString> first;
        {
            // The block ends the first owner before the second is built, so the second open starts
            // from the file alone. The snapshot is kept outside because it has to outlive that
            // owner.
            AppDatabase owner(path);
            first = dbtest::schemaSnapshot(*openNew(owner));
        }
        dbtest::LogCapture log;
        AppDatabase owner(path);
        SqliteConnection *db = openNew(owner);
        QCOMPARE(dbtest::schemaSnapshot(*db), first);
        QCOMPARE(log.lines(), QStringList());
        // The getter hands out the same connection once opened.
        QCOMPARE(dbtest::await(owner.database()), db);
    }

    void initializeCreatesTheFolderOnce()
    {
        testsupport::TempDir dir;
        const QString folder = dir.filePath(QStringLiteral("roaming/Brindel/Tavelo/databases"));
        const QString path = folder + QStringLiteral("/tavelo.db");
        AppDatabase owner(path);
        QVERIFY(!owner.isAvailable());
        {
            dbtest::LogCapture log;
            dbtest::await(owner.initialize());
            QVERIFY(owner.isAvailable());
            QVERIFY(QFileInfo(path).isFile());
            QVERIFY(log.contains(QStringLiteral("📂 SQLite databasesPath: ") + folder));
            QVERIFY(log.contains(QStringLiteral("✅ SQLite local prêt (")));
            QCOMPARE(log.warnings(), QStringList());
        }
        QCOMPARE(dbtest::await(owner.getDatabasePath()), path);

        dbtest::LogCapture again;
        dbtest::await(owner.initialize());
        QVERIFY(owner.isAvailable());
        QCOMPARE(again.lines(), QStringList());
    }

    void initializeToleratesAnUnusableFolder()
    {
        testsupport::TempDir dir;
        // A plain file where the folder should be.
        QFile blocker(dir.filePath(QStringLiteral("databases")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        AppDatabase owner(dir.filePath(QStringLiteral("databases/tavelo.db")));

        dbtest::LogCapture log;
        // The failure does not reach the caller here: initialize() completes normally, logs a
        // warning and leaves the owner unavailable. Asking for database() afterwards does throw,
        // so code that skips isAvailable() meets the SqliteError there.
        dbtest::await(owner.initialize());
        QVERIFY(!owner.isAvailable());
        QVERIFY(log.contains(QStringLiteral("⚠️ SQLite local indisponible: ")));
        QVERIFY_THROWS_EXCEPTION(SqliteError, dbtest::await(owner.database()));
    }

    void processOwnerLivesInTheApplicationDataFolder()
    {
        const QString path = dbtest::await(AppDatabase::instance().getDatabasePath());
        const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QCOMPARE(path, base + QStringLiteral("/databases/tavelo.db"));
    }

    // Opening has two stages with separate outcomes. The creation commits together with the
    // version, then the repairs run. When a repair fails, database() throws but the tables stay,
    // and the next call on the same owner picks up at the repairs.
    void failedEarlyRepairIsRetriedOnTheOpenConnection()
    {
        testsupport::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("tavelo.db"));
        {
            // A table standing where an index of an unguarded repair goes.
            auto raw = dbtest::openRaw(path);
            // SQLite keeps tables and indexes in one namespace, so creating an index of this name
            // fails while the table stands, even with IF NOT EXISTS. The version is not touched
            // here and is still 0, so the open goes through the creation first.
            raw->exec(QStringLiteral("CREATE TABLE idx_types_prime_sync (x)"));
        }
        AppDatabase owner(path);
        QVERIFY_THROWS_EXCEPTION(SqliteError, dbtest::await(owner.database()));
        {
            auto raw = dbtest::openRaw(path);
            QCOMPARE(raw->userVersion(), app::AppDatabase::kSchemaVersion); // the creation was committed
            QVERIFY(raw->tableExists(QStringLiteral("types_prime")));
            raw->exec(QStringLiteral("DROP TABLE idx_types_prime_sync"));
        }
        // Creating again would fail on the existing tables: only the repairs run.
        SqliteConnection *db = dbtest::await(owner.database());
        QVERIFY(db->indexExists(QStringLiteral("idx_types_prime_sync")));
        QVERIFY(db->tableExists(QStringLiteral("utilisateur_groupe")));
    }

    void failedCreationLeavesTheFileAsItWas()
    {
        testsupport::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("tavelo.db"));
        QMap<QString, QString> before;
        {
            // Version 0 but not empty: the plain creation of users fails.
            auto raw = dbtest::openRaw(path);
            raw->exec(QStringLiteral("CREATE TABLE users (id INTEGER PRIMARY KEY, note TEXT)"));
            dbtest::insertRow(*raw, QStringLiteral("users"), {{QStringLiteral("note"), QStringLiteral("kept")}});
            before = dbtest::schemaSnapshot(*raw);
        }
        AppDatabase owner(path);
        QVERIFY_THROWS_EXCEPTION(SqliteError, dbtest::await(owner.database()));
        auto raw = dbtest::openRaw(path);
        // The version must stay 0 after a failed creation. Were it raised without the tables, a
        // later open would take the file for a created one and skip the creation.
        QCOMPARE(raw->userVersion(), 0);
        QCOMPARE(dbtest::schemaSnapshot(*raw), before);
        QCOMPARE(raw->queryValue(QStringLiteral("SELECT note FROM users")).toString(), QStringLiteral("kept"));
    }

    // Six tables start their rows as synced and five as pending. The word cache in a label does
    // not decide it: inscriptions starts as pending, while the three tables whose names end in
    // _cache start as synced.
    void rowDefaults_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("status");
        QTest::newRow("journal history") << "historiques_journaux_comptables" << "synced";
        QTest::newRow("student attendance") << "presence_eleves" << "synced";
        QTest::newRow("teacher attendance") << "presence_enseignants" << "synced";
        QTest::newRow("marks cache") << "notes_list_cache" << "synced";
        QTest::newRow("rankings cache") << "classement_resultats_cache" << "synced";
        QTest::newRow("finance cache") << "finances_dashboard_cache" << "synced";
        QTest::newRow("enrolment cache") << "inscriptions" << "pending";
        QTest::newRow("school events") << "evenements_scolaires" << "pending";
        QTest::newRow("classes") << "classes" << "pending";
        QTest::newRow("banks") << "banques" << "pending";
        QTest::newRow("tuition queue") << "pending_paiements_scolarite" << "pending";
    }

    void rowDefaults()
    {
        QFETCH(QString, table);
        QFETCH(QString, status);
        testsupport::TempDir dir;
        AppDatabase owner(dir.filePath(QStringLiteral("tavelo.db")));
        SqliteConnection *db = openNew(owner);
        // The call names no status, so the value read back is one the row received without asking.
        // Finding it by rowid works whatever key column the table has. The table name goes in
        // through arg() because SQL parameters cannot stand for identifiers.
        const qint64 rowid = dbtest::insertRow(*db, table);
        QCOMPARE(db->queryValue(QStringLiteral("SELECT sync_status FROM %1 WHERE rowid = ?").arg(table), {rowid}).toString(),
                 status);
    }

    void usersAreUniquePerEstablishment()
    {
        testsupport::TempDir dir;
        AppDatabase owner(dir.filePath(QStringLiteral("tavelo.db")));
        SqliteConnection *db = openNew(owner);
        const auto user = [](const char *email, const char *phone, int instance, int deleted) {
            return QVariantMap{{QStringLiteral("email"), QString::fromLatin1(email)},
                               {QStringLiteral("telephone"), QString::fromLatin1(phone)},
                               {QStringLiteral("instance_id"), instance},
                               {QStringLiteral("is_deleted"), deleted}};
        };
        // The first user is stored. The next two inserts fail, one for the repeated e-mail and one
        // for the repeated phone in establishment 1. The same pair is accepted in establishment 2,
        // and again in establishment 1 when marked deleted, so a deleted account does not block a
        // new one. That leaves 1 + 1 + 1 = 3 rows.
        dbtest::insertRow(*db, QStringLiteral("users"), user("a@x.gn", "620", 1, 0));
        QVERIFY_THROWS_EXCEPTION(SqliteError, dbtest::insertRow(*db, QStringLiteral("users"), user("a@x.gn", "621", 1, 0)));
        QVERIFY_THROWS_EXCEPTION(SqliteError, dbtest::insertRow(*db, QStringLiteral("users"), user("b@x.gn", "620", 1, 0)));
        dbtest::insertRow(*db, QStringLiteral("users"), user("a@x.gn", "620", 2, 0));
        dbtest::insertRow(*db, QStringLiteral("users"), user("a@x.gn", "620", 1, 1));
        QCOMPARE(dbtest::rowCount(*db, QStringLiteral("users")), 3);
    }

    void keysAndCascades()
    {
        testsupport::TempDir dir;
        AppDatabase owner(dir.filePath(QStringLiteral("tavelo.db")));
        SqliteConnection *db = openNew(owner);

        const qint64 role = dbtest::insertRow(*db, QStringLiteral("roles"));
        // Two grants hang on one role, and deleting the role must take both. SQLite carries out
        // the cascade only while foreign_keys is on for the connection, so this also depends on
        // the setting checked in connectionIsConfigured.
        dbtest::insertRow(*db, QStringLiteral("role_permission"), {{QStringLiteral("role_id"), role}});
        dbtest::insertRow(*db, QStringLiteral("role_permission"), {{QStringLiteral("role_id"), role}});
        db->execute(QStringLiteral("DELETE FROM roles WHERE id = ?"), {role});
        QCOMPARE(dbtest::rowCount(*db, QStringLiteral("role_permission")), 0);

        const QVariantMap op{{QStringLiteral("client_uuid"), QStringLiteral("c-1")}};
        dbtest::insertRow(*db, QStringLiteral("pending_notes"), op);
        QVERIFY_THROWS_EXCEPTION(SqliteError, dbtest::insertRow(*db, QStringLiteral("pending_notes"), op));
        QVERIFY_THROWS_EXCEPTION(SqliteError,
                                 db->execute(QStringLiteral("INSERT INTO pending_inscriptions (id, kind, payload_json, "
                                                            "created_at) VALUES (1, 'single', '{}', 'now')")));

        // The %1 takes an optional conflict clause, and scope_key is left out so that its default
        // 'all' applies. That default matters to the unique key: SQLite treats NULLs as distinct
        // there, so rows with a NULL scope would not collide.
        const QString dash = QStringLiteral(
            "INSERT %1 INTO finances_dashboard_cache (instance_id, preset, data_json, cached_at, updated_at) "
            "VALUES (1, 'mois', ?, 'now', 'now')");
        db->execute(dash.arg(QString()), {QStringLiteral("{\"a\":1}")});
        QCOMPARE(db->queryValue(QStringLiteral("SELECT scope_key FROM finances_dashboard_cache")).toString(),
                 QStringLiteral("all"));
        QVERIFY_THROWS_EXCEPTION(SqliteError, db->execute(dash.arg(QString()), {QStringLiteral("{}")}));
        // OR REPLACE removes the conflicting row and inserts the new one, so the count stays at 1
        // and data_json changes from a = 1 to a = 2. The plain insert before it fails on the same
        // key.
        db->execute(dash.arg(QStringLiteral("OR REPLACE")), {QStringLiteral("{\"a\":2}")});
        QCOMPARE(dbtest::rowCount(*db, QStringLiteral("finances_dashboard_cache")), 1);
        QCOMPARE(db->queryValue(QStringLiteral("SELECT data_json FROM finances_dashboard_cache")).toString(),
                 QStringLiteral("{\"a\":2}"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the class, for its meta-object code to compile.
TAVELO_TEST(AppDatabaseOpenTest)
#include "app_database_open_test.moc"
