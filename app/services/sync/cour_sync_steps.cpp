/*
 * Supplies the sync run with a single table step configured by a course service that works on the
 * run's own database. The service is looked up inside the callback given to tableStep, so one
 * registered or replaced after the list was built is still picked up. The built step is kept while
 * that service remains the same object and is rebuilt otherwise.
 */
#include "app/services/sync/cour_sync_steps.h"

#include "app/core/service_registry.h"
#include "app/database/app_database.h"
#include "app/services/cours/cour_api_service.h"
#include "app/services/sync/sync_rest_client.h"

namespace app {

namespace {

CourApiService *registeredCourServiceOn(AppDatabase &database)
{
    CourApiService *registered = ServiceRegistry::instance().findOrNull<CourApiService>();
    // A service bound to another database counts as none, since its writes would land outside this
    // run's data.
    if (registered)
        return &registered->database() == &database ? registered : nullptr;
    if (&database != &AppDatabase::instance())
        return nullptr;
    return &CourApiService::ensureRegistered();
}

} // namespace

CourSyncSteps::CourSyncSteps(SyncStepContext context)
    : m_context(context)
{
}

CourSyncSteps::~CourSyncSteps() = default;

CourApiService &CourSyncSteps::courService()
{
    if (CourApiService *registered = registeredCourServiceOn(m_context.database))
        return *registered;
    if (!m_ownService)
        m_ownService = std::make_unique<CourApiService>(m_context.client.context(), &m_context.database);
    return *m_ownService;
}

TableSyncStep &CourSyncSteps::courStep()
{
    CourApiService &service = courService();
    // The guarded pointer reads null once the service is destroyed, so a new service at the same
    // address still forces a rebuild.
    if (!m_step || m_builtOn.data() != &service) {
        m_step = std::make_unique<TableSyncStep>(service.syncConfig(), m_context.service, m_context.client);
        m_builtOn = &service;
    }
    return *m_step;
}

QList<SyncStep> CourSyncSteps::steps()
{
    return {tableStep(CourApiService::kStep, CourApiService::kTable,
                      [this]() -> TableSyncStep & { return courStep(); })};
}

} // namespace app
