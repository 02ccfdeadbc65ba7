/*
 * Offers one table step for the establishment settings and keeps it tied to the right service: the
 * registered one when it works on this run's database, otherwise a private one made on first need.
 * The choice is made again at each use, so a service registered later is picked up.
 */
#include "app/services/sync/parametre_app_sync_steps.h"

#include "app/core/service_registry.h"
#include "app/database/app_database.h"
#include "app/services/config_app/parametre_app_api_service.h"
#include "app/services/sync/sync_rest_client.h"

namespace app {

namespace {

ParametreAppApiService *registeredSettingsServiceOn(AppDatabase &database)
{
    ParametreAppApiService *registered = ServiceRegistry::instance().findOrNull<ParametreAppApiService>();
    // A registered service on another database counts as none; null sends the caller to its own.
    if (registered)
        return &registered->database() == &database ? registered : nullptr;
    if (&database != &AppDatabase::instance())
        return nullptr;
    return &ParametreAppApiService::ensureRegistered();
}

} // namespace

ParametreAppSyncSteps::ParametreAppSyncSteps(SyncStepContext context)
    : m_context(context)
{
}

ParametreAppSyncSteps::~ParametreAppSyncSteps() = default;

ParametreAppApiService &ParametreAppSyncSteps::settingsService()
{
    if (ParametreAppApiService *registered = registeredSettingsServiceOn(m_context.database))
        return *registered;
    if (!m_ownService)
        m_ownService = std::make_unique<ParametreAppApiService>(m_context.client.context(), &m_context.database);
    return *m_ownService;
}

TableSyncStep &ParametreAppSyncSteps::settingsStep()
{
    ParametreAppApiService &service = settingsService();
    // The pointer becomes null when its service is destroyed, so a step built on a service that is
    // gone is replaced too.
    if (!m_step || m_builtOn.data() != &service) {
        m_step = std::make_unique<TableSyncStep>(service.syncConfig(), m_context.service, m_context.client);
        m_builtOn = &service;
    }
    return *m_step;
}

QList<SyncStep> ParametreAppSyncSteps::steps()
{
    return {tableStep(ParametreAppApiService::kStep, ParametreAppApiService::kTable,
                      [this]() -> TableSyncStep & { return settingsStep(); })};
}

} // namespace app
