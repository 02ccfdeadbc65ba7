#pragma once

#include "app/services/rest/rest_service_base.h"
#include "app/services/rest/row_pusher.h"
#include "app/services/sync/sync_log_entry.h"
#include "app/services/sync/sync_outcome.h"
#include "app/services/sync/sync_schedule.h"
#include "app/services/sync/sync_step.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace app {

class AppDatabase;
class ConnectivityService;
class PendingSyncService;
class SyncRestClient;
class SyncSession;

// Brings the local tables and the back end into step: when runs start
// (start-up online, sign-in and change of establishment, network back,
// server back, the period, and growing waits after a failed run), one run
// at a time, the fixed order of its steps, progress, what each run came to,
// and the failure log. While the back end cannot be reached, a light probe
// at growing waits finds out when it is back.
class SyncService : public QObject, public RowPusher {
    Q_OBJECT
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(int progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(int errorCount READ errorCount NOTIFY errorCountChanged)
public:
    static constexpr int kMaxLogEntries = 50;

    struct Options {
        RestContext context = RestContext::fromRegistry();
        // None: the process-wide database.
        AppDatabase *database = nullptr;
        // The period, the waits after failed runs and between probes.
        SyncSchedule::Waits waits;
        // Makes the wake-ups of the automatic runs and of the probe; none: timers.
        std::function<SyncWakeUp *(QObject *parent)> wakeUp;
        // Reads what still waits for the back end, before and after a run;
        // none: the pending-changes rows of the database.
        std::function<QCoro::Task<SyncBacklog>()> backlog;
        // Replaces the run's steps (tests of the run itself).
        std::optional<std::vector<SyncStep>> steps;
        // The session runs are fenced by; none: the registered session service.
        SyncSession *session = nullptr;
        // The limit of each request of a run; none: the client's own.
        std::optional<std::chrono::milliseconds> requestTimeout;
    };

    // Fails when no connectivity service can be found.
    explicit SyncService(Options options, QObject *parent = nullptr);
    ~SyncService() override;

    // Later calls do nothing.
    QCoro::Task<SyncService *> onInit();
    void onClose();

    bool syncing() const { return m_syncing; }
    QString status() const { return m_status; }
    int progress() const { return m_progress; }
    int errorCount() const { return m_errorCount; }
    bool isRunning() const { return m_isRunning; }
    const QList<SyncLogEntry> &syncErrorLogs() const { return m_logs; }
    QStringList stepNames() const;
    // What the last run (or refused run) came to.
    const SyncOutcome &lastOutcome() const { return m_lastOutcome; }
    // The wake-ups of the next automatic run and of the next probe (armed
    // or not); none before onInit.
    SyncWakeUp *runWakeUp() const { return m_runWake; }
    SyncWakeUp *probeWakeUp() const { return m_probeWake; }
    // What still waits for the back end, read now.
    QCoro::Task<SyncBacklog> readBacklog();

    // One run; a call while another run holds the guard returns at once.
    QCoro::Task<void> syncAll();
    // A user-started run: joins a run already going and reports its outcome.
    QCoro::Task<SyncOutcome> syncNow();
    // Runs one named step under the run guard, after any run going on.
    QCoro::Task<bool> runStepExclusive(QString name);
    // The expenses step on its own (the expenses screen after a save that
    // stayed local): it waits for a run going on, so no row goes twice.
    QCoro::Task<bool> syncDepenses();
    // Sends one stored row through the step that owns its table, after any
    // run going on (which may have sent it already). No session: it waits
    // for a sign-in; no step for the table: it waits for the next run.
    QCoro::Task<WriteOutcome> pushRow(QString table, QVariant id) override;
    // The write runs under the run guard, after any run going on, and its
    // row is sent before the guard is released.
    QCoro::Task<WriteOutcome> pushWrittenRow(QString table, RowWrite write, bool online) override;
    // The row pusher's way to a step: runStepExclusive.
    QCoro::Task<bool> runStep(QString name) override { return runStepExclusive(std::move(name)); }

    // The order of a run; a step whose family is not built is left out.
    static const QStringList &runOrder();
    // Each built family's steps, in the family's own order.
    QList<QStringList> familySteps() const;

    void logSyncFailure(const QString &message, const QString &category, const QVariant &details = {},
                        const std::optional<QString> &itemLabel = std::nullopt,
                        const std::optional<QString> &localId = std::nullopt);
    bool recordPushResult(const QVariantMap &result, const QString &itemLabel, const QString &localId,
                          const QString &category);
    std::optional<QString> lastErrorForLocalId(const QString &localId) const;
    void clearSyncErrorLogs();
    static std::optional<QString> formatSyncDetails(const QVariant &details);

    void setStatus(const QString &status);
    void setProgress(int progress);

Q_SIGNALS:
    void syncingChanged(bool syncing);
    void statusChanged(const QString &status);
    void progressChanged(int progress);
    void errorCountChanged(int count);
    void syncErrorLogsChanged();
    void runFinished();

private:
    void startSyncListener();
    void triggerImmediateSync(const QString &reason);
    // Sign-in or another establishment: a run now, or right after the one
    // going on (which that change cancels).
    void onSessionStarted();
    // After a full run: the next automatic run, at the period or sooner
    // after a failure, and a run the session asked for meanwhile.
    void scheduleNextRun(bool hadSession);
    void startProbing();
    void stopProbing();
    QCoro::Task<void> probeOnce();
    // Why the run's requests left work behind, from what they came to.
    SyncStopReason reasonFromRequests() const;
    bool canUseRemoteApi() const;
    QCoro::Task<void> runSteps(SyncFence fence, SyncBacklog before);
    // The push of one row while the caller holds the run guard.
    QCoro::Task<WriteOutcome> pushHeldRow(QString table, QVariant id);
    void releaseGuard();
    // A fence for a run starting now; none without a signed-in session.
    std::optional<SyncFence> openFence();
    void closeFence();
    // The run under `fence` stopped: the session it was bound to ended.
    void noteSessionEnded(const SyncFence &fence);
    void setErrorCount(int count);
    void setSyncing(bool syncing);
    void buildSteps();

    Options m_options;
    AppDatabase &m_database;
    QPointer<ConnectivityService> m_connectivity;
    std::unique_ptr<SyncRestClient> m_client;
    std::vector<std::unique_ptr<SyncStepGroup>> m_groups;
    std::vector<SyncStep> m_steps;
    std::unique_ptr<SyncSession> m_ownSession;
    SyncSession *m_session = nullptr;
    // The fence of the run going on; cancelled when the session moves.
    std::optional<SyncFence> m_fence;

    SyncSchedule m_schedule;
    SyncWakeUp *m_runWake = nullptr;
    SyncWakeUp *m_probeWake = nullptr;
    bool m_probing = false;
    // The automatic runs are on: between onInit and onClose.
    bool m_listening = false;
    // A sign-in or a change of establishment came during a run.
    bool m_runAfterThis = false;
    std::unique_ptr<PendingSyncService> m_backlogReader;
    QList<QMetaObject::Connection> m_watchers;
    bool m_initialized = false;
    bool m_isRunning = false;
    bool m_syncing = false;
    QString m_status = QStringLiteral("idle");
    int m_progress = 0;
    QList<SyncLogEntry> m_logs;
    int m_errorCount = 0;
    // Failures recorded since the current run began (the log is capped).
    int m_runFailures = 0;
    SyncOutcome m_lastOutcome;
    // A run stopped by the end of the session goes on after the next sign-in.
    bool m_resumeAfterSignIn = false;
};

} // namespace app
