/*
 * Runs the table steps one after another against the back end and pushes single rows, all under
 * one guard, m_isRunning. Timer, connectivity and sign-in events lead to syncAll, which opens a
 * fence, checks readiness, reads the backlog and hands over to runSteps. A finished run arms the
 * next wake-up and emits runFinished. Single steps and row pushes wait on that signal before they
 * take the guard, so whoever holds it must clear it before emitting. The fence ties the work to
 * one session and is closed when the work ends.
 */
#include "app/services/sync/sync_service.h"

#include "app/database/app_database.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/sync/cour_sync_steps.h"
#include "app/services/sync/fee_setting_sync_steps.h"
#include "app/services/sync/finance_reference_sync_steps.h"
#include "app/services/sync/finance_sync_steps.h"
#include "app/services/sync/jwt_sync_session.h"
#include "app/services/sync/parametre_app_sync_steps.h"
#include "app/services/sync/pending_sync_service.h"
#include "app/services/session/jwt_api_service.h"
#include "app/core/service_registry.h"
#include "app/services/sync/structure_sync_steps.h"
#include "app/services/sync/sync_rest_client.h"
#include "app/services/sync/user_sync_steps.h"
#include "app/services/sync/role_sync_steps.h"
#include "app/services/sync/school_sync_steps.h"
#include "app/services/sync/eleve_sync_steps.h"
#include "app/services/sync/inscription_sync_steps.h"

#include <QCoroSignal>
#include <QDebug>
#include <QHash>

#include <stdexcept>

