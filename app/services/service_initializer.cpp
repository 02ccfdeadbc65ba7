#include "service_initializer.h"

#include "app/app_root/my_app.h"
#include "app/core/service_registry.h"
#include "app/database/app_database.h"
#include "app/services/http/trust_roots.h"

namespace app {

QCoro::Task<> ServiceInitializer::initializeBase()
{
    // Extra TLS roots for every HTTP client; a root that cannot be read is skipped.
    TrustRoots::loadExtraRootCertificatesImpl();

    // Without a local database the application works against the back end only.
    co_await AppDatabase::initializeLocalDatabase();
    startupLog(AppDatabase::isLocalDatabaseAvailable() ? QStringLiteral("✅ SQLite initialisé")
                                                       : QStringLiteral("ℹ️ SQLite local désactivé (API uniquement)"));
}

std::vector<ServiceRow> ServiceInitializer::serviceRows()
{
    std::vector<ServiceRow> rows;
    return rows;
}

QCoro::Task<> ServiceInitializer::providersAndRepositories()
{
    co_return;
}

QCoro::Task<> ServiceInitializer::setupPreloadCallbacks()
{
    // The schools and years preload needs the cache manager and both providers.
    startupLog(QStringLiteral("⚠️ Services requis non disponibles pour le préchargement"));
    co_return;
}

QCoro::Task<> ServiceInitializer::init()
{
    co_return;
}

StartupSteps StartupSteps::defaults()
{
    StartupSteps steps;
    steps.initializeBase = &ServiceInitializer::initializeBase;
    steps.serviceRows = &ServiceInitializer::serviceRows;
    steps.providersAndRepositories = &ServiceInitializer::providersAndRepositories;
    steps.setupPreloadCallbacks = &ServiceInitializer::setupPreloadCallbacks;
    steps.serviceInitializer = &ServiceInitializer::init;
    steps.makeRoot = []() -> QWidget * { return new MyApp(); };
    return steps;
}

} // namespace app
