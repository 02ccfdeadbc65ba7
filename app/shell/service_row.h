#pragma once

#include "app/core/service_registry.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace app {

// The start-up order of the long-lived services, in one list: a feature's
// row names its place and the rows run sorted by it.
enum class StartupPlace {
    Unplaced = 0,
    CacheManager = 10,
    PerformanceMonitor = 20,
    PreloadService = 30,
    OptimizedSyncService = 40,
    ConnectivityService = 50,
    JwtApiService = 60,
    UserApiService = 70,
    AnneeApiService = 80,
    SchoolApiService = 85,
    ParametrePaiementApiService = 90,
    LanguageService = 100,
    ThemeModeService = 110,
    ParametreFraisScolariteApiService = 120,
    ClasseApiService = 130,
    MatiereApiService = 140,
    CourApiService = 150,
    EleveApiService = 160,
    InscriptionApiService = 170,
    RoleApiService = 180,
    PermissionApiService = 190,
    GroupeApiService = 200,
    AvanceSalaireApiService = 210,
    SyncService = 220,
    ApiService = 230,
    AuthService = 240,
    ParametreAppApiService = 250,
    ThemeService = 260,
    AppUpdateService = 270,
    WebDesktopDownloadService = 280,
    AIAssistantApiService = 290,
    AIAssistantController = 300,
    StatisticsService = 310,
};

// One row of the start-up's service phase: constructs, starts and registers
// one long-lived service. A row whose type is registered already is skipped.
struct ServiceRow {
    QString typeName;
    // Empty: the row has no is-registered test and always runs.
    std::function<bool()> isRegistered;
    // A skipped silent row writes no line.
    bool silent = false;
    std::function<QCoro::Task<>()> run;
    // Runs after the row failed and its line was written.
    std::function<void()> afterFailure;
    StartupPlace place = StartupPlace::Unplaced;
};

// The usual row: construct S, await its onInit and register it; skipped
// when S is registered already.
template<class S>
ServiceRow onInitServiceRow(const char *typeName, StartupPlace place)
{
    ServiceRow row;
    row.typeName = QString::fromLatin1(typeName);
    row.isRegistered = []() { return ServiceRegistry::instance().isRegistered<S>(); };
    row.run = []() -> QCoro::Task<> {
        auto service = std::make_unique<S>();
        co_await service->onInit();
        ServiceRegistry::instance().put<S>(std::move(service));
    };
    row.place = place;
    return row;
}

} // namespace app
