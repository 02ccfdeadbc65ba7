#include "app/services/sync/sync_service.h"

#include "app/data/models/banque.h"
#include "app/data/models/classe.h"
#include "app/data/models/groupe.h"
#include "app/data/models/matiere.h"
#include "app/data/models/mention.h"
#include "app/data/models/type_compte_journalier.h"
#include "app/data/models/type_document.h"
#include "app/data/models/type_prime.h"
#include "app/database/app_database.h"
#include "app/database/daos/banque_dao.h"
#include "app/database/daos/classe_dao.h"
#include "app/database/daos/groupe_dao.h"
#include "app/database/daos/matiere_dao.h"
#include "app/database/daos/mention_dao.h"
#include "app/database/daos/type_compte_journalier_dao.h"
#include "app/database/daos/type_document_dao.h"
#include "app/database/daos/type_prime_dao.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/sync/sync_rest_client.h"
#include "app/services/sync/table_sync_step.h"

#include <QCoroSignal>
#include <QDebug>

#include <stdexcept>

namespace app {

namespace {

void print(const QString &line)
{
    qDebug().noquote() << line;
}

using Ref = QPair<QString, QString>;

} // namespace

SyncService::SyncService(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_database(m_options.database ? *m_options.database : AppDatabase::instance())
{
    m_connectivity = m_options.context.connectivity ? m_options.context.connectivity() : nullptr;
    if (!m_connectivity)
        throw std::runtime_error("SyncService: ConnectivityService introuvable");
    m_client = std::make_unique<SyncRestClient>(m_options.context);
    m_classeDao = std::make_unique<ClasseDao>(m_database);
    m_groupeDao = std::make_unique<GroupeDao>(m_database);
    m_matiereDao = std::make_unique<MatiereDao>(m_database);
    m_mentionDao = std::make_unique<MentionDao>(m_database);
    m_banqueDao = std::make_unique<BanqueDao>(m_database);
    m_typeCompteJournalierDao = std::make_unique<TypeCompteJournalierDao>(m_database);
    m_typeDocumentDao = std::make_unique<TypeDocumentDao>(m_database);
    m_typePrimeDao = std::make_unique<TypePrimeDao>(m_database);
    buildSteps();
    if (m_options.steps)
        m_steps = *m_options.steps;
}

SyncService::~SyncService()
{
    onClose();
}

void SyncService::addTableStep(const QString &name, std::unique_ptr<TableSyncStep> step)
{
    TableSyncStep *raw = step.get();
    m_tableSteps.push_back(std::move(step));
    const bool stops = raw->config().stopsRun;
    const QString label = raw->config().label;
    m_steps.push_back({name, [raw, stops, label]() -> QCoro::Task<void> {
                           if (!stops)
                               return raw->run();
                           return [](TableSyncStep *s, QString what) -> QCoro::Task<void> {
                               try {
                                   co_await s->run();
                               } catch (const std::exception &e) {
                                   print(QStringLiteral("❌ SyncService: Erreur lors de la synchronisation des %1 - %2")
                                             .arg(what, QString::fromUtf8(e.what())));
                                   throw;
                               }
                           }(raw, label);
                       }});
}

void SyncService::buildSteps()
{
    // Only the steps whose table the engine can reach: the others join the
    // run with their feature services. Order matters: later tables rely on
    // the ids earlier ones settled.
    auto make = [this](TableSyncConfig c) { return std::make_unique<TableSyncStep>(std::move(c), *this, *m_client); };
    const QList<QPair<QString, QString>> byName{{QStringLiteral("sort_field"), QStringLiteral("nom")},
                                                {QStringLiteral("sort_direction"), QStringLiteral("asc")}};
    {
        TableSyncConfig c;
        c.key = QStringLiteral("classes");
        c.resource = QStringLiteral("/classes");
        c.label = QStringLiteral("classes");
        c.table = &m_classeDao->table();
        c.store = storeWith<ClasseDao, Classe>(m_classeDao.get());
        c.pullFirst = true;
        c.pullQuery = byName;
        c.reconcile = true;
        c.stopsRun = true;
        c.progress = std::array<int, 4>{90, 96, 92, 98};
        c.references = {Ref{"matiere_classe", "classe_id"}, Ref{"sections", "classe_id"},
                        Ref{"parametre_frais_scolarite", "classe_id"}, Ref{"parametres_paiement", "classe_id"},
                        Ref{"cours", "classe_id"}, Ref{"utilisateur_classe", "classe_id"},
                        Ref{"planification_evaluations", "classe_id"}, Ref{"evenements_scolaires", "classe_id"}};
        addTableStep(QStringLiteral("syncClasses"), make(c));
    }
    {
        TableSyncConfig c;
        c.key = QStringLiteral("groupes");
        c.resource = QStringLiteral("/groupes");
        c.label = QStringLiteral("groupes");
        c.table = &m_groupeDao->table();
        c.store = storeWith<GroupeDao, Groupe>(m_groupeDao.get());
        c.pullFirst = true;
        c.stopsRun = true;
        c.references = {Ref{"utilisateur_groupe", "groupe_id"}, Ref{"cours", "groupe_id"},
                        Ref{"planification_evaluations", "groupe_id"}};
        addTableStep(QStringLiteral("syncGroupes"), make(c));
    }
    {
        TableSyncConfig c;
        c.key = QStringLiteral("matieres");
        c.resource = QStringLiteral("/matieres");
        c.label = QStringLiteral("matières");
        c.table = &m_matiereDao->table();
        c.store = storeWith<MatiereDao, Matiere>(m_matiereDao.get());
        c.pullFirst = true;
        c.stopsRun = true;
        c.references = {Ref{"matiere_classe", "matiere_id"}, Ref{"cours", "matiere_id"},
                        Ref{"planification_evaluations", "matiere_id"}};
        addTableStep(QStringLiteral("syncMatieres"), make(c));
    }
    auto reference = [&](const char *key, const char *resource, const char *label, const SyncedTable *table,
                         std::function<QCoro::Task<void>(QJsonObject, bool)> store, bool record,
                         QList<QPair<QString, QString>> refs) {
        TableSyncConfig c;
        c.key = QLatin1String(key);
        c.resource = QLatin1String(resource);
        c.label = QString::fromUtf8(label);
        c.table = table;
        c.store = std::move(store);
        c.recordFailures = record;
        c.references = std::move(refs);
        return make(c);
    };
    addTableStep(QStringLiteral("syncMentions"),
                 reference("mentions", "/mentions", "mentions", &m_mentionDao->table(),
                           storeWith<MentionDao, Mention>(m_mentionDao.get()), false, {}));
    addTableStep(QStringLiteral("syncBanques"),
                 reference("banques", "/banques", "banques", &m_banqueDao->table(),
                           storeWith<BanqueDao, Banque>(m_banqueDao.get()), false, {}));
    addTableStep(QStringLiteral("syncTypeComptesJournalier"),
                 reference("types_compte_journalier", "/types-compte-journalier", "types de compte journalier",
                           &m_typeCompteJournalierDao->table(),
                           storeWith<TypeCompteJournalierDao, TypeCompteJournalier>(m_typeCompteJournalierDao.get()),
                           true, {Ref{"comptes_journaliers", "type_compte_journalier_id"}}));
    addTableStep(QStringLiteral("syncTypesDocument"),
                 reference("types_document", "/types-document", "types de document", &m_typeDocumentDao->table(),
                           storeWith<TypeDocumentDao, TypeDocument>(m_typeDocumentDao.get()), true, {}));
    addTableStep(QStringLiteral("syncTypesPrime"),
                 reference("types_prime", "/types-prime", "types de prime", &m_typePrimeDao->table(),
                           storeWith<TypePrimeDao, TypePrime>(m_typePrimeDao.get()), true, {}));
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

void SyncService::onClose()
{
    if (m_timer) {
        m_timer->stop();
        delete m_timer;
        m_timer = nullptr;
    }
    for (const auto &watcher : std::as_const(m_watchers))
        disconnect(watcher);
    m_watchers.clear();
}

bool SyncService::canUseRemoteApi() const
{
    return m_connectivity && m_connectivity->canUseRemoteApi();
}

void SyncService::startSyncListener()
{
    for (const auto &watcher : std::as_const(m_watchers))
        disconnect(watcher);
    m_watchers.clear();
    if (m_connectivity) {
        m_watchers << connect(m_connectivity, &ConnectivityService::isConnectedChanged, this, [this](bool connected) {
            if (connected)
                triggerImmediateSync(QStringLiteral("réseau détecté"));
        });
        m_watchers << connect(m_connectivity, &ConnectivityService::isServerReachableChanged, this,
                              [this](bool reachable) {
                                  if (reachable && m_connectivity && m_connectivity->isConnected())
                                      triggerImmediateSync(QStringLiteral("serveur joignable"));
                              });
    }
    if (canUseRemoteApi())
        triggerImmediateSync(QStringLiteral("démarrage en ligne"));
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, [this]() {
            if (canUseRemoteApi() && !m_isRunning)
                syncAll();
        });
    }
    m_timer->start(m_options.period);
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
    QTimer::singleShot(0, this, [this]() {
        if (canUseRemoteApi() && !m_isRunning)
            syncAll();
    });
}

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
    // Taken before anything is awaited: a second call is refused above.
    m_isRunning = true;
    m_lastOutcome = SyncOutcome{};
    QPointer<SyncService> self(this);
    RemoteReadiness ready{QStringLiteral("Pas de connexion Internet"), false};
    if (m_connectivity)
        ready = co_await m_connectivity->ensureRemoteReady();
    if (!self)
        co_return;
    if (!ready.ok) {
        print(QStringLiteral("⚠️ SyncService: ") + ready.message);
        m_lastOutcome.message = ready.message;
        m_isRunning = false;
        Q_EMIT runFinished();
        co_return;
    }
    co_await runSteps();
}

