#pragma once

#include "app/services/sync/sync_fence.h"
#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace app {

class AppDatabase;
class SyncRestClient;
class SyncService;

// What one step came to. A failed step is logged and the run goes on; a
// cancelled one (its fence no longer holds) ends the run. A step that
// throws stops the run as an error.
struct SyncStepResult
{
    enum class State { Ok, Failed, Cancelled };
    State state = State::Ok;
    QString message;

    static SyncStepResult ok() { return {}; }
    static SyncStepResult failed(QString message) { return {State::Failed, std::move(message)}; }
    static SyncStepResult cancelled() { return {State::Cancelled, {}}; }
    // Ok, or cancelled when the fence fell while the step ran.
    static SyncStepResult after(const SyncFence &fence) { return fence.stillValid() ? ok() : cancelled(); }
};

// One step of a run.
struct SyncStep
{
    QString name; // "syncClasses"
    std::function<QCoro::Task<SyncStepResult>(SyncFence)> run;
    // The table whose rows this step sends, and the push of one of them
    // (a local-first write sends its row through here); empty when the
    // step sends no single rows.
    QString table;
    std::function<QCoro::Task<WriteOutcome>(SyncFence, QVariant)> pushRow;
};

// What the steps of a run share: the service (status, progress, failure
// log), the engine's REST client and the local database.
struct SyncStepContext
{
    SyncService &service;
    SyncRestClient &client;
    AppDatabase &database;
};

// A step written as a task of its own: its network waits are fenced by the
// run's client; the result says whether the fence still held at its end.
inline QCoro::Task<SyncStepResult> finishedUnder(QCoro::Task<void> work, SyncFence fence)
{
    co_await std::move(work);
    co_return SyncStepResult::after(fence);
}

// A family of steps that owns the data-access objects it works on. The
// service puts every family's steps into the one run order; steps() lists
// them in the order the family needs.
class SyncStepGroup
{
public:
    virtual ~SyncStepGroup() = default;
    virtual QList<SyncStep> steps() = 0;
};

} // namespace app
