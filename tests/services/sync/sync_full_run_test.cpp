#include "tests/services/sync/sync_test_support.h"
#include "tests/support/school_backend.h"
#include "tests/support/test_registry.h"

#include "app/database/schema/schema_catalog.h"

#include <QJsonArray>

using namespace app;

namespace {

// Every table with its rows in a fixed order, without the columns a run
// stamps with its own time: the sync time, and the row times a pull writes
// when the back end sends a row without them.
QMap<QString, QList<QVariantMap>> snapshot(SqliteConnection &db)
{
    QMap<QString, QList<QVariantMap>> tables;
    for (const QString &table : SchemaCatalog::tableNames()) {
        if (!db.tableExists(table))
            continue;
        QList<QVariantMap> rows = db.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        for (QVariantMap &row : rows) {
            for (const char *column : {"synced_at", "created_at", "updated_at"})
                row.remove(QLatin1String(column));
        }
        tables.insert(table, rows);
    }
    return tables;
}

// "table #row: column" for every value that differs, at most a few a table.
QStringList differences(const QMap<QString, QList<QVariantMap>> &before, const QMap<QString, QList<QVariantMap>> &after)
{
    QStringList out;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QList<QVariantMap> &a = it.value();
        const QList<QVariantMap> b = after.value(it.key());
        if (a.size() != b.size()) {
            out << QStringLiteral("%1: %2 rows, then %3").arg(it.key()).arg(a.size()).arg(b.size());
            continue;
        }
        int listed = 0;
        for (int i = 0; i < a.size() && listed < 3; ++i) {
            for (auto c = a[i].cbegin(); c != a[i].cend(); ++c) {
                if (b[i].value(c.key()) != c.value()) {
                    out << QStringLiteral("%1 #%2: %3 %4 -> %5")
                               .arg(it.key())
                               .arg(i)
                               .arg(c.key(), c.value().toString(), b[i].value(c.key()).toString());
                    ++listed;
                }
            }
        }
    }
    return out;
}

qint64 count(SqliteConnection &db, const QString &table)
{
    return db.queryValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
}

// A row written here while offline, waiting for the run.
void pending(SqliteConnection &db, const QString &table, qint64 id, QVariantMap columns)
{
    columns.insert(QStringLiteral("id"), id);
    columns.insert(QStringLiteral("instance_id"), synctest::Env::kInstance);
    columns.insert(QStringLiteral("is_deleted"), 0);
    columns.insert(QStringLiteral("created_at"), QStringLiteral("2026-12-01T09:15:00.250000"));
    columns.insert(QStringLiteral("updated_at"), QStringLiteral("2026-12-01T09:15:00.250000"));
    columns.insert(QStringLiteral("sync_status"), QStringLiteral("pending"));
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table, columns.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
               columns.values());
}

} // namespace

// One whole run against a back end that answers every route of the run with
// several pages of realistic rows, on a real database file.
class SyncFullRunTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wholeRunStoresEverythingThenASecondRunChangesNothing()
    {
        synctest::Env env;
        testsupport::SchoolBackend school(env.backend, synctest::Env::kInstance);
        school.install();
        pending(*env.db, QStringLiteral("banques"), -11,
                {{"code_banque", "ECO"}, {"nom_banque", "Banque du Kaloum"}, {"statut", "actif"}});
        pending(*env.db, QStringLiteral("types_prime"), -12, {{"nom", "Prime d'assiduité"}});

        SyncService service(env.options());
        QCoro::waitFor(service.syncAll());
        QCOMPARE(service.status(), QStringLiteral("completed"));
        QCOMPARE(service.errorCount(), 0);

        // Every list the back end serves reached its table, past page one.
        for (const auto &[route, table] : school.routeTables())
            QVERIFY2(count(*env.db, table) > 0, qPrintable(route + QStringLiteral(" -> ") + table));
        // A paged list was read to its last page.
        QCOMPARE(count(*env.db, QStringLiteral("classes")), qint64(school.rowCount(QStringLiteral("/classes"))));
        // The rows made offline are on the back end under its ids.
        QCOMPARE(env.db->queryValue("SELECT COUNT(*) FROM banques WHERE id < 0").toInt(), 0);
        QCOMPARE(env.db->queryValue("SELECT COUNT(*) FROM types_prime WHERE id < 0").toInt(), 0);
        QCOMPARE(env.db->queryValue("SELECT COUNT(*) FROM banques WHERE nom_banque = 'Banque du Kaloum' "
                                    "AND sync_status = 'synced'").toInt(), 1);

        const auto first = snapshot(*env.db);
        env.backend.clearRequests();
        QCoro::waitFor(service.syncAll());
        QCOMPARE(service.status(), QStringLiteral("completed"));
        QCOMPARE(service.errorCount(), 0);
        for (const testsupport::RecordedRequest &request : env.backend.requests())
            QVERIFY2(request.method == QLatin1String("GET"), qPrintable(request.method + QLatin1Char(' ') + request.path));
        const QStringList changed = differences(first, snapshot(*env.db));
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
    }

    // The session moves while the banks listing is on its way: the answer
    // and everything after it stay out of the database, and the run ends
    // as cancelled.
    void sessionMoveMidRunStoresNothingMore_data()
    {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("sign-out") << true;
        QTest::newRow("establishment change") << false;
    }
    void sessionMoveMidRunStoresNothingMore()
    {
        QFETCH(bool, signOut);
        synctest::Env env;
        testsupport::SchoolBackend school(env.backend, synctest::Env::kInstance);
        school.install();
        QMap<QString, QList<QVariantMap>> atMove;
        QJsonObject bank{{"id", 501}, {"code_banque", "BIC"}, {"nom_banque", "Banque tardive"},
                         {"statut", "actif"}, {"instance_id", synctest::Env::kInstance}};
        env.backend.on(QStringLiteral("GET"), QStringLiteral("/banques"), [&](const testsupport::RecordedRequest &) {
            if (atMove.isEmpty()) {
                atMove = snapshot(*env.db);
                if (signOut)
                    env.scope.signOut();
                else
                    env.scope.switchTo(synctest::Env::kInstance + 1);
            }
            return testsupport::ScriptedAnswer::json(
                       200, testsupport::Envelope().success(true).data(QJsonArray{bank}).pagination(1, 50, 1))
                .withDelay(150);
        });

        SyncService service(env.options());
        const SyncOutcome outcome = QCoro::waitFor(service.syncNow());
        QVERIFY(!atMove.isEmpty());
        QVERIFY(outcome.ran);
        QVERIFY(!outcome.completed);
        QCOMPARE(service.status(), QStringLiteral("cancelled"));
        // The run went part way before the move.
        QVERIFY(count(*env.db, QStringLiteral("classes")) > 0);
        const QStringList changed = differences(atMove, snapshot(*env.db));
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
        QCOMPARE(env.backend.count("GET", "/types-prime"), 0);
    }
};

TAVELO_TEST(SyncFullRunTest)
#include "sync_full_run_test.moc"
