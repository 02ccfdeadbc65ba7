#include "app/services/sync/annee_sync_step.h"

#include "app/core/service_registry.h"
#include "app/data/models/annee.h"
#include "app/services/annees/annee_api_service.h"
#include "app/services/sync/sync_rest_client.h"
#include "app/services/sync/sync_service.h"

#include <stdexcept>

namespace app {

AnneeSyncStep::AnneeSyncStep(StructureSyncSupport &support, const AnneeDao &)
    : m_support(support)
{
}

AnneeSyncStep::~AnneeSyncStep() = default;

QList<int> AnneeSyncStep::convertMonthNamesToIds(const QStringList &names)
{
    return AnneeApiService::convertMonthNamesToIds(names);
}

QStringList AnneeSyncStep::convertMonthIdsToNames(const QList<int> &ids)
{
    return AnneeApiService::convertMonthIdsToNames(ids);
}

std::optional<Annee> AnneeSyncStep::parseAnneeFromApi(const QJsonObject &json)
{
    return AnneeApiService::parseAnneeFromApi(json);
}

AnneeApiService &AnneeSyncStep::yearService()
{
    AnneeApiService *registered = nullptr;
    try {
        registered = ServiceRegistry::instance().findOrNull<AnneeApiService>();
    } catch (...) {
        registered = nullptr;
    }
    if (registered && &registered->database() == &m_support.database())
        return *registered;
    if (!m_ownService)
        m_ownService = std::make_unique<AnneeApiService>(m_support.client().context(), &m_support.database());
    return *m_ownService;
}

QCoro::Task<void> AnneeSyncStep::run(SyncFence fence)
{
    SyncService &service = m_support.service();
    try {
        service.setProgress(75);
        service.setStatus(QStringLiteral("syncing_annees"));
        SyncExchange::log(QStringLiteral("🔄 SyncService: Début de la synchronisation des années scolaires..."));
        service.setProgress(90);
        service.setStatus(QStringLiteral("pulling_annees"));
        const AnneeApiService::StillValid stillValid = [fence]() { return fence.stillValid(); };
        const QList<AnneeApiService::PushedYear> pushed = co_await yearService().syncAnnees(stillValid);
        service.setProgress(77);
        service.setStatus(QStringLiteral("pushing_annees"));
        for (const AnneeApiService::PushedYear &year : pushed)
            if (year.outcome.refused())
                service.recordPushResult(year.result, year.label, year.id, QStringLiteral("annees"));
        service.setProgress(95);
        SyncExchange::log(QStringLiteral("✅ SyncService: Synchronisation des années scolaires terminée"));
    } catch (const std::exception &e) {
        SyncExchange::log(QStringLiteral("❌ SyncService: Erreur lors de la synchronisation des années scolaires - %1")
                              .arg(QString::fromUtf8(e.what())));
        throw;
    }
}

QCoro::Task<WriteOutcome> AnneeSyncStep::pushRow(SyncFence fence, QVariant id)
{
    const AnneeApiService::StillValid stillValid = [fence]() { return fence.stillValid(); };
    WriteOutcome outcome = co_await yearService().pushAnneeRow(id, stillValid);
    co_return outcome;
}

} // namespace app
