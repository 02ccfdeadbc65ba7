#pragma once

#include "app/services/rest/rest_service_base.h"
#include "app/services/rest/row_pusher.h"
#include "app/services/sync/sync_log_entry.h"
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
class SyncRestClient;
class SyncSession;

// What a run (or a request to join one) came to.
struct SyncOutcome
{
    bool ran = false;        // false: refused by the readiness check
    bool completed = false;  // all steps went through
    int errorCount = 0;
    QString message;         // the readiness message of a refused run
    bool sessionEnded = false;  // stopped because the session ended
};

// Brings the local tables and the back end into step: when runs start
// (start-up online, network back, server back, every 300 s), one run at a
// time, the fixed order of its steps, progress, and the failure log.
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
        std::chrono::milliseconds period{300000};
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
    bool canUseRemoteApi() const;
    QCoro::Task<void> runSteps(SyncFence fence);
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

    QTimer *m_timer = nullptr;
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
