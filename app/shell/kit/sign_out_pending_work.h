#pragma once

#include "app/services/sync/pending_sync_catalog.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace app {

class AppDatabase;
class SyncService;

// Before a sign-out: the changes the signed-in user still has to send stay
// on this device for them (no one else's run sends them). With some, the
// user is told how many and offered to send them first.
class SignOutPendingWork
{
public:
    // A yes/no question: title, message, yes label, no label; false when
    // dismissed.
    using Ask = std::function<QCoro::Task<bool>(QString, QString, QString, QString)>;
    struct Neighbours
    {
        // None: the program's.
        AppDatabase *database = nullptr;
        // None: the registered one.
        std::function<SyncService *()> syncService;
        // None: the installed one (its tables are those counted).
        std::optional<PendingSyncCatalog> catalog;
    };

    // Counts, asks, and when asked to, runs the synchronisation before
    // returning. The sign-out goes on in every case: what is not sent waits.
    static QCoro::Task<void> offerToSend(Ask ask, Neighbours neighbours);
    static QCoro::Task<void> offerToSend(Ask ask);
    // The question's text for `count` waiting changes.
    static QString question(qint64 count);
};

} // namespace app
