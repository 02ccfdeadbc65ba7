/*
 * Gives the sync run one students step, driven by the configuration of a students service bound to
 * the run's database. Each request for the step first settles which service applies, the
 * registered one or a private one, then builds the table step if that choice has changed.
 */
#include "app/services/sync/eleve_sync_steps.h"

#include "app/core/service_registry.h"
#include "app/database/app_database.h"
#include "app/services/eleves/eleve_api_service.h"
#include "app/services/sync/sync_rest_client.h"

namespace app {

EleveSyncSteps::EleveSyncSteps(SyncStepContext context)
    : m_context(context)
{
}

EleveSyncSteps::~EleveSyncSteps() = default;

TableSyncStep &EleveSyncSteps::tableStep()
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    EleveApiService *registered = registry.findOrNull<EleveApiService>();
    // Registering is limited to the program's database, so a run on another one leaves the
    // registry as it was.
    if (!registered && &m_context.database == &AppDatabase::instance())
        registered = &EleveApiService::ensureRegistered();
    EleveApiService *wanted = nullptr;
    // Databases are compared by address: the service must hold the very same object as the run.
    if (registered && &registered->database() == &m_context.database) {
        wanted = registered;
    } else {
        if (!m_ownService)
            m_ownService = std::make_unique<EleveApiService>(m_context.client.context(), &m_context.database);
        wanted = m_ownService.get();
    }
    if (!m_step || wanted != m_bound) {
        m_step = std::make_unique<TableSyncStep>(wanted->syncConfig(), m_context.service, m_context.client);
        m_bound = wanted;
    }
    return *m_step;
}

QList<SyncStep> EleveSyncSteps::steps()
{
    // No table: the step sends no single rows.
    return {app::tableStep(EleveApiService::kStep, QString(), [this]() -> TableSyncStep & { return tableStep(); })};
}

} // namespace app
