/*
 * Upgrades a database file on disk and follows two rows of the annees table through it. The rows
 * are written over a raw connection, then AppDatabase opens the same path and brings the schema to
 * its current version. AnneeDao reads the rows back as records, while direct queries look at the
 * bookkeeping columns. Last, one year is changed, saved through the DAO and read again.
 */
#include "tests/database/database_test_support.h"

#include "app/database/app_database.h"
#include "app/database/daos/annee_dao.h"
#include "app/database/sqlite/sqlite_connection.h"

#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include <QTest>

using app::AnneeDao;
using app::AppDatabase;
using app::SqliteConnection;

// A file written before the years kept their payment modality: the years
// stay, take the defaults, and from then on keep what is written.
class AnneeColumnsUpgradeTest : public QObject {
    Q_OBJECT

private slots:
    void yearsSurviveTheUpgrade()
    {
        testsupport::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("tavelo.db"));
        dbtest::buildFixture(path, 57);
        {
            auto raw = dbtest::openRaw(path);
            // Without this check the test could pass on a file that already has the column, and so
            // prove nothing about the upgrade.
            QVERIFY(!raw->columnNames(QStringLiteral("annees")).contains(QStringLiteral("modalite_paiement")));
            // Clears whatever years the fixture brought, so that the count of 2 after the upgrade
            // is exact.
            raw->execute(QStringLiteral("DELETE FROM annees"));
            // The two rows differ in sync state, 41 synced and -3 pending, which lets the test see
            // that a change still waiting is not marked as sent.
            for (const QString &id : {QStringLiteral("41"), QStringLiteral("-3")})
                raw->execute(QStringLiteral("INSERT INTO annees (id, nom, annee_precedente, annee_en_cours, description, "
                                            "status, is_deleted, instance_id, mois_ids, created_at, updated_at, "
                                            "sync_status) VALUES (?, '2024-2025', '2024', '2025', 'Année', 1, 0, 7, "
                                            "'septembre,octobre', '2024-09-01T00:00:00', '2024-09-01T00:00:00', ?)"),
                             {id, id == QLatin1String("41") ? QStringLiteral("synced") : QStringLiteral("pending")});
        }

        // Created before the database is opened, so that warnings logged during the upgrade are
        // caught.
        dbtest::LogCapture log;
        AppDatabase owner(path);
        SqliteConnection *db = dbtest::await(owner.database());
        QCOMPARE(db->userVersion(), AppDatabase::kSchemaVersion);
        QCOMPARE(log.warnings(), QStringList());
        QCOMPARE(dbtest::rowCount(*db, QStringLiteral("annees")), 2);

        AnneeDao dao(owner);
        for (const QString &id : {QStringLiteral("41"), QStringLiteral("-3")}) {
            const auto year = dbtest::await(dao.byId(id));
            // On failure this leaves the test, so the lines below never dereference an empty
            // result.
            QVERIFY2(year.has_value(), qPrintable(id));
            // The months are stored as one comma-separated text and come back as a list in the
            // same order.
            QCOMPARE(year->selectedMonths, (QStringList{"septembre", "octobre"}));
            QVERIFY(year->isCurrent);
            QCOMPARE(year->modalitePaiement, QStringLiteral("mois"));
            QCOMPARE(year->nombreTranches, qint64(3));
            QVERIFY(year->pourcentagesTranches.isEmpty());
        }
        QCOMPARE(db->queryValue(QStringLiteral("SELECT sync_status FROM annees WHERE id = '-3'")).toString(),
                 QStringLiteral("pending"));
        QCOMPARE(db->queryValue(QStringLiteral("SELECT activation_pending FROM annees WHERE id = '41'")).toInt(), 0);

        // Written after the upgrade, the instalments read back unchanged.
        auto year = *dbtest::await(dao.byId(QStringLiteral("41")));
        year.modalitePaiement = QStringLiteral("tranche");
        year.nombreTranches = 4;
        // One share per instalment: four entries for a count of 4, adding up to 100.
        year.pourcentagesTranches = {25, 25, 25, 25};
        QVERIFY(dbtest::await(dao.insertOrUpdate(year, false)));
        // A fresh read compares against the stored row, not against the copy edited above.
        const auto back = dbtest::await(dao.byId(QStringLiteral("41")));
        QCOMPARE(back->modalitePaiement, QStringLiteral("tranche"));
        QCOMPARE(back->nombreTranches, qint64(4));
        QCOMPARE(back->pourcentagesTranches, (QList<double>{25, 25, 25, 25}));
    }
};

TAVELO_TEST(AnneeColumnsUpgradeTest)
#include "annee_columns_upgrade_test.moc"