namespace app {

namespace {

void print(const QString &line)
{
    qDebug().noquote() << line;
}

} // namespace

SyncService::SyncService(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_database(m_options.database ? *m_options.database : AppDatabase::instance())
    , m_schedule(m_options.waits)
{
    // Connectivity is required, and construction fails without it. The session is optional: when
    // the options give none, one of our own is made that looks the JWT service up through the
    // registry when it calls the function.
    m_connectivity = m_options.context.connectivity ? m_options.context.connectivity() : nullptr;
    if (!m_connectivity)
        throw std::runtime_error("SyncService: ConnectivityService introuvable");
    m_client = std::make_unique<SyncRestClient>(m_options.context, m_options.requestTimeout);
    m_session = m_options.session;
    if (!m_session) {
        m_ownSession = std::make_unique<JwtSyncSession>(
            []() { return ServiceRegistry::instance().findOrNull<JwtApiService>(); });
        m_session = m_ownSession.get();
    }
    // Sign-out or another establishment: the run going on stops storing.
    connect(m_session, &SyncSession::fenceMoved, this, [this]() {
        if (m_fence)
            m_fence->cancel();
    });
    connect(m_session, &SyncSession::sessionStarted, this, &SyncService::onSessionStarted);
    // Only a run or check that ended with its session sets the flag, so an ordinary sign-in does
    // nothing here.
    connect(m_session, &SyncSession::signedInNow, this, [this]() {
        if (!m_resumeAfterSignIn)
            return;
        m_resumeAfterSignIn = false;
        triggerImmediateSync(QStringLiteral("reconnexion"));
    });
    // Built even when the options bring their own steps: familySteps reads the groups, and only
    // the list to run is replaced.
    buildSteps();
    if (m_options.steps)
        m_steps = *m_options.steps;
    // Comes after the steps are in place, since a pushed row is matched against them.
    RowPusher::install(this);
}

SyncService::~SyncService()
{
    RowPusher::uninstall(this);
    onClose();
}

const QStringList &SyncService::runOrder()
{
    // Later steps rely on the ids earlier ones settled: years, classes,
    // groups and subjects before enrolments, enrolments before payments.
    static const QStringList order{
        "syncUsers", "syncParametresPaiement", "syncFraisFournitures", "syncAnnees", "syncClasses",
        "syncMatiereClasses", "syncGroupes", "syncSections", "syncMatieres", "syncPlanificationEvaluations",
        "syncEvenementsScolaires", "syncParametresFraisScolarite", "syncRoles", "syncInscriptions", "syncEleves",
        "syncScolarites", "syncPaiementsInscription", "syncFinancesVueEnsemble", "syncMentions", "syncBanques",
        "syncTypeComptesJournalier", "syncComptesJournaliers", "syncHistoriquesJournauxComptables",
        "syncTypesDocument", "syncTypesPrime", "syncTransferts", "syncPetitesCaisses", "syncDepenses",
        "syncApiExternes", "syncSchools", "syncCours", "syncParametreApp", "syncSalairesPersonnel",
        "syncAvancesSalaire", "syncNotes", "syncClassementResultats", "syncPresenceEleves",
        "syncPresenceEnseignants"};
    return order;
}

// Collects the steps of every group by name, then lists them in the order of runOrder. A step
// whose name is not in that order never enters a run, and of two steps with the same name the
// later group's wins. The context takes the client, so the client must exist first.
void SyncService::buildSteps()
{
    const SyncStepContext context{*this, *m_client, m_database};
    m_groups.push_back(std::make_unique<UserSyncSteps>(context));
    m_groups.push_back(std::make_unique<StructureSyncSteps>(context));
    m_groups.push_back(std::make_unique<FinanceReferenceSyncSteps>(context));
    m_groups.push_back(std::make_unique<FeeSettingSyncSteps>(context));
    m_groups.push_back(std::make_unique<FinanceSyncSteps>(context));
    m_groups.push_back(std::make_unique<SchoolSyncSteps>(context));
    m_groups.push_back(std::make_unique<RoleSyncSteps>(context));
    m_groups.push_back(std::make_unique<CourSyncSteps>(context));
    m_groups.push_back(std::make_unique<EleveSyncSteps>(context));
    m_groups.push_back(std::make_unique<InscriptionSyncSteps>(context));
    m_groups.push_back(std::make_unique<ParametreAppSyncSteps>(context));
    QHash<QString, SyncStep> byName;
    for (const auto &group : m_groups)
        for (const SyncStep &step : group->steps())
            byName.insert(step.name, step);
    // Steps whose feature service is not part of this build stay out of
    // the run rather than running as empty stand-ins.
    for (const QString &name : runOrder())
        if (byName.contains(name))
            m_steps.push_back(byName.value(name));
}

// Gives the names as the groups hold them, whatever runOrder or the options leave in the run.
QList<QStringList> SyncService::familySteps() const
{
    QList<QStringList> families;
    for (const auto &group : m_groups) {
        QStringList names;
        for (const SyncStep &step : group->steps())
            names << step.name;
        families << names;
    }
    return families;
}

// Ties the coming work to the current establishment, session epoch and user. The member lets a
// session change cancel the fence, and the client gets it for the check after each answer; setting
// it there also starts the tally of misses again. Returns none, and changes nothing, when nobody
// is signed in.
std::optional<SyncFence> SyncService::openFence()
{
    if (!m_session->signedIn())
        return std::nullopt;
    m_fence = SyncFence(m_session->instanceId(), m_session->sessionEpoch(), m_session->userId());
    m_client->setFence(m_fence);
    return m_fence;
}

// The client's tally survives this and is cleared only when the next fence is set.
void SyncService::closeFence()
{
    m_fence.reset();
    m_client->setFence(std::nullopt);
}

// Does nothing while the fence's session is still the current one, so a cancellation for another
// cause keeps its own reason. The epoch is compared as well because someone may have signed out
// and in again during the wait. Otherwise it overwrites the reason and message, and has the next
// sign-in start a run.
void SyncService::noteSessionEnded(const SyncFence &fence)
{
    if (m_session->signedIn() && m_session->sessionEpoch() == fence.sessionEpoch())
        return;
    m_lastOutcome.sessionEnded = true;
    m_lastOutcome.reason = SyncStopReason::SessionEnded;
    m_lastOutcome.message = QStringLiteral("Session terminée : la synchronisation reprendra après la reconnexion");
    m_resumeAfterSignIn = true;
}

QStringList SyncService::stepNames() const
{
    QStringList names;
    for (const SyncStep &step : m_steps)
        names << step.name;
    return names;
}

QCoro::Task<SyncService *> SyncService::onInit()
{
    if (!m_initialized) {
        m_initialized = true;
        startSyncListener();
    }
    co_return this;
}

// Clearing the two flags matters as much as stopping the timers: a run still going on then ends
// without arming a wake-up, and a probe still waiting for its answer does not arm another.
void SyncService::onClose()
{
    if (m_runWake)
        m_runWake->stop();
    if (m_probeWake)
        m_probeWake->stop();
    m_probing = false;
    m_listening = false;
    for (const auto &watcher : std::as_const(m_watchers))
        disconnect(watcher);
    m_watchers.clear();
}

bool SyncService::canUseRemoteApi() const
{
    return m_connectivity && m_connectivity->canUseRemoteApi();
}

// Can be called again: old connections are dropped first, and the wake-ups are created once so
// that one tick never fires two handlers.
void SyncService::startSyncListener()
{
    for (const auto &watcher : std::as_const(m_watchers))
        disconnect(watcher);
    m_watchers.clear();
    if (!m_runWake) {
        const auto make = [this]() -> SyncWakeUp * {
            return m_options.wakeUp ? m_options.wakeUp(this) : new TimerWakeUp(this);
        };
        m_runWake = make();
        m_probeWake = make();
        // A failed run never ends the automatic runs: the wake-up calls the
        // run whatever the flags say, and its readiness check probes.
        connect(m_runWake, &SyncWakeUp::fired, this, [this]() {
            if (!m_isRunning)
                syncAll();
        });
        connect(m_probeWake, &SyncWakeUp::fired, this, [this]() { probeOnce(); });
    }
    m_listening = true;
    // Looked at once now, so that a sign-in later is heard.
    m_session->signedIn();
    if (m_connectivity) {
        m_watchers << connect(m_connectivity, &ConnectivityService::isConnectedChanged, this, [this](bool connected) {
            if (connected)
                triggerImmediateSync(QStringLiteral("réseau détecté"));
        });
        m_watchers << connect(m_connectivity, &ConnectivityService::isServerReachableChanged, this,
                              [this](bool reachable) {
                                  if (!reachable) {
                                      startProbing();
                                      return;
                                  }
                                  // Probing stops first, which puts the waits back to the first
                                  // one for the next offline spell.
                                  stopProbing();
                                  if (m_connectivity && m_connectivity->isConnected())
                                      triggerImmediateSync(QStringLiteral("serveur joignable"));
                              });
    }
    if (canUseRemoteApi())
        triggerImmediateSync(QStringLiteral("démarrage en ligne"));
    else
        startProbing();
    // Armed even when a run was just triggered or the back end is away, so that a run is tried
    // without any signal. A run that ends sooner replaces this wait with its own.
    m_runWake->start(m_schedule.waits().period);
}

void SyncService::triggerImmediateSync(const QString &reason)
{
    if (m_isRunning) {
        print(QStringLiteral("⚠️ SyncService: Sync déjà en cours (%1) — ignorée").arg(reason));
        return;
    }
    if (!canUseRemoteApi())
        return;
    print(QStringLiteral("🔄 SyncService: Synchronisation immédiate (%1)").arg(reason));
    // Deferred to the event loop, so the signal handler that called returns first. The conditions
    // are tested again because they may have changed, and because two triggers in a row queue two
    // shots: once the first has started a run, the second finds the guard taken.
    QTimer::singleShot(0, this, [this]() {
        if (canUseRemoteApi() && !m_isRunning)
            syncAll();
    });
}

void SyncService::onSessionStarted()
{
    if (!m_listening)
        return;
    if (m_isRunning) {
        // The change cancels the run going on; the new session gets its own.
        m_runAfterThis = true;
        return;
    }
    triggerImmediateSync(QStringLiteral("session ouverte"));
}

// Called once at the end of each run, since afterRun moves the failure count. A run refused for
// want of a session is passed on as a success, which resets that count and waits the full period.
// With the default waits, a first failed run is tried again after 5 seconds.
void SyncService::scheduleNextRun(bool hadSession)
{
    if (!m_listening)
        return;
    // Without a session there is nothing to retry: the sign-in starts a run.
    const std::chrono::milliseconds wait = m_schedule.afterRun(!hadSession || m_lastOutcome.succeeded());
    m_runWake->start(wait);
    if (!m_lastOutcome.succeeded() && hadSession)
        print(QStringLiteral("🔁 SyncService: nouvel essai dans %1 s").arg(wait.count() / 1000));
    // The guard must already be down here, or triggerImmediateSync would turn the new session's
    // run away.
    if (m_runAfterThis) {
        m_runAfterThis = false;
        triggerImmediateSync(QStringLiteral("session ouverte"));
    }
}

void SyncService::startProbing()
{
    // Repeated signals that the server is away change nothing: a second start would push the
    // pending probe back and use up one of the growing waits.
    if (!m_listening || m_probing)
        return;
    m_probing = true;
    m_probeWake->start(m_schedule.nextProbe());
}

void SyncService::stopProbing()
{
    m_schedule.resetProbes();
    m_probing = false;
    if (m_probeWake)
        m_probeWake->stop();
}

// Looks once whether the back end answers. It ends the probing without a request when the remote
// API has become usable in the meantime.
QCoro::Task<void> SyncService::probeOnce()
{
    if (!m_connectivity || canUseRemoteApi()) {
        stopProbing();
        co_return;
    }
    QPointer<SyncService> self(this);
    QPointer<ConnectivityService> connectivity = m_connectivity;
    const bool answered = co_await connectivity->probeApiServer();
    // The service may be gone after the wait, so self is tested before any member. A cleared
    // m_probing means that probing was stopped meanwhile, and arming the wake-up again would
    // revive it.
    if (!self || !m_probing)
        co_return;
    // An answer marks the back end reachable, which stops the probing and
    // starts a run; no answer waits longer before the next look.
    if (!answered)
        m_probeWake->start(m_schedule.nextProbe());
}

// Picks one reason from the tally, the one needing the user first: a single 401 beside three
// requests without an answer gives SessionEnded, not NoNetwork.
SyncStopReason SyncService::reasonFromRequests() const
{
    const SyncRestClient::Misses &misses = m_client->misses();
    if (misses.signInNeeded > 0)
        return SyncStopReason::SessionEnded;
    if (misses.noAnswer > 0)
        return SyncStopReason::NoNetwork;
    if (misses.serverErrors > 0)
        return SyncStopReason::ServerError;
    return SyncStopReason::None;
}

// Uses the reader from the options when there is one. Otherwise it creates its own at the first
// call and keeps it, bound to this service's database so that it counts the same rows the steps
// change.
QCoro::Task<SyncBacklog> SyncService::readBacklog()
{
    if (m_options.backlog) {
        SyncBacklog given = co_await m_options.backlog();
        co_return given;
    }
    if (!m_backlogReader) {
        PendingSyncService::Options options = PendingSyncService::Options::fromRegistry();
        options.database = &m_database;
        options.syncService = [this]() { return this; };
        m_backlogReader = std::make_unique<PendingSyncService>(std::move(options));
    }
    SyncBacklog read = co_await m_backlogReader->readBacklog();
    co_return read;
}

// Like the setters below, it emits only on a real change, and after the member is set, so a
// listener reads the new value.
void SyncService::setStatus(const QString &status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged(m_status);
}

void SyncService::setProgress(int progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged(m_progress);
}

void SyncService::setErrorCount(int count)
{
    if (m_errorCount == count)
        return;
    m_errorCount = count;
    Q_EMIT errorCountChanged(m_errorCount);
}

void SyncService::setSyncing(bool syncing)
{
    if (m_syncing == syncing)
        return;
    m_syncing = syncing;
    Q_EMIT syncingChanged(m_syncing);
}

QCoro::Task<void> SyncService::syncAll()
{
    if (m_isRunning) {
        print(QStringLiteral("⚠️ SyncService: Synchronisation déjà en cours"));
        co_return;
    }
    // Cleared before the first check, so a refusal is not read together with the figures of an
    // earlier run.
    m_lastOutcome = SyncOutcome{};
    const std::optional<SyncFence> fence = openFence();
    // The guard is not taken yet, so there is nothing to release and runFinished is not emitted.
    if (!fence) {
        m_lastOutcome.message = QStringLiteral("Aucune session ouverte");
        m_lastOutcome.reason = SyncStopReason::SessionEnded;
        print(QStringLiteral("⚠️ SyncService: ") + m_lastOutcome.message);
        scheduleNextRun(false);
        co_return;
    }
    // Taken before anything is awaited: a second call is refused above.
    m_isRunning = true;
    QPointer<SyncService> self(this);
    RemoteReadiness ready{QStringLiteral("Pas de connexion Internet"), false};
    if (m_connectivity)
        ready = co_await m_connectivity->ensureRemoteReady();
    if (!self)
        co_return;
    std::optional<SyncBacklog> before;
    // The backlog is read before the first step so that the end of the run has something to
    // compare with.
    if (ready.ok && fence->stillValid()) {
        before = co_await readBacklog();
        if (!self)
            co_return;
    }
    // Tested again because the session may have ended while the backlog was read.
    if (!ready.ok || !fence->stillValid()) {
        const QString message = ready.ok ? QStringLiteral("Session terminée") : ready.message;
        print(QStringLiteral("⚠️ SyncService: ") + message);
        m_lastOutcome.message = message;
        m_lastOutcome.reason = ready.ok ? SyncStopReason::Cancelled : SyncStopReason::NoNetwork;
        // Comes after the reason is set, because it replaces Cancelled with SessionEnded when the
        // session itself is over.
        if (ready.ok)
            noteSessionEnded(*fence);
        closeFence();
        // The guard falls before both calls below: scheduleNextRun may trigger another run, and
        // those waiting on runFinished test the flag when they wake.
        m_isRunning = false;
        scheduleNextRun(true);
        Q_EMIT runFinished();
        co_return;
    }
    // The backlog has a value here as long as a fallen fence stays fallen: a fence that holds now
    // also held at the first check, where the backlog was read.
    co_await runSteps(*fence, *before);
}

// Runs the steps in order under the guard syncAll took, and releases it at the end. The fence is
// taken by value because it is still needed after closeFence has cleared the member.
QCoro::Task<void> SyncService::runSteps(SyncFence fence, SyncBacklog before)
{
    QPointer<SyncService> self(this);
    setSyncing(true);
    setStatus(QStringLiteral("syncing"));
    setProgress(0);
    m_runFailures = 0;
    m_lastOutcome.ran = true;
    print(QStringLiteral("🔄 SyncService: Début de la synchronisation..."));
    std::optional<QString> abortError;
    bool cancelled = false;
    const int total = int(m_steps.size());
    int done = 0;
    for (const SyncStep &step : m_steps) {
        try {
            // A step that reports Failed is logged and the run goes on with the next one. Only a
            // cancellation, an exception or a fallen fence ends the loop early.
            const SyncStepResult result = co_await step.run(fence);
            if (result.state == SyncStepResult::State::Failed)
                logSyncFailure(result.message, step.name);
            cancelled = result.state == SyncStepResult::State::Cancelled;
        } catch (const SyncCancelled &) {
            cancelled = true;
        } catch (const std::exception &e) {
            abortError = QString::fromUtf8(e.what());
        } catch (...) {
            abortError = QStringLiteral("erreur inconnue");
        }
        if (abortError || cancelled || !fence.stillValid()) {
            // An exception wins over a fence that fell at the same time: the run then ends as an
            // error, not as cancelled.
            cancelled = cancelled || (!abortError && !fence.stillValid());
            break;
        }
        ++done;
        // Whole percent, rounded down: 3 steps done out of 8 show 37. An empty list never gets
        // here, so there is no division by zero.
        setProgress(done * 100 / total);
    }
    const SyncStopReason fromRequests = reasonFromRequests();
    closeFence();
    if (cancelled) {
        setStatus(QStringLiteral("cancelled"));
        setErrorCount(qBound(0, m_runFailures, 9999));
        m_lastOutcome.message = QStringLiteral("Synchronisation annulée : la session a changé");
        // A 401 that stayed unmended explains the cancellation better than the cancellation
        // itself; other misses do not replace it.
        m_lastOutcome.reason = fromRequests == SyncStopReason::SessionEnded ? fromRequests : SyncStopReason::Cancelled;
        noteSessionEnded(fence);
        print(QStringLiteral("⚠️ SyncService: ") + m_lastOutcome.message);
    } else if (!abortError) {
        setProgress(100);
        setStatus(QStringLiteral("completed"));
        setErrorCount(qBound(0, m_runFailures, 9999));
        print(QStringLiteral("✅ SyncService: Synchronisation terminée") +
              (m_errorCount >= 1 ? QStringLiteral(" (%1 erreur(s))").arg(m_errorCount) : QString()));
        m_lastOutcome.completed = true;
        // Completed means that each step had its turn, not that all went through: requests without
        // an answer still leave NoNetwork as the reason.
        m_lastOutcome.reason = fromRequests;
    } else {
        setStatus(QStringLiteral("error"));
        // The extra one is the interruption itself. It must be added before logSyncFailure, which
        // also raises m_runFailures under the guard: after two logged failures the count is 2 + 1
        // = 3, while logging first would make it 4.
        setErrorCount(qBound(0, m_runFailures, 9999) + 1);
        logSyncFailure(QStringLiteral("La synchronisation s'est interrompue"), QStringLiteral("sync"), *abortError);
        print(QStringLiteral("❌ SyncService: Erreur lors de la synchronisation - ") + *abortError);
        m_lastOutcome.reason = fromRequests != SyncStopReason::None ? fromRequests : SyncStopReason::Interrupted;
    }
    m_lastOutcome.errorCount = m_errorCount;
    // Still under the guard, so that no push changes the rows meanwhile.
    const SyncBacklog after = co_await readBacklog();
    if (!self)
        co_return;
    // Must come before scheduleNextRun, which asks the outcome whether the run succeeded.
    m_lastOutcome.countRows(before, after);
    m_isRunning = false;
    setSyncing(false);
    scheduleNextRun(true);
    Q_EMIT runFinished();
}

QCoro::Task<SyncOutcome> SyncService::syncNow()
{
    if (m_isRunning) {
        // Report what the run going on comes to, not a refusal.
        co_await qCoro(this, &SyncService::runFinished);
        SyncOutcome joined = m_lastOutcome;
        co_return joined;
    }
    // syncAll returns nothing and reports through m_lastOutcome, also when it stops for want of a
    // session or a network.
    co_await syncAll();
    SyncOutcome outcome = m_lastOutcome;
    co_return outcome;
}

// Runs one named step outside the automatic schedule, leaving the wake-up as it is. An unknown
// name or a missing session gives false before the guard is taken.
QCoro::Task<bool> SyncService::runStepExclusive(QString name)
{
    // A loop and not a single test: several callers can wake on the same signal, and another may
    // have taken the guard first.
    while (m_isRunning)
        co_await qCoro(this, &SyncService::runFinished);
    const SyncStep *found = nullptr;
    for (const SyncStep &step : m_steps)
        if (step.name == name)
            found = &step;
    if (!found)
        co_return false;
    const std::optional<SyncFence> fence = openFence();
    if (!fence)
        co_return false;
    m_isRunning = true;
    m_runFailures = 0;
    SyncOutcome outcome;
    outcome.ran = true;
    bool ok = true;
    // Whatever the step throws, the guard is released below.
    try {
        const SyncStepResult result = co_await found->run(*fence);
        if (result.state == SyncStepResult::State::Failed)
            logSyncFailure(result.message, name);
        ok = result.state == SyncStepResult::State::Ok;
    } catch (const SyncCancelled &) {
        ok = false;
    } catch (const std::exception &e) {
        ok = false;
        outcome.message = QString::fromUtf8(e.what());
    } catch (...) {
        ok = false;
        outcome.message = QStringLiteral("erreur inconnue");
    }
    if (!ok)
        print(QStringLiteral("❌ SyncService: Erreur lors de la synchronisation - ") + name);
    // A step that ended well does not count if its session ended meanwhile.
    ok = ok && fence->stillValid();
    closeFence();
    outcome.completed = ok;
    outcome.errorCount = m_runFailures + (ok ? 0 : 1);
    m_lastOutcome = outcome;
    m_isRunning = false;
    Q_EMIT runFinished();
    co_return ok;
}

// Waits for the guard, then sends one row through the step that owns its table. If the service
// goes away during the wait, the row is reported as kept.
QCoro::Task<WriteOutcome> SyncService::pushRow(QString table, QVariant id)
{
    QPointer<SyncService> self(this);
    while (self && m_isRunning)
        co_await qCoro(this, &SyncService::runFinished);
    if (!self)
        co_return WriteOutcome::keptOutcome();
    m_isRunning = true;
    WriteOutcome outcome = co_await pushHeldRow(std::move(table), std::move(id));
    releaseGuard();
    co_return outcome;
}

// Writes a row locally and, when online, pushes it, both under one hold of the guard. A run
// therefore cannot start between the write and the push and handle the same row. The outcome
// carries the id the write returned.
QCoro::Task<WriteOutcome> SyncService::pushWrittenRow(QString table, RowWrite write, bool online)
{
    QPointer<SyncService> self(this);
    while (self && m_isRunning)
        co_await qCoro(this, &SyncService::runFinished);
    if (!self) {
        // Without the service there is no guard left to take, but the local write must still
        // happen or the user's entry would be lost.
        WriteOutcome kept = WriteOutcome::keptOutcome();
        kept.id = co_await write();
        co_return kept;
    }
    m_isRunning = true;
    QVariant id;
    std::exception_ptr failure;
    try {
        id = co_await write();
    } catch (...) {
        // Held until the guard is released: an exception that left directly would keep the guard
        // taken, and each later run or push would be refused or wait on.
        failure = std::current_exception();
    }
    if (failure) {
        releaseGuard();
        std::rethrow_exception(failure);
    }
    WriteOutcome outcome = WriteOutcome::keptOutcome();
    outcome.id = id;
    // Offline, the outcome stays "kept" with the new id.
    if (online)
        outcome = co_await pushHeldRow(std::move(table), id);
    releaseGuard();
    co_return outcome;
}

void SyncService::releaseGuard()
{
    // Cleared before the signal, because the waiting callers test the flag as they wake and would
    // otherwise go back to waiting.
    m_isRunning = false;
    Q_EMIT runFinished();
}

// Pushes one row under a guard the caller already holds; it neither takes nor releases it. Only
// steps that have a pushRow for this table qualify, and the last match is used. A table without
// one gives the kept outcome, and a missing session the sign-in outcome.
QCoro::Task<WriteOutcome> SyncService::pushHeldRow(QString table, QVariant id)
{
    const SyncStep *found = nullptr;
    for (const SyncStep &step : m_steps)
        if (step.pushRow && step.table == table)
            found = &step;
    if (!found) {
        WriteOutcome kept = WriteOutcome::keptOutcome();
        kept.id = id;
        co_return kept;
    }
    const std::optional<SyncFence> fence = openFence();
    if (!fence)
        co_return WriteOutcome::signInOutcome();
    // This value stands when the push throws a standard exception, so the caller still gets the id
    // of its row.
    WriteOutcome outcome = WriteOutcome::keptOutcome();
    outcome.id = id;
    // Whatever the push throws, the caller releases the guard.
    try {
        outcome = co_await found->pushRow(*fence, id);
    } catch (const SyncCancelled &) {
        outcome = WriteOutcome::keptOutcome();
        outcome.id = id;
    } catch (const std::exception &e) {
        print(QStringLiteral("❌ SyncService: Erreur lors de l'envoi d'une ligne de %1 - %2")
                  .arg(table, QString::fromUtf8(e.what())));
    }
    closeFence();
    co_return outcome;
}

QCoro::Task<bool> SyncService::syncDepenses()
{
    return runStepExclusive(QStringLiteral("syncDepenses"));
}

// Makes one line of text from whatever a failure brought along, or none when there is nothing to
// show: a null value, blank text, or a map whose values are all null. A map comes out in key
// order, so code = 422 and champs = [nom, classe] give "champs: nom, classe · code: 422".
std::optional<QString> SyncService::formatSyncDetails(const QVariant &details)
{
    if (!details.isValid() || details.isNull())
        return std::nullopt;
    if (details.typeId() == QMetaType::QString) {
        const QString text = details.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        return text;
    }
    if (details.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = details.toMap();
        QStringList parts;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const QVariant &value = it.value();
            if (!value.isValid() || value.isNull())
                continue;
            if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
                const QStringList items = value.toStringList();
                parts << it.key() + QStringLiteral(": ") +
                             (items.isEmpty() ? QStringLiteral("[]") : items.join(QStringLiteral(", ")));
            } else {
                parts << it.key() + QStringLiteral(": ") + value.toString();
            }
        }
        if (parts.isEmpty())
            return std::nullopt;
        return parts.join(QStringLiteral(" · "));
    }
    // A list on its own gets brackets even when filled, unlike one inside a map, where the key
    // already sets it apart.
    if (details.typeId() == QMetaType::QVariantList || details.typeId() == QMetaType::QStringList)
        return QStringLiteral("[") + details.toStringList().join(QStringLiteral(", ")) + QStringLiteral("]");
    return details.toString();
}

