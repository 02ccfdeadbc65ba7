/*
 * Keeps a list of roles in memory, filled from a cache or else from twelve built-in roles, and a
 * list of pending operations that a timer works through. onInit drives it: it picks the
 * preferences and the cache, loads and runs the pending operations, then calls loadCachedRoles and
 * fetchRoles, with initializeDefaultRoles as the last resort. The choice made there holds
 * afterwards: a non-null m_cache serves for reading and writing roles, and m_prefs serves for
 * roles only without it. Pending operations go through m_prefs in either case.
 */
#include "app/legacy/providers/role_provider.h"

#include "app/core/service_registry.h"
#include "app/legacy/cache/cache_manager.h"
#include "app/legacy/cache/preferences_store.h"
#include "app/legacy/performance/performance_monitor.h"
#include "app/legacy/sync_optimized/optimized_sync_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace app {

namespace {
// One key names the roles both in the cache manager and in the preferences; with another text,
// roles stored earlier would not be found.
const QString kRolesKey = QStringLiteral("roles_cache");
const QString kPendingKey = QStringLiteral("role_pending_operations");
} // namespace

RoleProvider::RoleProvider(QObject *parent)
    : RoleProvider(Options{}, parent)
{
}

RoleProvider::RoleProvider(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

// The timer is a child of this object, so QObject deletes it; m_cache is a plain pointer and is
// not deleted here.
RoleProvider::~RoleProvider() = default;

void RoleProvider::log(const QString &line) const
{
    qDebug().noquote() << line;
}

// Ids follow the row order from 1, so Admin gets 1 and Conseiller 12. A row inserted in the middle
// shifts the ids after it, while lists already cached keep the old ones.
QList<RoleModel> RoleProvider::defaultRoles()
{
    const std::pair<const char *, const char *> rows[] = {
        {"Admin", "Administrateur du système"},   {"Enseignant", "Enseignant de l'école"},
        {"Étudiant", "Étudiant inscrit"},         {"Parent", "Parent d'élève"},
        {"Directeur", "Directeur de l'établissement"}, {"Comptable", "Gestion des finances"},
        {"Secrétaire", "Gestion administrative"}, {"Surveillant", "Surveillance des élèves"},
        {"Bibliothécaire", "Gestion de la bibliothèque"}, {"Technicien", "Support technique"},
        {"Infirmier", "Service de santé"},        {"Conseiller", "Conseiller pédagogique"},
    };
    QList<RoleModel> roles;
    qint64 id = 1;
    for (const auto &row : rows) {
        RoleModel r;
        r.id = id++;
        r.name = QString::fromUtf8(row.first);
        r.description = QString::fromUtf8(row.second);
        roles.append(r);
    }
    return roles;
}

QCoro::Task<void> RoleProvider::onInit()
{
    if (m_started)
        co_return;
    // Set before the first co_await, so a second call made while this one is suspended returns at
    // once and creates no second timer.
    m_started = true;
    try {
        m_prefs = m_options.preferences ? m_options.preferences : PreferencesStore::shared();
        try {
            m_cache = m_options.cacheManager ? m_options.cacheManager() : ServiceRegistry::instance().find<CacheManager>();
            // Thrown only to reach the handler just below, which logs and goes on: m_cache stays
            // null and the roles then go through the preferences.
            if (!m_cache)
                throw ServiceNotFound(QStringLiteral("CacheManager"));
            if (!m_options.cacheManager) {
                ServiceRegistry::instance().find<OptimizedSyncService>();
                ServiceRegistry::instance().find<PerformanceMonitor>();
            }
        } catch (const std::exception &e) {
            log(QStringLiteral("⚠️ Certains services ne sont pas disponibles: ") + QString::fromUtf8(e.what()));
        }
        loadPendingOperations();
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, [this]() { processPendingOperations(); });
        m_timer->start(m_options.syncInterval);
        // The first timeout comes after a full interval, 300000 ms or five minutes by default, so
        // stored operations get one pass right away.
        processPendingOperations();
    } catch (const std::exception &e) {
        log(QStringLiteral("❌ Erreur lors de l'initialisation des services: ") + QString::fromUtf8(e.what()));
    }
    // C++ forbids co_await inside a catch handler, so the handler only sets this flag and the
    // fallback is awaited after it.
    bool failed = false;
    try {
        co_await loadCachedRoles();
        co_await fetchRoles();
        // Still empty when the preferences held an empty array: loadCachedRoles then sets
        // m_isLoaded, and fetchRoles adds no defaults once that flag is set.
        if (m_roles.isEmpty())
            co_await initializeDefaultRoles();
    } catch (const std::exception &e) {
        log(QStringLiteral("❌ Erreur lors du chargement des données initiales: ") + QString::fromUtf8(e.what()));
        failed = true;
    }
    if (failed)
        co_await initializeDefaultRoles();
}

// Stops the timer but leaves m_started set, so a later onInit returns early and does not start it
// again.
void RoleProvider::onClose()
{
    if (m_timer)
        m_timer->stop();
}

bool RoleProvider::timerActive() const
{
    return m_timer && m_timer->isActive();
}

