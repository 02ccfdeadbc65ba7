#pragma once

#include "app/services/sync/pending_sync_group.h"
#include "app/services/sync/sync_log_entry.h"
#include "app/shell/kit/controller_base.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

namespace app {

class PendingSyncService;
class SyncService;

// The logic of the pending-changes view: the groups still waiting, the
// recent synchronisation failures, "push now" (its errors in a dialog) and
// "discard" after the user confirms. The questions and dialogs go through
// the UI port; the view renders what this holds.
class PendingSyncController : public ControllerBase
{
    Q_OBJECT
public:
    // The dialogs the view registers with the port: the discard question
    // (true to discard) and the list of push errors (a list of texts).
    static constexpr const char *kDiscardDialog = "pending_sync/discard";
    static constexpr const char *kErrorsDialog = "pending_sync/errors";

    enum class BodyState { Loading, Empty, List };

    // None: the registered service, registered (permanent) when missing.
    explicit PendingSyncController(PendingSyncService *service = nullptr, QObject *parent = nullptr);
    ~PendingSyncController() override;

    PendingSyncService *service() const;
    SyncService *syncService() const;

    bool isLoading() const;
    bool isSyncing() const;
    bool isDiscarding() const;
    // Push and discard are offered only while neither runs.
    bool actionsEnabled() const { return !isSyncing() && !isDiscarding(); }
    int totalCount() const;
    QList<PendingSyncGroup> groups() const;
    QList<SyncLogEntry> errorLog() const;
    // Rows in error and queued deletions over all groups.
    int errorItemCount() const;
    int deleteItemCount() const;
    // Loading while nothing is known yet; empty with no group and no failure.
    BodyState bodyState() const;

    void refresh();
    // Forgets the failures and reads the groups again.
    void clearErrorLog();
    // Pushes now and reports; a failed push opens its errors.
    QCoro::Task<void> syncNow();
    // Asks first; discards only on a yes.
    QCoro::Task<void> discard();

    // The errors a push result carries: its "errors" when a list, each as
    // text, blanks dropped.
    static QStringList resultErrors(const QVariantMap &result);

Q_SIGNALS:
    // Groups, loading or the failures changed: the body is drawn again.
    void contentChanged();
    // The count or the running flags changed.
    void headerChanged();

private:
    QPointer<PendingSyncService> m_service;
    QPointer<SyncService> m_sync;
};

} // namespace app
