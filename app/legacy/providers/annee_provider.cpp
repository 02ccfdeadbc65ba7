/*
 * Loads school years through the shared cached-list steps, with a remote side that yields an empty
 * list. init() runs the start sequence, while fetchAnnees() asks for a forced refresh.
 */
#include "app/legacy/providers/annee_provider.h"

namespace app {

AnneeProvider::AnneeProvider(Options options, QObject *parent)
    : QObject(parent)
    , CachedListProvider<Annee>(std::move(options))
{
}

QCoro::Task<AnneeProvider *> AnneeProvider::init()
{
    co_await startProvider(QStringLiteral("🚀 Initialisation du AnneeProvider..."),
                           QStringLiteral("✅ AnneeProvider initialisé avec succès"));
    co_return this;
}

QCoro::Task<QList<Annee>> AnneeProvider::remoteRead()
{
    log(QStringLiteral("🔍 Firestore n'est plus utilisé, utilisation du cache local"));
    co_return QList<Annee>();
}

// On failure, such as no cache manager, the caller gets an empty list, but m_items stays
// untouched, so annees() still returns the earlier years.
QCoro::Task<QList<Annee>> AnneeProvider::fetchAnnees()
{
    try {
        QList<Annee> result = co_await cacheOrRemote(true);
        m_items = result;
        m_isLoaded = true;
        co_return result;
    } catch (const std::exception &e) {
        log(QStringLiteral("❌ Erreur lors du chargement des années scolaires: ") + QString::fromUtf8(e.what()));
    }
    co_return QList<Annee>();
}

} // namespace app
