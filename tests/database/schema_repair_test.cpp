/*
 * Checks what the next open of a damaged database file puts right and what it leaves alone. Each
 * test starts from a current file, breaks it through a raw connection or swaps in an older table
 * layout, opens it again through AppDatabase and compares the result with SchemaCatalog, the rows
 * and, in several cases, the captured log. The helpers share one temporary directory and one
 * owner, both renewed for each run, and the connection a test works with comes from the latest
 * open. Some damage takes two opens to mend, so several tests open the file once more.
 */
#include "tests/database/database_test_support.h"

#include "app/database/app_database.h"
#include "app/database/schema/schema_catalog.h"
#include "app/database/sqlite/sqlite_connection.h"

#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include <QSet>
#include <QTest>

using app::AppDatabase;
using app::SchemaCatalog;
using app::SqliteConnection;
using app::TableSchema;

// Damage done to a file between two opens, and what the next open repairs.
class SchemaRepairTest : public QObject {
    Q_OBJECT

private:
    // Creates a current file, applies `damage` through a second connection,
    // then opens it again; returns the connection of that open.
    SqliteConnection *reopenAfter(const std::function<void(SqliteConnection &)> &damage)
    {
        const QString path = m_dir->filePath(QStringLiteral("tavelo.db"));
        {
            // The first open exists to write the complete schema. Its block ends before the damage
            // starts, so this owner is gone when the raw connection touches the file.
            AppDatabase first(path);
            dbtest::await(first.database());
        }
        {
            // The raw connection has a block of its own too, so it is released before the owner
            // under test opens the file and reads the damaged schema.
            auto raw = dbtest::openRaw(path);
            damage(*raw);
        }
        // The owner goes into a member because it has to outlive this helper: the test goes on
        // using the returned connection after the call.
        m_owner = std::make_unique<AppDatabase>(path);
        return dbtest::await(m_owner->database());
    }

    // Opens the same file again with no damage in between, for repairs that need a second pass. It
    // destroys the previous owner, so a connection pointer obtained earlier must be replaced by
    // the returned one.
    SqliteConnection *reopen()
    {
        const QString path = m_dir->filePath(QStringLiteral("tavelo.db"));
        // Without this reset, the assignment below would build the new owner while the old one was
        // still alive, and two owners would have the file open at once.
        m_owner.reset();
        m_owner = std::make_unique<AppDatabase>(path);
        return dbtest::await(m_owner->database());
    }

    // Declared before the owner so that it is destroyed after it, since members go in reverse
    // order.
    std::unique_ptr<testsupport::TempDir> m_dir;
    std::unique_ptr<AppDatabase> m_owner;

private slots:
    // Qt Test calls this before each test function and again for each data row, so no run sees the
    // file of another.
    void init() { m_dir = std::make_unique<testsupport::TempDir>(); }
    void cleanup()
    {
        // The owner goes first: the database has to be closed before its directory is removed, and
        // some platforms refuse to delete an open file.
        m_owner.reset();
        m_dir.reset();
    }

