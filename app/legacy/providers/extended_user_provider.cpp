/*
 * Keeps a list of users that can grow locally while the remote side yields nothing. addUser() puts
 * a user in memory, writes the whole list to the cache and queues a "create" operation, which the
 * base class's background step later passes to handleOperation(). fetchUsers() refreshes the list
 * and falls back to the cached copy. Both need the performance monitor that init() looks up.
 * Cached lists holding demonstration users are discarded at start.
 */
#include "app/legacy/providers/extended_user_provider.h"

#include "app/legacy/providers/mock_data_provider.h"

#include <QUuid>

namespace app {

ExtendedUserProvider::ExtendedUserProvider(Options options, QObject *parent)
    : QObject(parent)
    , CachedListProvider<ExtendedUser>(std::move(options))
{
}

// Used for both the cached list and the queued operations. It starts from the full toJson()
// output, so a new secret field of the user is written to disk unless it is removed here too.
QJsonObject ExtendedUserProvider::storedJson(const ExtendedUser &user)
{
    QJsonObject json = user.toJson();
    json.remove(QStringLiteral("password"));
    json.remove(QStringLiteral("token_update_password"));
    json.remove(QStringLiteral("remember_token"));
    return json;
}

QCoro::Task<ExtendedUserProvider *> ExtendedUserProvider::init()
{
    co_await startProvider(QStringLiteral("🚀 Initialisation du ExtendedUserProvider optimisé..."),
                           QStringLiteral("✅ ExtendedUserProvider optimisé initialisé avec succès"));
    co_return this;
}

QCoro::Task<QList<ExtendedUser>> ExtendedUserProvider::remoteRead()
{
    log(QStringLiteral("🔍 Début de récupération depuis l'API..."));
    log(QStringLiteral("ℹ️ Firestore n'est plus utilisé, utilisation du cache local"));
    co_return QList<ExtendedUser>();
}

// A single demonstration address rejects the whole list, real users included, and clears the
// cached users. m_cache is not tested because the caller, loadCachedDataImmediately(), has already
// done so.
QCoro::Task<bool> ExtendedUserProvider::rejectCached(const QList<ExtendedUser> &cached)
{
    for (const ExtendedUser &u : cached) {
        if (u.email.contains(MockDataProvider::demoEmailDomain())) {
            log(QStringLiteral("🚫 Données mock détectées dans le cache - ignorées"));
            co_await m_cache->clearCache(CacheDataType::users);
            co_return true;
        }
    }
    co_return false;
}

// Handling amounts to parsing the user and logging the full name; m_items is not changed. An
// exception makes processPendingOperations() count a retry, while an unknown type falls through
// silently and counts as handled.
void ExtendedUserProvider::handleOperation(const QVariantMap &operation)
{
    const QString type = operation.value(QStringLiteral("type")).toString();
    const QVariant data = operation.value(QStringLiteral("data"));
    auto readUser = [&](const QString &errorLine) {
        // toMap() would turn a string, say, into an empty map, so the type is checked first to
        // report the real cause.
        if (data.typeId() != QMetaType::QVariantMap) {
            log(errorLine + QStringLiteral("data n'est pas un objet"));
            throw std::runtime_error("data is not a map");
        }
        try {
            return ExtendedUser::fromMap(data.toMap());
        } catch (const std::exception &e) {
            log(errorLine + QString::fromUtf8(e.what()));
            // Rethrown after logging, since the retry count depends on the exception reaching the
            // caller.
            throw;
        }
    };
    if (type == QLatin1String("create"))
        log(QStringLiteral("✅ Utilisateur créé localement: ") + readUser(QStringLiteral("❌ Erreur lors de la création: ")).nomComplet());
    else if (type == QLatin1String("update"))
        log(QStringLiteral("✅ Utilisateur mis à jour localement: ")
            + readUser(QStringLiteral("❌ Erreur lors de la mise à jour: ")).nomComplet());
    else if (type == QLatin1String("delete"))
        log(QStringLiteral("✅ Utilisateur supprimé localement: ")
            + readUser(QStringLiteral("❌ Erreur lors de la suppression: ")).nomComplet());
}

// Measures a cache-or-remote read. If that fails or there is no monitor, the cached list alone
// replaces m_items, and without a cache manager the result is empty.
QCoro::Task<QList<ExtendedUser>> ExtendedUserProvider::fetchUsers()
{
    const qint64 started = m_options.clock.elapsedMs();
    try {
        if (!m_monitor)
            throw ServiceNotFound(QStringLiteral("PerformanceMonitor"));
        std::function<QCoro::Task<QList<ExtendedUser>>()> op = [this]() { return cacheOrRemote(false); };
        QList<ExtendedUser> result =
            co_await m_monitor->measureOperation<QList<ExtendedUser>>(op, QStringLiteral("user_fetch"));
        m_items = result;
        m_isLoaded = true;
        log(QStringLiteral("👥 %1 utilisateurs chargés en %2ms").arg(result.size()).arg(m_options.clock.elapsedMs() - started));
        co_return result;
    } catch (const std::exception &e) {
        log(QStringLiteral("❌ Erreur lors du chargement des utilisateurs: ") + QString::fromUtf8(e.what()));
    }
    // The fallback sits after the handler because C++ does not allow co_await inside a catch
    // block.
    QList<ExtendedUser> stored;
    if (m_cache)
        stored = co_await m_cache->getCachedOnly<ExtendedUser>(cacheKey(), reader());
    m_items = stored;
    co_return stored;
}

// Returns true once the user is in memory, even if writing the cache or the pending store failed,
// as those failures are logged inside the operation. False means that an exception escaped it or
// that there was no monitor.
QCoro::Task<bool> ExtendedUserProvider::addUser(ExtendedUser user)
{
    const QList<ExtendedUser> before = m_items;
    try {
        if (!m_monitor)
            throw ServiceNotFound(QStringLiteral("PerformanceMonitor"));
        // The lambda is itself a coroutine, and its captures live in the closure, not in the
        // coroutine frame. Holding it in the local variable op keeps this and user valid until the
        // await below ends.
        std::function<QCoro::Task<bool>()> op = [this, user]() -> QCoro::Task<bool> {
            const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            // One instant is passed twice, so both time fields of the new user are identical.
            const PreciseDateTime now(m_options.clock.currentDateTime());
            const ExtendedUser copy = user.copyWith(now, now, uuid);
            m_items.append(copy);
            try {
                if (!m_cache)
                    throw ServiceNotFound(QStringLiteral("CacheManager"));
                // The cache entry is replaced as a whole, so every user is written, not just the
                // new one.
                CacheManager::Items maps;
                for (const ExtendedUser &u : m_items)
                    maps.append(storedJson(u));
                co_await m_cache->updateCache(maps, cacheKey());
            } catch (const std::exception &e) {
                log(QStringLiteral("⚠️ Erreur lors de la mise à jour du cache: ") + QString::fromUtf8(e.what()));
            }
            try {
                QVariantMap operation{{QStringLiteral("type"), QStringLiteral("create")},
                                      {QStringLiteral("collection"), QStringLiteral("users")},
                                      {QStringLiteral("id"), uuid},
                                      {QStringLiteral("data"), storedJson(copy).toVariantMap()},
                                      {QStringLiteral("timestamp"), m_options.clock.currentDateTime().toMSecsSinceEpoch()},
                                      {QStringLiteral("retryCount"), 0}};
                // Queued in memory before the preferences are tested, so the operation is still
                // handled in this session when it cannot be stored.
                m_pending.append(operation);
                if (!m_prefs)
                    throw std::runtime_error("preferences not ready");
                QStringList stored = m_prefs->getStringList(pendingKey()).value_or(QStringList());
                // One compact JSON string per operation; removePendingOperationFromBox() later
                // finds it by id and type.
                stored << QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(operation)).toJson(QJsonDocument::Compact));
                m_prefs->setStringList(pendingKey(), stored);
                log(QStringLiteral("📝 Opération en attente ajoutée: create ") + uuid);
            } catch (const std::exception &e) {
                log(QStringLiteral("⚠️ Erreur lors de l'ajout de l'opération en attente: ") + QString::fromUtf8(e.what()));
            }
            // Not awaited, so the caller need not wait for the refresh. QCoro tasks start at once,
            // so the new operation is handled before this call returns, unless a step is already
            // running; then it waits for the next one.
            triggerBackgroundSync();
            log(QStringLiteral("➕ Utilisateur ajouté localement (UUID: %1)").arg(uuid));
            co_return true;
        };
        const bool added = co_await m_monitor->measureOperation<bool>(op, QStringLiteral("user_add"));
        co_return added;
    } catch (const std::exception &e) {
        log(QStringLiteral("❌ Erreur lors de l'ajout de l'utilisateur: ") + QString::fromUtf8(e.what()));
    }
    // Takes back the appended user, so that a false result leaves the list as it was before the
    // call.
    m_items = before;
    co_return false;
}

} // namespace app
