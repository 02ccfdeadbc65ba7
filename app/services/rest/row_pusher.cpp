/*
 * Sends a freshly stored row at once when a pusher is installed and the caller is online, and
 * otherwise reports it as kept, with its id. The free functions look the pusher up at each call
 * through one process-wide pointer, which install and uninstall change.
 */
#include "app/services/rest/row_pusher.h"

namespace app {

namespace {
// Not owned: a pusher must be uninstalled before it is destroyed, or current() would return a
// dangling pointer.
RowPusher *gInstalledRowPusher = nullptr;
}

QCoro::Task<bool> RowPusher::runStep(QString)
{
    co_return false;
}

QCoro::Task<WriteOutcome> RowPusher::pushWrittenRow(QString table, RowWrite write, bool online)
{
    const QVariant id = co_await write();
    if (!online) {
        WriteOutcome kept = WriteOutcome::keptOutcome();
        kept.id = id;
        co_return kept;
    }
    WriteOutcome outcome = co_await pushRow(std::move(table), id);
    co_return outcome;
}

RowPusher *RowPusher::current()
{
    return gInstalledRowPusher;
}

void RowPusher::install(RowPusher *pusher)
{
    gInstalledRowPusher = pusher;
}

void RowPusher::uninstall(RowPusher *pusher)
{
    // A late call from a pusher already replaced must not clear its successor.
    if (gInstalledRowPusher == pusher)
        gInstalledRowPusher = nullptr;
}

QCoro::Task<WriteOutcome> pushStoredRow(QString table, QVariant id, bool online)
{
    RowPusher *pusher = RowPusher::current();
    if (!online || !pusher) {
        WriteOutcome kept = WriteOutcome::keptOutcome();
        kept.id = id;
        co_return kept;
    }
    WriteOutcome outcome = co_await pusher->pushRow(std::move(table), id);
    co_return outcome;
}

QCoro::Task<WriteOutcome> writeThenPushRow(QString table, RowPusher::RowWrite write, bool online)
{
    if (RowPusher *pusher = RowPusher::current()) {
        WriteOutcome outcome = co_await pusher->pushWrittenRow(std::move(table), std::move(write), online);
        co_return outcome;
    }
    WriteOutcome kept = WriteOutcome::keptOutcome();
    kept.id = co_await write();
    co_return kept;
}

} // namespace app
