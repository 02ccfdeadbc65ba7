/*
 * Supplies the work behind the start-up phases as static functions, which StartupSteps::defaults()
 * binds into the table that StartupSequence runs in order. The base step opens the local database,
 * the service rows are handed over without being run, and the legacy step fills the service
 * registry with providers, then with the repositories built on them. The preload step looks those
 * providers up again in the registry, which is the state the steps share, so it has to run after
 * them.
 */
#include "app/startup/service_initializer.h"

#include "app/shell/my_app.h"
#include "app/startup/app_pages.h"
#include "app/startup/local_data_error_app.h"
#include "app/core/service_registry.h"
#include "app/database/app_database.h"
#include "app/legacy/providers/annee_provider.h"
#include "app/legacy/providers/extended_user_provider.h"
#include "app/legacy/providers/mock_data_provider.h"
#include "app/legacy/providers/role_provider.h"
#include "app/legacy/providers/school_provider.h"
#include "app/legacy/repositories/annee_repository.h"
#include "app/legacy/repositories/data_repository.h"
#include "app/legacy/repositories/school_repository.h"
#include "app/services/auth_service.h"
#include "app/legacy/cache/cache_manager.h"
#include "app/services/http/trust_roots.h"

#include <memory>

namespace app {

QCoro::Task<> ServiceInitializer::initializeBase()
{
    // The menu and the pending-changes view read what the features declare.
    AppPages::installDeclarations();

    // Extra TLS roots for every HTTP client; a root that cannot be read is skipped.
    TrustRoots::loadExtraRootCertificatesImpl();

    // Opened and checked now: a file that cannot be read or written stops
    // start-up on its own screen instead of failing every later save.
    co_await openLocalDatabaseOrThrow(AppDatabase::instance());
    // Reached only when the database can be used: a LocalDataUnreadable leaves this coroutine
    // before the line is written and selects the local-data screen in
    // StartupSequence::presentFailure.
    startupLog(QStringLiteral("✅ SQLite initialisé"));
}

std::vector<ServiceRow> ServiceInitializer::serviceRows()
{
    // The rows are only listed here; StartupSequence::initializeServices decides which of them run
    // and absorbs the failure of a row's run.
    return AppPages::startupRows();
}

QCoro::Task<> ServiceInitializer::providersAndRepositories()
{
    auto &registry = ServiceRegistry::instance();
    {
        // init() is awaited before put(), so code that finds the provider gets a started one. If
        // init() throws, the unique_ptr frees the provider, nothing is registered, and phase 3
        // fails.
        auto provider = std::make_unique<MockDataProvider>();
        co_await provider->init();
        registry.put<MockDataProvider>(std::move(provider));
        startupLog(QStringLiteral("✅ MockDataProvider initialisé"));
    }
    {
        auto provider = std::make_unique<SchoolProvider>();
        co_await provider->init();
        registry.put<SchoolProvider>(std::move(provider));
        startupLog(QStringLiteral("✅ SchoolProvider initialisé"));
    }
    registry.put<RoleProvider>(std::make_unique<RoleProvider>());
    startupLog(QStringLiteral("✅ RoleProvider initialisé"));
    {
        auto provider = std::make_unique<AnneeProvider>();
        co_await provider->init();
        registry.put<AnneeProvider>(std::move(provider));
        startupLog(QStringLiteral("✅ AnneeProvider initialisé"));
    }
    // Registered when its start ends; start-up goes on meanwhile.
    [](ServiceRegistry &r) -> QCoro::Task<> {
        // The registry comes in as a parameter rather than a capture: the lambda object is a
        // temporary that is gone after the first suspension, while the coroutine frame keeps its
        // parameters. A std::exception ends here without a log line, because nobody awaits this
        // task.
        try {
            co_await r.putAsync<ExtendedUserProvider>([]() -> QCoro::Task<std::unique_ptr<ExtendedUserProvider>> {
                auto provider = std::make_unique<ExtendedUserProvider>();
                co_await provider->init();
                co_return provider;
            });
        } catch (const std::exception &) {
        }
    }(registry);
    // Says only that the start was launched; the provider may still be starting, or may have
    // failed.
    startupLog(QStringLiteral("✅ ExtendedUserProvider programmé"));

    // Has to follow the registrations above, since the repositories receive their provider
    // pointers at construction.
    auto data = std::make_unique<DataRepository>(registry.find<MockDataProvider>());
    auto schools = std::make_unique<SchoolRepository>(registry.find<SchoolProvider>());
    auto annees = std::make_unique<AnneeRepository>(registry.find<AnneeProvider>());
    registry.put<DataRepository>(std::move(data));
    registry.put<SchoolRepository>(std::move(schools));
    registry.put<AnneeRepository>(std::move(annees));
    startupLog(QStringLiteral("✅ Repositories initialisés"));
}

QCoro::Task<> ServiceInitializer::setupPreloadCallbacks()
{
    try {
        auto &registry = ServiceRegistry::instance();
        // The two providers come from the step before, but CacheManager is not registered there.
        // Without any one of the three, the preload is left out with a warning and start-up goes
        // on.
        if (!registry.isRegistered<CacheManager>() || !registry.isRegistered<SchoolProvider>()
            || !registry.isRegistered<AnneeProvider>()) {
            startupLog(QStringLiteral("⚠️ Services requis non disponibles pour le préchargement"));
            co_return;
        }
        auto *cache = registry.find<CacheManager>();
        auto *schools = registry.find<SchoolProvider>();
        auto *annees = registry.find<AnneeProvider>();
        // Schools and years each have their own key under the schools'
        // data type, so neither list is ever stored as the other.
        cache->registerPreloadCallback(CacheDataType::schools, [schools]() -> QCoro::Task<CacheManager::Items> {
            // The captured pointer lives in the callback object, not in the coroutine frame, so
            // both that object and the provider must outlive the fetch.
            CacheManager::Items items;
            const QList<School> list = co_await schools->fetchSchools(true);
            for (const School &s : list)
                items.append(s.toJson());
            co_return items;
        });
        cache->registerPreloadCallback(CacheDataType::schools, QStringLiteral("annees"),
                                       [annees]() -> QCoro::Task<CacheManager::Items> {
                                           CacheManager::Items items;
                                           const QList<Annee> years = co_await annees->fetchAnnees();
                                           for (const Annee &a : years)
                                               items.append(a.toJson());
                                           co_return items;
                                       });
        // Comes after both registrations, so that the preload can find the two callbacks. It is
        // not awaited, so the line below reports the set-up and not loaded data.
        cache->preloadPriorityData();
        startupLog(QStringLiteral("✅ Callbacks de préchargement configurés"));
    } catch (const std::exception &e) {
        startupLog(QStringLiteral("⚠️ Erreur lors de la configuration du préchargement: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> ServiceInitializer::init()
{
    // Already registered by its start-up row: this instance is started, then discarded.
    RegistryOptions transient;
    // Must be set before putAsync, which receives these options along with the factory.
    transient.permanent = false;
    co_await ServiceRegistry::instance().putAsync<AuthService>(
        []() -> QCoro::Task<std::unique_ptr<AuthService>> {
            auto service = std::make_unique<AuthService>();
            co_await service->init();
            co_return service;
        },
        transient);
}

StartupSteps StartupSteps::defaults()
{
    StartupSteps steps;
    steps.initializeBase = &ServiceInitializer::initializeBase;
    steps.serviceRows = &ServiceInitializer::serviceRows;
    steps.providersAndRepositories = &ServiceInitializer::providersAndRepositories;
    steps.setupPreloadCallbacks = &ServiceInitializer::setupPreloadCallbacks;
    steps.serviceInitializer = &ServiceInitializer::init;
    // Builds a new root at each call, so a restart never reuses an old widget. The quit step stays
    // empty, which makes the local-data screen fall back to QCoreApplication::quit().
    steps.makeRoot = []() -> QWidget * { return new MyApp(AppPages::routes()); };
    return steps;
}

} // namespace app