QCoro::Task<void> SyncService::runSteps()
{
    setSyncing(true);
    setStatus(QStringLiteral("syncing"));
    setProgress(0);
    m_runFailures = 0;
    m_lastOutcome.ran = true;
    print(QStringLiteral("🔄 SyncService: Début de la synchronisation..."));
    std::optional<QString> abortError;
    for (const SyncStep &step : m_steps) {
        try {
            co_await step.run();
        } catch (const std::exception &e) {
            abortError = QString::fromUtf8(e.what());
        } catch (...) {
            abortError = QStringLiteral("erreur inconnue");
        }
        if (abortError)
            break;
    }
    if (!abortError) {
        setProgress(100);
        setStatus(QStringLiteral("completed"));
        setErrorCount(qBound(0, m_runFailures, 9999));
        print(QStringLiteral("✅ SyncService: Synchronisation terminée") +
              (m_errorCount >= 1 ? QStringLiteral(" (%1 erreur(s))").arg(m_errorCount) : QString()));
        m_lastOutcome.completed = true;
    } else {
        setStatus(QStringLiteral("error"));
        setErrorCount(qBound(0, m_runFailures, 9999) + 1);
        logSyncFailure(QStringLiteral("La synchronisation s'est interrompue"), QStringLiteral("sync"), *abortError);
        print(QStringLiteral("❌ SyncService: Erreur lors de la synchronisation - ") + *abortError);
    }
    m_lastOutcome.errorCount = m_errorCount;
    m_isRunning = false;
    setSyncing(false);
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
    co_await syncAll();
    SyncOutcome outcome = m_lastOutcome;
    co_return outcome;
}

