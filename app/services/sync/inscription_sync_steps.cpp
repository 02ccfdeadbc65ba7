#include "app/services/sync/inscription_sync_steps.h"

#include "app/core/service_registry.h"
#include "app/services/inscriptions/inscription_api_service.h"
#include "app/services/sync/sync_rest_client.h"

namespace app {

InscriptionSyncSteps::InscriptionSyncSteps(SyncStepContext context)
    : m_context(context)
{
}

InscriptionSyncSteps::~InscriptionSyncSteps() = default;

TableSyncStep &InscriptionSyncSteps::tableStep()
{
    InscriptionApiService *wanted = ServiceRegistry::instance().findOrNull<InscriptionApiService>();
    if (!wanted || &wanted->database() != &m_context.database) {
        if (!m_ownService)
            m_ownService = std::make_unique<InscriptionApiService>(m_context.client.context(), &m_context.database);
        wanted = m_ownService.get();
    }
    if (!m_step || wanted != m_bound) {
        m_step = std::make_unique<TableSyncStep>(wanted->syncConfig(), m_context.service, m_context.client);
        m_bound = wanted;
    }
    return *m_step;
}

QList<SyncStep> InscriptionSyncSteps::steps()
{
    // No table: the queue's rows are sent by the service, not one by one.
    return {app::tableStep(InscriptionApiService::kStep, QString(), [this]() -> TableSyncStep & { return tableStep(); })};
}

} // namespace app
