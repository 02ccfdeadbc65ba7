/*
 * Supplies the school-specific parts of a cached list: its start messages, a remote read that
 * yields nothing, and a timed fetch that falls back to the cache. The shared state, such as
 * m_items, m_cache and m_monitor, comes from the base template.
 */
#include "app/legacy/providers/school_provider.h"

namespace app {

SchoolProvider::SchoolProvider(Options options, QObject *parent)
    : QObject(parent)
    , CachedListProvider<School>(std::move(options))
{
}

QCoro::Task<SchoolProvider *> SchoolProvider::init()
{
    co_await startProvider(QStringLiteral("🚀 Initialisation du SchoolProvider optimisé..."),
                           QStringLiteral("✅ SchoolProvider optimisé initialisé avec succès"));
    co_return this;
}

QCoro::Task<QList<School>> SchoolProvider::remoteRead()
{
    log(QStringLiteral("🔍 Firestore n'est plus utilisé, utilisation du cache local"));
    // An empty list and not an error, so code awaiting this has to accept that nothing came.
    co_return QList<School>();
}

QCoro::Task<QList<School>> SchoolProvider::fetchSchools(bool forceRefresh)
{
    const qint64 started = m_options.clock.elapsedMs();
    try {
        // Without a monitor the fetch cannot be measured, so this goes straight to the handler and
        // the cached list is used.
        if (!m_monitor)
            throw ServiceNotFound(QStringLiteral("PerformanceMonitor"));
        std::function<QCoro::Task<QList<School>>()> op = [this, forceRefresh]() { return cacheOrRemote(forceRefresh); };
        QList<School> result = co_await m_monitor->measureOperation<QList<School>>(op, QStringLiteral("school_fetch"));
        m_items = result;
        m_isLoaded = true;
        log(QStringLiteral("📚 %1 écoles chargées en %2ms").arg(result.size()).arg(m_options.clock.elapsedMs() - started));
        co_return result;
    } catch (const std::exception &e) {
        log(QStringLiteral("❌ Erreur lors du chargement des écoles: ") + QString::fromUtf8(e.what()));
    }
    // Awaited after the handler because co_await is not allowed inside it. Without a cache the
    // result is empty, and m_items is overwritten in either case.
    QList<School> stored;
    if (m_cache)
        stored = co_await m_cache->getCachedOnly<School>(cacheKey(), reader());
    m_items = stored;
    co_return stored;
}

} // namespace app
