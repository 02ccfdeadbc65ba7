/*
 * Runs a queue step against a scripted back end and checks what was sent, in which order, and the
 * status each row was left with. NotesQueue fills the pending_notes table, a StepDriver runs the
 * step under a fence, and the back end answers from answerFor or a fixed 409. Checks then read two
 * sides: the recorded requests through sentUuids, and the stored rows through NotesQueue::row.
 * Each test builds its own Env, so no rows or requests pass from one to another; within a test,
 * the queue is filled before the step runs.
 */
#include "tests/services/sync/step_shape_driver.h"
#include "tests/support/test_registry.h"

#include "app/database/daos/pending_queue_table.h"
#include "app/services/sync/queue_sync_step.h"

#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

constexpr qint64 kQueueInstance = synctest::Env::kInstance;

// The grades queue with three marks queued in this order.
struct NotesQueue {
    // Waits for each enqueue before starting the next, which fixes the queue order as n1, n2, n3.
    // The note in the payload equals the client_uuid, so a test can recognise an operation by
    // either one.
    explicit NotesQueue(synctest::Env &env)
        : table(*env.owner, QStringLiteral("pending_notes"))
    {
        for (const char *uuid : {"n1", "n2", "n3"})
            QCoro::waitFor(table.enqueueOperation(QLatin1String(uuid), kQueueInstance, QStringLiteral("create"),
                                                  {{QStringLiteral("note"), QLatin1String(uuid)}}));
    }

    // Takes the first result without checking for an empty one, so ask only for a uuid that is
    // still in the table.
    QVariantMap row(synctest::Env &env, const QString &uuid) const
    {
        return env.db->query(QStringLiteral("SELECT * FROM pending_notes WHERE client_uuid = ?"), {uuid}).first();
    }

    // QueueSyncConfig receives this member's address, so the NotesQueue has to outlive the runs of
    // the step.
    PendingQueueTable table;
};

QStringList sentUuids(const synctest::Env &env)
{
    QStringList out;
    for (const RecordedRequest &r : env.backend.requestsTo("POST", "/notes"))
        out << r.json().toObject().value("client_uuid").toString();
    return out;
}

// A uuid missing from `statuses` gets 201. Below 300 the request's own body comes back as data,
// which is how the accepted callback can read the note; otherwise the message carries the status,
// so 422 gives "Refus 422".
ScriptedAnswer answerFor(const RecordedRequest &r, const QHash<QString, int> &statuses)
{
    const int status = statuses.value(r.json().toObject().value("client_uuid").toString(), 201);
    if (status < 300)
        return ScriptedAnswer::json(status, Envelope().success(true).data(r.json()));
    return ScriptedAnswer::json(status, Envelope().success(false).message(QStringLiteral("Refus %1").arg(status)));
}

} // namespace

class QueueSyncStepTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Operations go oldest first with their payload and client_uuid; a
    // refusal is kept on its row as "failed" and in the failure log while
    // the later ones go on; one kept for later stops the pass so that no
    // later operation overtakes it.
    void operationsGoInOrder_data()
    {
        // `sent` and `states` describe the first pass only; the second pass is worked out from
        // `states`.
        QTest::addColumn<int>("secondStatus");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("states");
        QTest::newRow("all accepted") << 201 << QStringList{"n1", "n2", "n3"}
                                      << QStringList{"synced", "synced", "synced"};
        QTest::newRow("second refused") << 422 << QStringList{"n1", "n2", "n3"}
                                        << QStringList{"synced", "failed", "synced"};
        QTest::newRow("second kept for later") << 503 << QStringList{"n1", "n2"}
                                               << QStringList{"synced", "error", "pending"};
        // A 401 is expected to act like the 503: n2 ends in "error", and n3 stays "pending"
        // because it was never tried.
        QTest::newRow("second needs a sign-in") << 401 << QStringList{"n1", "n2"}
                                                << QStringList{"synced", "error", "pending"};
    }
    void operationsGoInOrder()
    {
        QFETCH(int, secondStatus);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, states);
        synctest::Env env;
        NotesQueue queue(env);
        // Only n2 has a scripted status; n1 and n3 fall back to 201.
        const QHash<QString, int> statuses{{"n2", secondStatus}};
        env.backend.on("POST", "/notes", [statuses](const RecordedRequest &r) { return answerFor(r, statuses); });
        synctest::StepDriver driver(env);
        QStringList accepted;
        QStringList undone;
        QueueSyncConfig c;
        c.key = QStringLiteral("notes");
        c.label = QStringLiteral("notes");
        c.queue = &queue.table;
        c.resource = QStringLiteral("/notes");
        // Row and data are taken by value so that they live in the coroutine's own frame, while
        // the list is captured by reference and must outlast the runs.
        c.accepted = [&accepted](QVariantMap row, QJsonValue data) -> QCoro::Task<void> {
            accepted << data.toObject().value("note").toString();
            co_return;
        };
        c.refused = [&undone](QVariantMap row) -> QCoro::Task<void> {
            undone << row.value("payload").toMap().value("note").toString();
            co_return;
        };
        QueueSyncStep step(c, driver.service, driver.client);

        // The pass reports Ok in all four cases: a refusal or an early stop shows on the rows, not
        // in the step's result.
        QCOMPARE(driver.run(step).state, SyncStepResult::State::Ok);

        QCOMPARE(sentUuids(env), sent);
        QCOMPARE(env.backend.requestsTo("POST", "/notes").first().json().toObject().value("note").toString(),
                 QStringLiteral("n1"));
        QStringList stored;
        for (const char *uuid : {"n1", "n2", "n3"})
            stored << queue.row(env, QLatin1String(uuid)).value("sync_status").toString();
        QCOMPARE(stored, states);
        // The refused callback is expected for 422 alone; a row kept for later is not undone,
        // since it will be sent again.
        QCOMPARE(undone.isEmpty(), secondStatus != 422);
        QCOMPARE(accepted.contains("n2"), secondStatus == 201);
        QCOMPARE(driver.service.syncErrorLogs().size(), secondStatus == 422 ? 1 : 0);
        if (secondStatus == 422) {
            QCOMPARE(driver.service.syncErrorLogs().first().category, QStringLiteral("notes"));
            QCOMPARE(queue.row(env, "n2").value("sync_error").toString(), QStringLiteral("Refus 422"));
        }

        // The next pass sends what is left, and never a refused row again.
        env.backend.clearRequests();
        env.backend.on("POST", "/notes", [](const RecordedRequest &r) { return answerFor(r, {}); });
        QCOMPARE(driver.run(step).state, SyncStepResult::State::Ok);
        QStringList rest;
        // Row i holds uuid n(i+1). For 503 the states are synced, error, pending, so indexes 1 and
        // 2 give n2 and n3; for 422 nothing is left and the list is empty.
        for (qsizetype i = 0; i < states.size(); ++i)
            if (states.at(i) == "error" || states.at(i) == "pending")
                rest << QStringLiteral("n%1").arg(i + 1);
        QCOMPARE(sentUuids(env), rest);
    }

    // A row a crash left "syncing" goes again with its client_uuid; the back
    // end's 409 for it means the first sending arrived. A 409 to a row never
    // sent before is a refusal.
    void rowLeftInFlightIsSentOnceMore_data()
    {
        QTest::addColumn<bool>("inFlight");
        QTest::addColumn<QString>("state");
        QTest::newRow("left in flight") << true << "synced";
        QTest::newRow("never sent") << false << "failed";
    }
    void rowLeftInFlightIsSentOnceMore()
    {
        QFETCH(bool, inFlight);
        QFETCH(QString, state);
        synctest::Env env;
        NotesQueue queue(env);
        // With n2 and n3 gone, the UPDATE below needs no WHERE clause and the single request can
        // only be for n1.
        env.db->exec("DELETE FROM pending_notes WHERE client_uuid <> 'n1'");
        if (inFlight)
            env.db->exec("UPDATE pending_notes SET sync_status = 'syncing'");
        // Both cases get the same 409, so only the status stored before the run can explain the
        // different outcomes.
        env.backend.on("POST", "/notes", ScriptedAnswer::json(409, Envelope().success(false).message("Existe déjà")));
        synctest::StepDriver driver(env);
        // The accepted and refused callbacks stay unset here, so the step has to cope without them
        // on both outcomes.
        QueueSyncConfig c;
        c.key = QStringLiteral("notes");
        c.queue = &queue.table;
        c.resource = QStringLiteral("/notes");
        QueueSyncStep step(c, driver.service, driver.client);

        driver.run(step);

        QCOMPARE(sentUuids(env), QStringList{"n1"});
        QCOMPARE(queue.row(env, "n1").value("sync_status").toString(), state);
    }

    // Only the run's establishment is sent; a fence fallen during a wait
    // leaves the row in flight, to be matched next time.
    void runsEstablishmentAndFence()
    {
        synctest::Env env;
        NotesQueue queue(env);
        QCoro::waitFor(queue.table.enqueueOperation("other", kQueueInstance + 1, "create", {{"note", "other"}}));
        synctest::StepDriver driver(env);
        // The fence falls while n2's request is being answered, and the 50 ms delay keeps the step
        // waiting at that moment, well within the client's 3000 ms. StepDriver::guarded takes its
        // fence by value, so this relies on a cancel reaching the copies.
        env.backend.on("POST", "/notes", [&driver](const RecordedRequest &r) {
            if (r.json().toObject().value("client_uuid") == QLatin1String("n2"))
                driver.fence.cancel();
            return answerFor(r, {}).withDelay(50);
        });
        QueueSyncConfig c;
        c.key = QStringLiteral("notes");
        c.queue = &queue.table;
        c.resource = QStringLiteral("/notes");
        QueueSyncStep step(c, driver.service, driver.client);

        QCOMPARE(driver.run(step).state, SyncStepResult::State::Cancelled);

        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(sentUuids(env), (QStringList{"n1", "n2"}));
        // The back end answered 201, yet the row must not become "synced" once the fence has
        // fallen. It stays in the state that rowLeftInFlightIsSentOnceMore starts from, where a
        // 409 settles it.
        QCOMPARE(queue.row(env, "n2").value("sync_status").toString(), QStringLiteral("syncing"));
        QCOMPARE(queue.row(env, "n3").value("sync_status").toString(), QStringLiteral("pending"));
        QCOMPARE(queue.row(env, "other").value("sync_status").toString(), QStringLiteral("pending"));
    }
};

// The .moc include after this is needed because the Q_OBJECT class is defined in a source file
// rather than a header.
TAVELO_TEST(QueueSyncStepTest)
#include "queue_sync_step_test.moc"
