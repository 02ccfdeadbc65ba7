#include "app/services/rest/row_pusher.h"

namespace app {

namespace {
RowPusher *gInstalledRowPusher = nullptr;
}

QCoro::Task<bool> RowPusher::runStep(QString)
{
    co_return false;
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

} // namespace app