// The two sources treat an empty list differently: from the cache manager it leaves m_isLoaded
// false, from the preferences it sets it. Text that is not valid JSON gives a null document, whose
// array is empty, so it counts as an empty list and not as an error.
QCoro::Task<void> RoleProvider::loadCachedRoles()
{
    try {
        if (m_cache) {
            std::function<RoleModel(const QJsonObject &)> reader = [](const QJsonObject &o) {
                return RoleModel::fromJson(o);
            };
            QList<RoleModel> cached = co_await m_cache->getCachedOnly<RoleModel>(kRolesKey, reader);
            if (!cached.isEmpty()) {
                m_roles = cached;
                m_isLoaded = true;
                log(QStringLiteral("📦 %1 rôles chargés depuis le cache").arg(cached.size()));
            }
        } else if (m_prefs) {
            const auto text = m_prefs->getString(kRolesKey);
            if (text) {
                QList<RoleModel> roles;
                for (const QJsonValue &v : QJsonDocument::fromJson(text->toUtf8()).array())
                    roles.append(RoleModel::fromJson(v.toObject()));
                m_roles = roles;
                m_isLoaded = true;
                log(QStringLiteral("📦 %1 rôles chargés depuis le cache simple").arg(roles.size()));
            }
        }
    } catch (const std::exception &e) {
        log(QStringLiteral("⚠️ Erreur lors du chargement des rôles depuis le cache: ") + QString::fromUtf8(e.what()));
    }
}

// Reads no outside source: it adds the defaults if nothing was loaded, then returns a copy of
// m_roles. Errors are logged and not passed on, so a caller sees a failure only as a possibly
// empty list.
QCoro::Task<QList<RoleModel>> RoleProvider::fetchRoles()
{
    const qint64 started = m_options.clock.elapsedMs();
    try {
        if (m_roles.isEmpty() && !m_isLoaded)
            co_await initializeDefaultRoles();
        m_isLoaded = true;
        log(QStringLiteral("📚 %1 rôles chargés en %2ms").arg(m_roles.size()).arg(m_options.clock.elapsedMs() - started));
    } catch (const std::exception &e) {
        log(QStringLiteral("❌ Erreur lors du chargement des rôles: ") + QString::fromUtf8(e.what()));
    }
    QList<RoleModel> roles = m_roles;
    co_return roles;
}

// Appends to m_roles and does not replace it, so it expects an empty list: run twice in a row it
// would leave twenty-four roles.
QCoro::Task<void> RoleProvider::initializeDefaultRoles()
{
    m_roles.append(defaultRoles());
    co_await updateLocalCache();
    log(QStringLiteral("📝 Rôles par défaut initialisés"));
}

QCoro::Task<void> RoleProvider::updateLocalCache()
{
    // A failed write is only logged, since the roles in memory stay usable without it.
    try {
        CacheManager::Items maps;
        QJsonArray array;
        for (const RoleModel &r : m_roles) {
            maps.append(r.toJson());
            array.append(r.toJson());
        }
        if (m_cache)
            co_await m_cache->updateCache(maps, kRolesKey);
        else if (m_prefs)
            m_prefs->setString(kRolesKey, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
        log(QStringLiteral("💾 Données mises en cache pour les rôles"));
    } catch (const std::exception &e) {
        log(QStringLiteral("⚠️ Erreur lors de la mise à jour du cache: ") + QString::fromUtf8(e.what()));
    }
}

void RoleProvider::loadPendingOperations()
{
    try {
        const auto text = m_prefs->getString(kPendingKey);
        if (!text)
            return;
        // toVariantMap turns a nested JSON object into a QVariantMap, which is the type
        // processPendingOperations demands of "data".
        for (const QJsonValue &v : QJsonDocument::fromJson(text->toUtf8()).array())
            m_pending.append(v.toObject().toVariantMap());
        log(QStringLiteral("📥 %1 opérations chargées").arg(m_pending.size()));
    } catch (const std::exception &e) {
        log(QStringLiteral("⚠️ Erreur lors du chargement des opérations en attente: ") + QString::fromUtf8(e.what()));
    }
}

// Runs once from onInit and then at each timeout. An operation is handled by a log line and its
// removal from the list; m_roles is not touched.
void RoleProvider::processPendingOperations()
{
    if (m_pending.isEmpty())
        return;
    log(QStringLiteral("🔄 Traitement de %1 opérations en attente...").arg(m_pending.size()));
    // The loop walks a copy because removeIf changes m_pending on the way.
    const QList<QVariantMap> copy = m_pending;
    for (const QVariantMap &op : copy) {
        const QVariant type = op.value(QStringLiteral("type"));
        const QVariant data = op.value(QStringLiteral("data"));
        // An entry skipped here stays in m_pending, is saved again below and comes back at the
        // next pass.
        if (type.typeId() != QMetaType::QString || data.typeId() != QMetaType::QVariantMap) {
            log(QStringLiteral("⚠️ Erreur lors du traitement d'une opération: type ou données invalides"));
            continue;
        }
        const QString t = type.toString();
        if (t == QLatin1String("create"))
            log(QStringLiteral("✅ Rôle créé localement"));
        else if (t == QLatin1String("update"))
            log(QStringLiteral("✅ Rôle mis à jour localement"));
        else if (t == QLatin1String("delete"))
            log(QStringLiteral("✅ Rôle supprimé localement"));
        // Both id and type must match, so a "create" and a "delete" for the same id are removed
        // separately. A type other than the three above is removed too, without a log line of its
        // own.
        m_pending.removeIf([&](const QVariantMap &o) {
            return o.value(QStringLiteral("id")) == op.value(QStringLiteral("id")) && o.value(QStringLiteral("type")) == type;
        });
    }
    // What is left replaces the stored list, so handled operations do not return after a restart.
    QJsonArray array;
    for (const QVariantMap &op : m_pending)
        array.append(QJsonObject::fromVariantMap(op));
    if (m_prefs && !m_prefs->setString(kPendingKey, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact))))
        log(QStringLiteral("⚠️ Erreur lors de la sauvegarde des opérations en attente: écriture refusée"));
    log(QStringLiteral("✅ Opérations en attente traitées"));
}

} // namespace app
