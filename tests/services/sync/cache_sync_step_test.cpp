/*
 * Runs a cache step against a fake back end and a real table, to show what a listing leaves behind
 * when it succeeds, breaks off, is cancelled or throws. The step asks for the pages in turn, hands
 * each line to a store callback and, only after a full listing, gives the collected ids to a
 * complete callback. The tests watch both callbacks, the requests sent and the step's final state.
 * In each test the environment comes first, then the driver, then the step that uses them.
 */
#include "tests/services/sync/step_shape_driver.h"
#include "tests/support/test_registry.h"

#include "app/data/models/historique_journaux_comptable.h"
#include "app/database/daos/historique_journaux_comptable_dao.h"
#include "app/services/sync/cache_sync_step.h"

#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

// The same establishment is used for the lines served, the rows stored and the query check, so the
// three agree.
constexpr qint64 kCacheInstance = synctest::Env::kInstance;

QJsonObject journalLine(qint64 id)
{
    return {{"id", id}, {"type_operation", "entree"}, {"montant", 1000 * id}, {"description", QStringLiteral("Ligne %1").arg(id)},
            {"instance_id", kCacheInstance}, {"created_at", "2030-01-01T08:00:00.000Z"}};
}

// Two pages of two lines each (ids 1-4); `failingPage` answers 500.
void serveJournal(synctest::Env &env, int failingPage)
{
    // Page n holds ids 2n - 1 and 2n, so page 2 gives 3 and 4. Pages count from 1, so a
    // failingPage of 0 lets both through; a request with no page number also reads as 0 and would
    // then get the 500.
    env.backend.on("GET", "/historiques-journaux-comptables", [failingPage](const RecordedRequest &r) {
        const int page = r.query.queryItemValue("page").toInt();
        if (page == failingPage)
            return ScriptedAnswer::json(500, Envelope().success(false).message("Erreur serveur"));
        const QJsonArray items{journalLine(page * 2 - 1), journalLine(page * 2)};
        return ScriptedAnswer::json(200, Envelope().success(true).data(items).pagination(page, 2, 4));
    });
}

// Joins a step to the real table and records its completion. The callbacks hold this object's
// address, so it must stay where it was built for as long as the step can run.
struct JournalCache {
    JournalCache(synctest::Env &env, synctest::StepDriver &driver)
        : dao(*env.owner)
    {
        CacheSyncConfig c;
        c.key = QStringLiteral("historiques_journaux_comptables");
        c.label = QStringLiteral("historiques journaux comptables");
        c.resource = QStringLiteral("/historiques-journaux-comptables");
        c.pageSize = 2;
        // The line is taken by value so that it lives in the coroutine while the insert is
        // awaited.
        c.store = [this](QJsonObject json) -> QCoro::Task<void> {
            co_await dao.insertOrUpdate(HistoriqueJournauxComptable::fromJson(json), kCacheInstance);
        };
        c.complete = [this](QSet<qint64> ids) -> QCoro::Task<void> {
            completed = ids;
            co_return;
        };
        step = std::make_unique<CacheSyncStep>(c, driver.service, driver.client);
    }

    HistoriqueJournauxComptableDao dao;
    // Empty until complete is called, which keeps "never called" apart from "called with no ids".
    std::optional<QSet<qint64>> completed;
    // Declared last so that it is destroyed first, before the table access and the set its
    // callbacks use.
    std::unique_ptr<CacheSyncStep> step;
};

// Counts the whole table, whatever the establishment, so a stray row would show.
int storedLines(synctest::Env &env)
{
    return env.db->queryValue("SELECT COUNT(*) FROM historiques_journaux_comptables").toInt();
}

} // namespace

class CacheSyncStepTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every page of the run's establishment is stored and nothing is sent;
    // a page that cannot be had keeps what was stored and the listing is
    // not taken as complete.
    void pagesAreStored_data()
    {
        QTest::addColumn<int>("failingPage");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("complete");
        QTest::newRow("whole list") << 0 << 2 << 4 << true;
        // Page 1 stored ids 1 and 2 before page 2 failed, and those two rows stay.
        QTest::newRow("second page fails") << 2 << 2 << 2 << false;
        // One request only: the step stops at the failed page and does not try the next.
        QTest::newRow("first page fails") << 1 << 1 << 0 << false;
    }
    void pagesAreStored()
    {
        QFETCH(int, failingPage);
        QFETCH(int, requests);
        QFETCH(int, stored);
        QFETCH(bool, complete);
        synctest::Env env;
        serveJournal(env, failingPage);
        synctest::StepDriver driver(env);
        JournalCache cache(env, driver);

        // A failed page still ends in Ok, so the state alone does not tell a full listing from a
        // partial one; the complete callback does.
        QCOMPARE(driver.run(*cache.step).state, SyncStepResult::State::Ok);

        const auto sent = env.backend.requests();
        QCOMPARE(int(sent.size()), requests);
        for (const RecordedRequest &r : sent) {
            QCOMPARE(r.method, QStringLiteral("GET"));
            QCOMPARE(r.query.queryItemValue("instance_id"), QString::number(kCacheInstance));
        }
        QCOMPARE(storedLines(env), stored);
        QCOMPARE(cache.completed.has_value(), complete);
        // The extra parentheses keep the macro from splitting the set at its commas.
        if (complete)
            QCOMPARE(*cache.completed, (QSet<qint64>{1, 2, 3, 4}));
        QCOMPARE(driver.service.status(), QStringLiteral("syncing_historiques_journaux_comptables"));
    }

    // The fence falls while a page is on its way: nothing of it is stored.
    void fallenFenceStoresNothing()
    {
        synctest::Env env;
        synctest::StepDriver driver(env);
        // The handler cancels the fence when the request arrives and delays its answer, so the
        // step gets a valid page after cancellation and must drop it.
        env.backend.on("GET", "/historiques-journaux-comptables", [&driver](const RecordedRequest &) {
            driver.fence.cancel();
            return ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{journalLine(1)}).pagination(1, 2, 1))
                .withDelay(50);
        });
        JournalCache cache(env, driver);

        // Unlike a failed page, a fallen fence is reported as its own state.
        QCOMPARE(driver.run(*cache.step).state, SyncStepResult::State::Cancelled);
        QCOMPARE(storedLines(env), 0);
        QVERIFY(!cache.completed);
    }

    // A failure of the step as a whole enters the failure log under the
    // module's words; the run goes on.
    void failureEntersTheLogUnderItsModule()
    {
        synctest::Env env;
        serveJournal(env, 0);
        synctest::StepDriver driver(env);
        CacheSyncConfig c;
        c.key = QStringLiteral("historiques_journaux_comptables");
        c.label = QStringLiteral("historiques journaux comptables");
        c.resource = QStringLiteral("/historiques-journaux-comptables");
        c.pageSize = 2;
        c.store = [](QJsonObject) -> QCoro::Task<void> { co_return; };
        // Throws after both pages were fetched, so the failure belongs to the step and not to a
        // request.
        c.complete = [](QSet<qint64>) -> QCoro::Task<void> { throw std::runtime_error("table illisible"); };
        c.module = QStringLiteral("historiques journaux");
        CacheSyncStep step(c, driver.service, driver.client);

        QCOMPARE(driver.run(step).state, SyncStepResult::State::Ok);
        QCOMPARE(env.backend.requests().size(), 2);
        QCOMPARE(driver.service.syncErrorLogs().size(), 1);
        // The message uses the module's words, while the category below keeps the step's key.
        QCOMPARE(driver.service.syncErrorLogs().first().message, QStringLiteral("Erreur module historiques journaux"));
        QCOMPARE(driver.service.syncErrorLogs().first().category, QStringLiteral("historiques_journaux_comptables"));
    }
};

TAVELO_TEST(CacheSyncStepTest)
#include "cache_sync_step_test.moc"
