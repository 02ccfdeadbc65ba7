#pragma once

#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>

namespace app {

// Sends one stored row through its synchronisation step's own code, so that
// each route is sent from one place. The synchronisation service installs
// itself; feature services below it reach it through `current()`.
class RowPusher
{
public:
    virtual ~RowPusher() = default;
    virtual QCoro::Task<WriteOutcome> pushRow(QString table, QVariant id) = 0;
    // Runs one named step now (after any run going on): a feature's own
    // refresh through its step. False when it could not run.
    virtual QCoro::Task<bool> runStep(QString name);

    // None: nothing can send now (the row waits for the next run).
    static RowPusher *current();
    static void install(RowPusher *pusher);
    // Only the installed pusher removes itself.
    static void uninstall(RowPusher *pusher);
};

// A local-first write after its row is stored (pending, in the writer's own
// transaction): online, the row goes out now and the answer is judged by the
// one rule; offline or with nothing to send it, it stays waiting.
QCoro::Task<WriteOutcome> pushStoredRow(QString table, QVariant id, bool online);

} // namespace app
