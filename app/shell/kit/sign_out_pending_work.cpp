/*
 * Gives the user a chance to send waiting changes before signing out. It counts them, asks only
 * when there are some, and on a yes awaits one synchronisation before returning. Database, catalog
 * and sync service can be passed in, otherwise the program's own are used.
 */
#include "app/shell/kit/sign_out_pending_work.h"

#include "app/core/service_registry.h"
#include "app/database/app_database.h"
#include "app/services/sync/pending_sync_service.h"
#include "app/services/sync/sync_service.h"
#include "app/translations/app_translations.h"

#include <QDebug>

namespace app {

QString SignOutPendingWork::question(qint64 count)
{
    return AppTranslations::trParams(QStringLiteral("sign_out_pending_question"), {{QStringLiteral("count"), QString::number(count)}});
}

QCoro::Task<void> SignOutPendingWork::offerToSend(Ask ask)
{
    return offerToSend(std::move(ask), Neighbours{});
}

QCoro::Task<void> SignOutPendingWork::offerToSend(Ask ask, Neighbours neighbours)
{
    AppDatabase &database = neighbours.database ? *neighbours.database : AppDatabase::instance();
    qint64 waiting = 0;
    try {
        waiting = co_await PendingSyncService::waitingForSignedInUser(
            database, neighbours.catalog.value_or(PendingSyncCatalog::installed()));
    } catch (const std::exception &e) {
        // A failed count leaves `waiting` at zero, so the user is not asked and the failure is
        // only logged.
        qWarning().noquote() << "SignOutPendingWork: " << e.what();
    }
    if (waiting <= 0 || !ask)
        co_return;
    const bool send = co_await ask(AppTranslations::tr(QStringLiteral("profile_logout")), question(waiting),
                                   AppTranslations::tr(QStringLiteral("sign_out_send_first")),
                                   AppTranslations::tr(QStringLiteral("sign_out_without_sending")));
    if (!send)
        co_return;
    // A given function decides alone: if it returns null, the registry is not tried and nothing is
    // sent.
    SyncService *sync = neighbours.syncService ? neighbours.syncService()
                                               : ServiceRegistry::instance().findOrNull<SyncService>();
    if (sync)
        co_await sync->syncNow();
}

} // namespace app