QCoro::Task<bool> SyncService::runStepExclusive(QString name)
{
    while (m_isRunning)
        co_await qCoro(this, &SyncService::runFinished);
    const SyncStep *found = nullptr;
    for (const SyncStep &step : m_steps)
        if (step.name == name)
            found = &step;
    if (!found)
        co_return false;
    m_isRunning = true;
    bool ok = true;
    try {
        co_await found->run();
    } catch (const std::exception &e) {
        ok = false;
        print(QStringLiteral("❌ SyncService: Erreur lors de la synchronisation - ") + QString::fromUtf8(e.what()));
    }
    m_isRunning = false;
    Q_EMIT runFinished();
    co_return ok;
}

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
    if (details.typeId() == QMetaType::QVariantList || details.typeId() == QMetaType::QStringList)
        return QStringLiteral("[") + details.toStringList().join(QStringLiteral(", ")) + QStringLiteral("]");
    return details.toString();
}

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
    m_logs.prepend(entry);
    while (m_logs.size() > kMaxLogEntries)
        m_logs.removeLast();
    if (m_isRunning)
        ++m_runFailures;
    print(QStringLiteral("⚠️ SyncService[%1]: %2").arg(category, entry.summary()) +
          (entry.details ? QStringLiteral(" | ") + *entry.details : QString()));
    Q_EMIT syncErrorLogsChanged();
}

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
    const QVariant details = result.contains(QStringLiteral("errors")) ? result.value(QStringLiteral("errors"))
                                                                       : result.value(QStringLiteral("error"));
    logSyncFailure(message, category, details, itemLabel, localId);
    return false;
}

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
    m_runFailures = 0;
    setErrorCount(0);
    Q_EMIT syncErrorLogsChanged();
}

} // namespace app