// Adds an entry to the log and tells the listeners. A blank message is replaced by a general one,
// so no entry is without text.
void SyncService::logSyncFailure(const QString &message, const QString &category, const QVariant &details,
                                 const std::optional<QString> &itemLabel, const std::optional<QString> &localId)
{
    SyncLogEntry entry;
    entry.details = formatSyncDetails(details);
    entry.timestamp = QDateTime::currentDateTime();
    entry.message = message.trimmed().isEmpty() ? QStringLiteral("Erreur de synchronisation inconnue") : message.trimmed();
    entry.category = category;
    entry.itemLabel = itemLabel;
    entry.localId = localId;
    // Newest first: trimming at the end then drops the oldest entries, and lastErrorForLocalId
    // meets the latest one first.
    m_logs.prepend(entry);
    while (m_logs.size() > kMaxLogEntries)
        m_logs.removeLast();
    // Counted only while the guard is held; a failure logged at another time shows in the log but
    // not in a run's total.
    if (m_isRunning)
        ++m_runFailures;
    print(QStringLiteral("⚠️ SyncService[%1]: %2").arg(category, entry.summary()) +
          (entry.details ? QStringLiteral(" | ") + *entry.details : QString()));
    Q_EMIT syncErrorLogsChanged();
}

// Judges the result map of a push and logs anything short of a full success. A success still
// marked pendingSync counts as a failure, because the row has not reached the back end. A map
// without the success key fails too, since a missing value does not equal true.
bool SyncService::recordPushResult(const QVariantMap &result, const QString &itemLabel, const QString &localId,
                                   const QString &category)
{
    const bool success = result.value(QStringLiteral("success")) == QVariant(true);
    const bool pending = result.value(QStringLiteral("pendingSync")) == QVariant(true);
    if (success && !pending)
        return true;
    QString message;
    if (result.contains(QStringLiteral("message")) && !result.value(QStringLiteral("message")).isNull())
        message = result.value(QStringLiteral("message")).toString();
    else
        message = pending ? QStringLiteral("Élément non synchronisé (reste en attente)")
                          : QStringLiteral("Échec de synchronisation");
    // The presence of "errors" decides, even when its value is null; "error" is read only when
    // that key is absent.
    const QVariant details = result.contains(QStringLiteral("errors")) ? result.value(QStringLiteral("errors"))
                                                                       : result.value(QStringLiteral("error"));
    logSyncFailure(message, category, details, itemLabel, localId);
    return false;
}

// Returns the latest logged failure of a row, with its details on a second line when there are
// some. An entry pushed out by the size limit is no longer found, and entries without a local id
// never match.
std::optional<QString> SyncService::lastErrorForLocalId(const QString &localId) const
{
    if (localId.isEmpty())
        return std::nullopt;
    for (const SyncLogEntry &entry : m_logs) {
        if (entry.localId == localId) {
            if (entry.details && !entry.details->isEmpty())
                return entry.message + QLatin1Char('\n') + *entry.details;
            return entry.message;
        }
    }
    return std::nullopt;
}

void SyncService::clearSyncErrorLogs()
{
    m_logs.clear();
    // The running total goes back to zero as well, so a run still going on reports only the
    // failures that come after the clearing.
    m_runFailures = 0;
    setErrorCount(0);
    Q_EMIT syncErrorLogsChanged();
}

} // namespace app
