#pragma once

#include "app/startup/startup_sequence.h"

#include <QCoroTask>

#include <vector>

namespace app {

// What start-up runs, phase by phase; the service rows are the ones the
// features declare (AppPages::startupRows), in feature order.
class ServiceInitializer {
public:
    // Phase 1: the features' declarations handed down, the TLS trust roots
    // and the local database.
    static QCoro::Task<> initializeBase();
    // Phase 2: the long-lived services, one guarded row each.
    static std::vector<ServiceRow> serviceRows();
    // Phase 3, before the preload set-up: legacy providers and repositories.
    static QCoro::Task<> providersAndRepositories();
    static QCoro::Task<> setupPreloadCallbacks();
    // Phase 3, last step: the additional services; its failure is tolerated.
    static QCoro::Task<> init();
};

} // namespace app
