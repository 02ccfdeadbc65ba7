/*
 * Gives the pending-changes view its state and runs its two actions, push and discard. Reads go
 * straight to the services, nothing is cached here, and a service that is absent or gone reads as
 * false, 0 or an empty list. Signals of the services are merged into two: contentChanged for the
 * body, headerChanged for the count and the running flags. Both actions are coroutines that copy
 * the service pointer and the UI port before their first wait, and once the service has answered
 * they touch the controller only if it still lives.
 */
#include "app/modules/pending_sync/controllers/pending_sync_controller.h"

#include "app/core/service_registry.h"
#include "app/services/sync/pending_sync_service.h"
#include "app/services/sync/sync_service.h"
#include "app/translations/app_translations.h"

namespace app {

namespace {

PendingSyncService *registeredPendingSyncService()
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    // An existing registration wins; otherwise one is created and handed to the registry, where
    // the next lookup finds it.
    if (auto *found = registry.findOrNull<PendingSyncService>())
        return found;
    return registry.put<PendingSyncService>(std::make_unique<PendingSyncService>());
}

WriteOutcome::Tone pendingSyncResultTone(bool success)
{
    return success ? WriteOutcome::Tone::Success : WriteOutcome::Tone::Error;
}

// A push's own tone when it gives one: orange for work left waiting.
WriteOutcome::Tone pushResultTone(const QVariantMap &result)
{
    // An absent tone reads as an empty text and falls back to the success flag. A result with
    // neither key is therefore an error.
    const QString tone = result.value(QStringLiteral("tone")).toString();
    if (tone.isEmpty())
        return pendingSyncResultTone(result.value(QStringLiteral("success")) == QVariant(true));
    return SyncReport::toneFromName(tone);
}

QString toneTitle(WriteOutcome::Tone tone)
{
    switch (tone) {
    case WriteOutcome::Tone::Success:
        return t("common_success");
    case WriteOutcome::Tone::Warning:
        return t("common_warning");
    case WriteOutcome::Tone::Error:
        // Leaves for the return after the switch, which also serves a value outside the enum.
        break;
    }
    return t("common_error");
}

} // namespace

PendingSyncController::PendingSyncController(PendingSyncService *service, QObject *parent)
    : ControllerBase(parent)
    , m_service(service ? service : registeredPendingSyncService())
{
    if (m_service) {
        connect(m_service, &PendingSyncService::isLoadingChanged, this, &PendingSyncController::contentChanged);
        connect(m_service, &PendingSyncService::groupsChanged, this, &PendingSyncController::contentChanged);
        connect(m_service, &PendingSyncService::totalCountChanged, this, &PendingSyncController::headerChanged);
        connect(m_service, &PendingSyncService::isSyncingChanged, this, &PendingSyncController::headerChanged);
        connect(m_service, &PendingSyncService::isDiscardingChanged, this, &PendingSyncController::headerChanged);
        // Fetched once, here; the failures shown later come from this object.
        m_sync = m_service->syncService();
    }
    // Tested apart from the service, which may have no sync service to give.
    if (m_sync) {
        connect(m_sync, &SyncService::syncErrorLogsChanged, this, &PendingSyncController::contentChanged);
        connect(m_sync, &SyncService::errorCountChanged, this, &PendingSyncController::contentChanged);
    }
}

PendingSyncController::~PendingSyncController() = default;

PendingSyncService *PendingSyncController::service() const
{
    return m_service;
}

SyncService *PendingSyncController::syncService() const
{
    return m_sync;
}

bool PendingSyncController::isLoading() const
{
    return m_service && m_service->isLoading();
}

bool PendingSyncController::isSyncing() const
{
    return m_service && m_service->isSyncing();
}

bool PendingSyncController::isDiscarding() const
{
    return m_service && m_service->isDiscarding();
}

int PendingSyncController::totalCount() const
{
    return m_service ? m_service->totalCount() : 0;
}

QList<PendingSyncGroup> PendingSyncController::groups() const
{
    return m_service ? m_service->groups() : QList<PendingSyncGroup>();
}

QList<SyncLogEntry> PendingSyncController::errorLog() const
{
    return m_sync ? m_sync->syncErrorLogs() : QList<SyncLogEntry>();
}

// Added up afresh from the groups on each call: groups with 2, 0 and 3 errors give 5.
int PendingSyncController::errorItemCount() const
{
    int count = 0;
    if (m_service) {
        for (const PendingSyncGroup &group : m_service->groups())
            count += group.errorCount();
    }
    return count;
}

