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

InscriptionApiService &InscriptionSyncSteps::service()
{
    InscriptionApiService *registered = ServiceRegistry::instance().findOrNull<InscriptionApiService>();
    if (registered && &registered->database() == &m_context.database)
        return *registered;
    if (!m_ownService)
        m_ownService = std::make_unique<InscriptionApiService>(m_context.client.context(), &m_context.database);
    return *m_ownService;
}

QList<SyncStep> InscriptionSyncSteps::steps()
{
    SyncStep step;
    step.name = InscriptionApiService::kStep;
    step.run = [this](SyncFence fence) -> QCoro::Task<SyncStepResult> {
        const QVariantMap result = co_await service().synchronise();
        if (!fence.stillValid())
            co_return SyncStepResult::cancelled();
        if (!result.value(QStringLiteral("success")).toBool() &&
            result.value(QStringLiteral("message")).toString() != QLatin1String("Hors ligne"))
            co_return SyncStepResult::failed(result.value(QStringLiteral("message")).toString());
        co_return SyncStepResult::ok();
    };
    return {step};
}

} // namespace app
