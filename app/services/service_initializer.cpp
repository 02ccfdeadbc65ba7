#include "service_initializer.h"

#include "app/app_root/my_app.h"
#include "app/core/service_registry.h"
#include "app/database/app_database.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/http/trust_roots.h"
#include "app/services/language/language_service.h"
#include "app/services/session/jwt_api_service.h"

#include <memory>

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

namespace {

template<class T>
std::function<bool()> registeredTest()
{
    return []() { return ServiceRegistry::instance().isRegistered<T>(); };
}

} // namespace

std::vector<ServiceRow> ServiceInitializer::serviceRows()
{
    // Each later service joins this list at its place in the order.
    std::vector<ServiceRow> rows;

    rows.push_back({QStringLiteral("ConnectivityService"), registeredTest<ConnectivityService>(), false,
                    []() -> QCoro::Task<> {
                        auto service = std::make_unique<ConnectivityService>();
                        co_await service->onInit();
                        ServiceRegistry::instance().put<ConnectivityService>(std::move(service));
                    },
                    {}});

    rows.push_back({QStringLiteral("JwtApiService"), registeredTest<JwtApiService>(), false,
                    []() -> QCoro::Task<> {
                        auto service = std::make_unique<JwtApiService>();
                        co_await service->onInit();
                        ServiceRegistry::instance().put<JwtApiService>(std::move(service));
                    },
                    {}});

    // Registered before its saved language is read: the registry starts it,
    // and the root shows French until then.
    rows.push_back({QStringLiteral("LanguageService"), registeredTest<LanguageService>(), true,
                    []() -> QCoro::Task<> {
                        RegistryOptions options;
                        options.permanent = false;
                        co_await ServiceRegistry::instance().putAsync<LanguageService>(
                            []() -> QCoro::Task<std::unique_ptr<LanguageService>> {
                                co_return std::make_unique<LanguageService>(AppLocale::frFR());
                            },
                            options);
                    },
                    {}});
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
