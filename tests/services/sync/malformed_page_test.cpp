// A back end's malformed answers never reach the local tables: a page that
// does not read is refused whole, no stored row changes, and the step ends
// failed with the run's words for it, never as a success.
#include "tests/services/sync/step_shape_driver.h"
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/malformed_pages.h"
#include "tests/support/test_registry.h"

#include "app/services/sync/cache_sync_step.h"

#include <QJsonObject>

using namespace app;
using testsupport::ScriptedAnswer;
using testsupport::addMalformedPages;

namespace {

// Reads the table with its full set of columns, so comparing two results also catches a change to
// a stamp or to sync_status. The ORDER BY keeps the lists comparable whatever order SQLite would
// return the rows in.
QList<QVariantMap> malformedRowsOf(app::SqliteConnection &db, const QString &table)
{
    return db.query(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table));
}

} // namespace

class MalformedPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The classes step pulls, then reconciles: both read the malformed list.
    void tableStepRefusesTheWholePage_data() { addMalformedPages("{\"id\":60,\"nom\":\"CE1 du serveur\"}"); }
    void tableStepRefusesTheWholePage()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        synctest::Env env;
        const QString at = QStringLiteral("2024-01-01T08:00:00.000");
        // Row 60 is also named in the malformed item, as "CE1 du serveur", so a page accepted in
        // part would rename it. Row 50 is not in that item, so a page taken as a complete list
        // could make the reconcile remove it. Both start as synced, with nothing of their own to
        // push.
        for (const auto &[id, nom] : {std::pair<int, const char *>{50, "CM2"}, {60, "CE1"}})
            env.db->execute(QStringLiteral("INSERT INTO classes (id, uuid, nom, cycle, instance_id, is_deleted, "
                                           "created_at, updated_at, synced_at, sync_status) "
                                           "VALUES (?, ?, ?, 'Primaire', ?, 0, ?, ?, ?, 'synced')"),
                            {id, QStringLiteral("u%1").arg(id), QString::fromLatin1(nom), synctest::Env::kInstance, at,
                             at, at});
        const QList<QVariantMap> before = malformedRowsOf(*env.db, QStringLiteral("classes"));
        env.backend.on("GET", "/classes", ScriptedAnswer::raw(200, body, contentType));

        SyncService service(env.options());
        QVERIFY(!QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncClasses"))));
        // Shows that the page was really asked for; otherwise the unchanged table below could come
        // from a step that stopped earlier. The exact number of requests is left open.
        QVERIFY(env.backend.count("GET", "/classes") >= 1);
        QVERIFY(malformedRowsOf(*env.db, QStringLiteral("classes")) == before);
        QVERIFY(!service.syncErrorLogs().isEmpty());
        QCOMPARE(service.syncErrorLogs().first().message, QStringLiteral("Réponse du serveur illisible pour classes"));
        QCOMPARE(service.syncErrorLogs().first().category, QStringLiteral("syncClasses"));
    }

    // A read-only cache keeps what it holds too (a document answer, one
    // object, is one item there: only the others apply).
    void cacheStepRefusesTheWholePage_data() { addMalformedPages("{\"id\":60,\"nom\":\"Journal\"}"); }
    void cacheStepRefusesTheWholePage()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        // The row is recognised by its tag text, so this string must stay equal to the one
        // addMalformedPages uses. QSKIP leaves this data row alone and the others still run.
        if (QByteArray(QTest::currentDataTag()) == "list sent as an object")
            QSKIP("one object is a document answer here");
        synctest::Env env;
        env.backend.on("GET", "/journal", ScriptedAnswer::raw(200, body, contentType));
        synctest::StepDriver driver(env);
        // stored and completed are traces left by the two callbacks, which hold them by reference,
        // so both are declared before the step and outlive it. An item let through would add a
        // name even if its "nom" were missing.
        QStringList stored;
        CacheSyncConfig c;
        c.key = QStringLiteral("journal");
        c.label = QStringLiteral("journal");
        c.resource = QStringLiteral("/journal");
        c.rows = RowShape().text(QStringLiteral("nom"), true).integer(QStringLiteral("instance_id"));
        c.store = [&stored](QJsonObject item) -> QCoro::Task<void> {
            stored << item.value(QStringLiteral("nom")).toString();
            co_return;
        };
        bool completed = false;
        c.complete = [&completed](QSet<qint64>) -> QCoro::Task<void> {
            completed = true;
            co_return;
        };
        CacheSyncStep step(c, driver.service, driver.client);

        const SyncStepResult result = driver.run(step);
        QCOMPARE(result.state, SyncStepResult::State::Failed);
        QCOMPARE(result.message, QStringLiteral("Réponse du serveur illisible pour journal"));
        // An empty list alone would also fit a page accepted with no items; completed staying
        // false rules that out.
        QVERIFY(stored.isEmpty());
        QVERIFY(!completed);
    }
};

TAVELO_TEST(MalformedPageTest)
#include "malformed_page_test.moc"