int PendingSyncController::deleteItemCount() const
{
    int count = 0;
    if (m_service) {
        for (const PendingSyncGroup &group : m_service->groups())
            count += group.deleteCount();
    }
    return count;
}

// The order of the tests decides. A reload with groups present keeps the list on screen, since
// Loading needs an empty list of groups. With no groups but a failure logged, the result is
// Loading during a load and List afterwards, so the failures can still be read.
PendingSyncController::BodyState PendingSyncController::bodyState() const
{
    const bool noGroups = !m_service || m_service->groups().isEmpty();
    const bool hasLog = m_sync && !m_sync->syncErrorLogs().isEmpty();
    if (isLoading() && noGroups)
        return BodyState::Loading;
    if (noGroups && !hasLog)
        return BodyState::Empty;
    return BodyState::List;
}

void PendingSyncController::refresh()
{
    if (m_service)
        m_service->refresh();
}

void PendingSyncController::clearErrorLog()
{
    if (m_sync)
        m_sync->clearSyncErrorLogs();
    // Runs even without a sync service, so the groups are read again in either case.
    refresh();
}

QStringList PendingSyncController::resultErrors(const QVariantMap &result)
{
    QStringList out;
    const QVariant errors = result.value(QStringLiteral("errors"));
    // Anything but a list ends here, so a single text under "errors" yields no entry at all.
    if (errors.typeId() != QMetaType::QVariantList && errors.typeId() != QMetaType::QStringList)
        return out;
    for (const QVariant &e : errors.toList()) {
        const QString text = e.toString();
        // Trimming serves the test only: from "a", "  " and " b " the result keeps "a" and " b "
        // with its blanks.
        if (!text.trimmed().isEmpty())
            out << text;
    }
    return out;
}

QCoro::Task<void> PendingSyncController::syncNow()
{
    // A local copy lives in the coroutine's frame, so it can still be read when the controller has
    // gone.
    QPointer<PendingSyncService> service = m_service;
    if (!service)
        co_return;
    // The outcome is told even when the view has gone meanwhile: only the
    // port is used after the wait.
    UiPort *port = &ui();
    beginBusy();
    const Guard self = guard();
    const QVariantMap result = co_await service->syncNow();
    // The busy state belongs to the controller, hence the check that it outlived the wait.
    if (self)
        endBusy();
    // A missing "success" compares unequal to true and counts as a failure.
    const bool success = result.value(QStringLiteral("success")) == QVariant(true);
    const QStringList errors = resultErrors(result);
    const QString message = result.value(QStringLiteral("message")).toString();
    const WriteOutcome::Tone tone = pushResultTone(result);
    const QString title = toneTitle(tone);
    const QString dialog = QString::fromLatin1(kErrorsDialog);
    if (errors.isEmpty()) {
        port->notify(message, title, tone);
    } else {
        // The action may be pressed long after this coroutine has ended, so its lambda holds
        // copies of the errors and the dialog name.
        port->notifyWithAction(message, title, tone, t("settings_pending_sync_see_errors"),
                               [port, dialog, errors]() { port->openDialog(dialog, errors); });
    }
    // Only a failed push opens the list unasked. One that succeeded with some errors leaves it to
    // the action in the notice.
    if (!success && !errors.isEmpty())
        co_await port->openDialog(dialog, errors);
}

QCoro::Task<void> PendingSyncController::discard()
{
    QPointer<PendingSyncService> service = m_service;
    if (!service)
        co_return;
    UiPort *port = &ui();
    const QVariant answer = co_await port->openDialog(QString::fromLatin1(kDiscardDialog), QVariant());
    // Whatever is not true counts as a no. The service is tested again because it may have gone
    // while the question was open.
    if (answer != QVariant(true) || !service)
        co_return;
    const Guard self = guard();
    beginBusy();
    const QVariantMap result = co_await service->discardLocalPendingAndReload();
    if (self)
        endBusy();
    const bool success = result.value(QStringLiteral("success")) == QVariant(true);
    // Only two tones are possible here; a "tone" in the result is not looked at, unlike in
    // syncNow().
    port->notify(result.value(QStringLiteral("message")).toString(), success ? t("common_success") : t("common_error"),
                 pendingSyncResultTone(success));
}

} // namespace app