    void droppedTableComesBack_data()
    {
        // One row per table, so that a table that fails to return is reported under its own name
        // and does not hide the others. users is absent because it needs two opens and has its own
        // test below.
        QTest::addColumn<QString>("table");
        for (const char *name : {"types_compte_journalier", "transferts", "transfert_form_cache", "pending_inscriptions",
                                 "inscription_drafts", "inscriptions", "finances_dashboard_cache", "presence_eleves",
                                 "utilisateur_classe", "utilisateur_groupe", "utilisateur_instance", "utilisateur_instance_sets",
                                 "utilisateur_biometrie", "pending_presence_biometrique", "mentions", "cours", "schools",
                                 "matieres", "roles", "classes", "permissions", "role_permission"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void droppedTableComesBack()
    {
        QFETCH(QString, table);
        // The row in banques is a witness. That table is not among the dropped ones, so its count
        // of 1 at the end shows that the repair left unrelated data in place.
        SqliteConnection *db = reopenAfter([&](SqliteConnection &raw) {
            raw.exec(QStringLiteral("DROP TABLE %1").arg(table));
            dbtest::insertRow(raw, QStringLiteral("banques"));
        });
        const TableSchema &schema = SchemaCatalog::table(table);
        QVERIFY(db->tableExists(table));
        // This is a comparison of lists, so order counts: a table made afresh has its columns in
        // catalogue order, unlike one that had columns added later.
        QCOMPARE(db->columnNames(table), schema.columnNames());
        // Limited to the indexes created along with the table. Others may need a further open, as
        // listIndexesSurviveAMissingTable shows for cours.
        for (const TableSchema::Index &index : schema.indexes(TableSchema::IndexOrigin::WithTable))
            QVERIFY2(db->indexExists(index.name), qPrintable(index.name));
        QCOMPARE(dbtest::rowCount(*db, QStringLiteral("banques")), 1);
    }

    // Follows the two stages of the users repair. The first open brings back a table without
    // instance_name and without the per-instance email index; the second adds both. A change that
    // merges the stages would break the negative checks in the middle.
    void droppedUsersTableComesBackOverTwoOpens()
    {
        SqliteConnection *db =
            reopenAfter([](SqliteConnection &raw) { raw.exec(QStringLiteral("DROP TABLE users")); });
        QVERIFY(db->tableExists(QStringLiteral("users")));
        QVERIFY(!db->columnNames(QStringLiteral("users")).contains(QStringLiteral("instance_name")));
        QVERIFY(db->indexExists(QStringLiteral("idx_users_email")));
        QVERIFY(!db->indexExists(QStringLiteral("idx_users_email_instance")));

        // The pointer is assigned again because the owner behind the old one is destroyed here.
        db = reopen();
        // SQLite appends an added column, so instance_name in last place shows that it was added
        // to the existing table.
        QCOMPARE(db->columnNames(QStringLiteral("users")).last(), QStringLiteral("instance_name"));
        QVERIFY(db->indexExists(QStringLiteral("idx_users_email_instance")));
        QVERIFY(db->indexExists(QStringLiteral("idx_users_telephone_instance")));
        QVERIFY(db->indexExists(QStringLiteral("idx_users_nom")));
    }

    // Each row names a table, the columns to take away and the indexes that must go first. The
    // order of the columns matters, because the test compares it with the tail of the repaired
    // table.
    void droppedColumnsComeBackAtTheEnd_data()
    {
        QTest::addColumn<QString>("table");
        // For matiere_classe the last three names after the repair must be session,
        // competences_json and matiere_json, in that sequence.
        QTest::addColumn<QStringList>("columns"); // in the order the repair adds them
        QTest::addColumn<QStringList>("indexesInTheWay");

        QTest::newRow("subject per class")
            << "matiere_classe" << QStringList{"session", "competences_json", "matiere_json"}
            << QStringList{"idx_matiere_classe_natural"};
        // This table appears in two rows with one column each, so that each column is shown to
        // return when the other is still there.
        QTest::newRow("one discount") << "parametre_frais_scolarite" << QStringList{"remise_famille"} << QStringList{};
        QTest::newRow("instalments") << "parametre_frais_scolarite" << QStringList{"montants_tranches"} << QStringList{};
        QTest::newRow("user establishment") << "users" << QStringList{"instance_name"} << QStringList{};
        QTest::newRow("role establishment") << "roles" << QStringList{"instance_nom"} << QStringList{};
        QTest::newRow("enrolment parent")
            << "inscriptions" << QStringList{"utilisateur_id"} << QStringList{"idx_inscriptions_parent"};
        QTest::newRow("biometric roles") << "utilisateur_biometrie" << QStringList{"utilisateur_role_nom", "is_enseignant"}
                                         << QStringList{};
        QTest::newRow("school status") << "schools" << QStringList{"statut"} << QStringList{};
    }

    void droppedColumnsComeBackAtTheEnd()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, indexesInTheWay);

        SqliteConnection *db = reopenAfter([&](SqliteConnection &raw) {
            // Inserted while the table is still whole, so the row goes through both the removal
            // and the return of the columns. The count of 1 below relies on it.
            dbtest::insertRow(raw, table);
            // SQLite refuses to drop a column that an index uses, so the indexes have to go before
            // the columns.
            for (const QString &index : indexesInTheWay)
                raw.exec(QStringLiteral("DROP INDEX %1").arg(index));
            for (const QString &column : columns)
                raw.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column));
        });
        const QStringList present = db->columnNames(table);
        // Takes as many names from the end as were dropped. With 20 columns present and 3 dropped,
        // mid(17) gives the last three.
        QCOMPARE(present.mid(present.size() - columns.size()), columns);
        const QStringList described = SchemaCatalog::table(table).columnNames();
        // Compared as sets, because a column that came back at the end may stand elsewhere in the
        // catalogue. Together with the tail check this covers both content and order.
        QCOMPARE(QSet<QString>(present.begin(), present.end()), QSet<QString>(described.begin(), described.end()));
        QCOMPARE(dbtest::rowCount(*db, table), 1);
        for (const QString &index : indexesInTheWay)
            QVERIFY(db->indexExists(index));

