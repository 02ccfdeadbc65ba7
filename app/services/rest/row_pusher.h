#pragma once

#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include <functional>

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
    // Stores a row with `write` (which answers the row's id) while no run
    // or other push goes on, and, when `online`, sends it before any run
    // may start: nothing sends the table between the write and its push.
    // What `write` throws reaches the caller. Here: write, then pushRow.
    using RowWrite = std::function<QCoro::Task<QVariant>()>;
    virtual QCoro::Task<WriteOutcome> pushWrittenRow(QString table, RowWrite write, bool online);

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

// The same for a write that must not meet a push of its table half-way (a
// row the back end's answer replaces whole): the write runs under the
// installed pusher's guard (RowPusher::pushWrittenRow).
QCoro::Task<WriteOutcome> writeThenPushRow(QString table, RowPusher::RowWrite write, bool online);

} // namespace app
