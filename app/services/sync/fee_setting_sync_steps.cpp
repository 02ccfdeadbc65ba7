/*
 * Provides three table steps, for payment parameters, supplies fees and tuition settings, in that
 * order. All three go through one template, which finds the fee service for the run's database and
 * keeps a built step in a slot of its own. The slots share only the run's context, so a change of
 * one service rebuilds one step.
 */
#include "app/services/sync/fee_setting_sync_steps.h"

#include "app/core/service_registry.h"
#include "app/database/app_database.h"
#include "app/services/frais_fournitures/frais_fourniture_api_service.h"
#include "app/services/parametres_frais_scolarite/parametre_frais_scolarite_api_service.h"
#include "app/services/parametres_paiement/parametre_paiement_api_service.h"
#include "app/services/sync/sync_rest_client.h"

namespace app {

namespace {

template<class Service>
Service *registeredFeeServiceOn(AppDatabase &database)
{
    Service *registered = ServiceRegistry::instance().findOrNull<Service>();
    // A registered service on another database gives null, which sends stepOn to the slot's own
    // service.
    if (registered)
        return &registered->database() == &database ? registered : nullptr;
    if (&database != &AppDatabase::instance())
        return nullptr;
    return &Service::ensureRegistered();
}

} // namespace

FeeSettingSyncSteps::FeeSettingSyncSteps(SyncStepContext context)
    : m_context(context)
{
}

FeeSettingSyncSteps::~FeeSettingSyncSteps() = default;

template<class Service>
TableSyncStep &FeeSettingSyncSteps::stepOn(ServiceStep<Service> &slot)
{
    Service *service = registeredFeeServiceOn<Service>(m_context.database);
    if (!service) {
        // The private service is made once and kept, even if a registered one takes over later.
        if (!slot.own)
            slot.own = std::make_unique<Service>(m_context.client.context(), &m_context.database);
        service = slot.own.get();
    }
    if (!slot.step || slot.builtOn.data() != service) {
        const SyncRestClient *client = &m_context.client;
        // The establishment is read from the client at each call, not copied here: the step may be
        // kept for several runs, and a stored value would still name the first run's
        // establishment.
        auto runInstance = [client]() { return client->runFence().instanceId(); };
        slot.step = std::make_unique<TableSyncStep>(service->syncConfig(runInstance), m_context.service, m_context.client);
        slot.builtOn = service;
    }
    return *slot.step;
}

QList<SyncStep> FeeSettingSyncSteps::steps()
{
    return {tableStep(ParametrePaiementApiService::kStep, ParametrePaiementApiService::kTable,
                      [this]() -> TableSyncStep & { return stepOn(m_paiement); }),
            tableStep(FraisFournitureApiService::kStep, FraisFournitureApiService::kTable,
                      [this]() -> TableSyncStep & { return stepOn(m_fournitures); }),
            tableStep(ParametreFraisScolariteApiService::kStep, ParametreFraisScolariteApiService::kTable,
                      [this]() -> TableSyncStep & { return stepOn(m_scolarite); })};
}

} // namespace app