        // Nothing left to add: the next open is silent.
        dbtest::LogCapture log;
        // The result is ignored and db must not be used from here on, since its owner is replaced.
        // The capture began after the first repair, so it holds the lines of this open alone.
        reopen();
        QCOMPARE(log.lines(), QStringList());
    }

    // Shows that one failing index does not stop the rest of the list. Besides the cours table,
    // two indexes of intact tables are dropped, and those must return in the same open.
    void listIndexesSurviveAMissingTable()
    {
        dbtest::LogCapture log;
        SqliteConnection *db = reopenAfter([](SqliteConnection &raw) {
            raw.exec(QStringLiteral("DROP TABLE cours"));
            raw.exec(QStringLiteral("DROP INDEX idx_mentions_instance_deleted"));
            raw.exec(QStringLiteral("DROP INDEX idx_users_nom"));
        });
        // cours is made again after the list indexes ran: its indexes wait
        // for the next open, the ones after it in the list do not.
        QVERIFY(db->tableExists(QStringLiteral("cours")));
        QVERIFY(!db->indexExists(QStringLiteral("idx_cours_classe")));
        QVERIFY(db->indexExists(QStringLiteral("idx_mentions_instance_deleted")));
        QVERIFY(db->indexExists(QStringLiteral("idx_users_nom")));
        // Three warnings for the three cours indexes checked below. The two indexes on mentions
        // and users add none, and neither does the open that created the file, which this capture
        // also covers.
        QCOMPARE(log.warnings().filter(QStringLiteral("⚠️ _ensureLocalListIndexes: ")).size(), 3);

        db = reopen();
        for (const char *index : {"idx_cours_instance_deleted", "idx_cours_classe", "idx_cours_utilisateur"})
            QVERIFY(db->indexExists(QString::fromLatin1(index)));
    }

    // The same constraint in three spellings. SQLite stores the declaration as it was written, so
    // finding the old UNIQUE must not depend on letter case, on the number of spaces or on a line
    // break between the words.
    void globalUniqueEmailIsRebuiltOnce_data()
    {
        QTest::addColumn<QString>("emailDeclaration");
        QTest::newRow("as written") << "TEXT UNIQUE NOT NULL";
        QTest::newRow("lower case, spaced") << "text    unique";
        QTest::newRow("line break") << "TEXT\n  UNIQUE";
    }

    // Puts an old users table, with an email unique across all establishments, in place of the
    // current one and expects a single rebuild that keeps the rows.
    void globalUniqueEmailIsRebuiltOnce()
    {
        QFETCH(QString, emailDeclaration);
        // Derived from the catalogue, so the old table follows later changes to the other columns.
        // It differs in two points: instance_name is missing and email carries the declaration
        // under test.
        const TableSchema old = SchemaCatalog::table(QStringLiteral("users"))
                                    .withoutColumns({QStringLiteral("instance_name")})
                                    .withColumn({QStringLiteral("email"), emailDeclaration, {}});
        dbtest::LogCapture log;
        SqliteConnection *db = reopenAfter([&](SqliteConnection &raw) {
            raw.exec(QStringLiteral("DROP TABLE users"));
            raw.exec(old.createTableSql(false));
            // The ids 5 and 8 leave gaps on purpose: a copy that numbered the rows again would
            // give 1 and 2. The name and the sync status show that other values travel with their
            // own row.
            dbtest::insertRow(raw, QStringLiteral("users"),
                              {{QStringLiteral("id"), 5}, {QStringLiteral("email"), QStringLiteral("a@x.gn")},
                               {QStringLiteral("instance_id"), 1}, {QStringLiteral("nom"), QStringLiteral("Camara")}});
            dbtest::insertRow(raw, QStringLiteral("users"),
                              {{QStringLiteral("id"), 8}, {QStringLiteral("email"), QStringLiteral("b@x.gn")},
                               {QStringLiteral("instance_id"), 2}, {QStringLiteral("sync_status"), QStringLiteral("synced")}});
        });
        // Makes sure the rebuild really ran; the row checks below would also pass on a table that
        // was left untouched.
        QVERIFY(log.contains(QStringLiteral("✅ users: UNIQUE email global retiré (v44)")));
        QCOMPARE(log.warnings(), QStringList());
        // This is the name the old table goes by during the rebuild, and it must not outlive it.
        QVERIFY(!db->tableExists(QStringLiteral("users_old_v44")));
        const QList<QVariantMap> rows =
            db->query(QStringLiteral("SELECT id, email, nom, instance_id, sync_status FROM users ORDER BY id"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value(QStringLiteral("id")).toLongLong(), 5);
        QCOMPARE(rows[0].value(QStringLiteral("nom")).toString(), QStringLiteral("Camara"));
        QCOMPARE(rows[1].value(QStringLiteral("id")).toLongLong(), 8);
        QCOMPARE(rows[1].value(QStringLiteral("sync_status")).toString(), QStringLiteral("synced"));
        // The same address is now accepted in another establishment.
        dbtest::insertRow(*db, QStringLiteral("users"),
                          {{QStringLiteral("email"), QStringLiteral("a@x.gn")}, {QStringLiteral("instance_id"), 2}});
        // The insert above repeats the address of user 5 from establishment 1 in establishment 2.
        // The old constraint would have refused it; with this index in place it goes through.
        QVERIFY(db->indexExists(QStringLiteral("idx_users_email_instance")));

        // Looks for the rebuild message alone, so this open may still log other work.
        dbtest::LogCapture second;
        reopen();
        QVERIFY(!second.contains(QStringLiteral("UNIQUE email global retiré")));
    }

    // The rebuild has to be all or nothing: when the copy fails, the old table must still be there
    // under its own name with its users.
    void failedUsersRebuildKeepsTheUsers()
    {
        // An old table that let a user without a code in: the copy into the
        // new layout fails on NOT NULL.
        const TableSchema old = SchemaCatalog::table(QStringLiteral("users"))
                                    .withoutColumns({QStringLiteral("instance_name")})
                                    .withColumn({QStringLiteral("email"), QStringLiteral("TEXT UNIQUE"), {}})
                                    .withColumn({QStringLiteral("code"), QStringLiteral("TEXT"), {}});
        dbtest::LogCapture log;
        SqliteConnection *db = reopenAfter([&](SqliteConnection &raw) {
            raw.exec(QStringLiteral("DROP TABLE users"));
            raw.exec(old.createTableSql(false));
            // The null QVariant is what makes the copy fail. User 4 is inserted without naming a
            // code, and must survive the failure of user 3.
            dbtest::insertRow(raw, QStringLiteral("users"), {{QStringLiteral("id"), 3}, {QStringLiteral("code"), QVariant()}});
            dbtest::insertRow(raw, QStringLiteral("users"), {{QStringLiteral("id"), 4}});
        });
        QVERIFY(!log.warnings().filter(QStringLiteral("⚠️ _ensureUsersEmailPhoneUniquePerInstance: ")).isEmpty());
        // A leftover here would mean that the rebuild was undone only halfway.
        QVERIFY(!db->tableExists(QStringLiteral("users_old_v44")));
        // The ordered subquery gives the ids as 3,4, which shows in one value that neither user
        // was lost.
        QCOMPARE(db->queryValue(QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM users ORDER BY id)")).toString(),
                 QStringLiteral("3,4"));
        // The ids alone could also come from a new table, so the stored definition is read to show
        // that the old layout is the one in place.
        QVERIFY(db->queryValue(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='users'"))
                    .toString()
                    .contains(QLatin1String("email TEXT UNIQUE")));
    }

    // Data that breaks a unique index must cost that index and nothing else: both users stay, and
    // the open still succeeds.
    void duplicateTelephoneLeavesOnlyItsIndexMissing()
    {
        dbtest::LogCapture log;
        SqliteConnection *db = reopenAfter([](SqliteConnection &raw) {
            // The index has to go first, otherwise the second insert would be refused.
            raw.exec(QStringLiteral("DROP INDEX idx_users_telephone_instance"));
            // The emails differ, so the email index has nothing to object to. Establishment 1 with
            // 620000000 occurs twice, and that pair prevents the telephone index from being made.
            for (const char *email : {"a@x.gn", "b@x.gn"})
                dbtest::insertRow(raw, QStringLiteral("users"),
                                  {{QStringLiteral("email"), QString::fromLatin1(email)},
                                   {QStringLiteral("telephone"), QStringLiteral("620000000")},
                                   {QStringLiteral("instance_id"), 1}});
        });
        QVERIFY(db->indexExists(QStringLiteral("idx_users_email_instance")));
        QVERIFY(!db->indexExists(QStringLiteral("idx_users_telephone_instance")));
        QCOMPARE(dbtest::rowCount(*db, QStringLiteral("users")), 2);
        QCOMPARE(log.warnings().filter(QStringLiteral("⚠️ _ensureUsersEmailPhoneUniquePerInstance: ")).size(), 1);
    }

    // A cache table from before scope_key existed must be rebuilt with its rows, not just given
    // another column, because its primary key has to change as well.
    void financeCacheWithoutScopeIsRebuilt()
    {
        // A copy that is not const, since the key is narrowed on the next line to instance_id and
        // preset.
        TableSchema old = SchemaCatalog::table(QStringLiteral("finances_dashboard_cache"))
                              .withoutColumns({QStringLiteral("scope_key")});
        old.primaryKey({QStringLiteral("instance_id"), QStringLiteral("preset")});
        SqliteConnection *db = reopenAfter([&](SqliteConnection &raw) {
            raw.exec(QStringLiteral("DROP TABLE finances_dashboard_cache"));
            raw.exec(old.createTableSql(false));
            // The two presets differ because preset is part of the old key; equal ones would
            // collide on insert.
            for (const char *preset : {"mois", "annee"})
                dbtest::insertRow(raw, QStringLiteral("finances_dashboard_cache"),
                                  {{QStringLiteral("preset"), QString::fromLatin1(preset)},
                                   {QStringLiteral("periode_label"), QStringLiteral("Octobre")}});
        });
        QVERIFY(!db->tableExists(QStringLiteral("finances_dashboard_cache_old")));
        QCOMPARE(db->columnNames(QStringLiteral("finances_dashboard_cache")),
                 SchemaCatalog::table(QStringLiteral("finances_dashboard_cache")).columnNames());
        // Rows that had no scope come out under all. Sorting by preset puts annee before mois,
        // which fixes the expected text. A null in one of the three parts would make that row
        // vanish from the result, so lost values show up too.
        QCOMPARE(db->queryValue(QStringLiteral("SELECT group_concat(scope_key || '/' || preset || '/' || periode_label) "
                                               "FROM (SELECT * FROM finances_dashboard_cache ORDER BY preset)"))
                     .toString(),
                 QStringLiteral("all/annee/Octobre,all/mois/Octobre"));
        // SQLite drops the indexes of a table along with it, so this one has to be made for the
        // new table.
        QVERIFY(db->indexExists(QStringLiteral("idx_finances_dash_instance")));
    }
};

TAVELO_TEST(SchemaRepairTest)
#include "schema_repair_test.moc"
