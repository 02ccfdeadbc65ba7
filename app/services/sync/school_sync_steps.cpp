/*
 * Turns the establishments service into a table step by filling a configuration with callbacks
 * into that service. tableStep() picks the service for this run's database and binds the step to
 * it. For each waiting row the step asks planSchoolRow() for a request, and pushSchoolSets()
 * follows the pushes.
 */
#include "app/services/sync/school_sync_steps.h"

#include "app/core/service_registry.h"
#include "app/database/daos/school_dao.h"
#include "app/services/schools/school_api_service.h"
#include "app/services/sync/sync_rest_client.h"

#include <functional>

namespace app {

namespace {

// With no default label, a compiler can warn when a PushKind is added and not handled here;
// Creation leaves the switch to share the final return.
SchoolApiService::RowPass schoolRowPass(PushKind kind)
{
    switch (kind) {
    case PushKind::Deletion:
        return SchoolApiService::RowPass::Deletion;
    case PushKind::Update:
        return SchoolApiService::RowPass::Update;
    case PushKind::Creation:
        break;
    }
    return SchoolApiService::RowPass::Creation;
}

// Without a request from the service there is no plan for the row. The label is the trimmed name,
// or the id when that is blank: " Lycée A " gives "Lycée A", while an empty name on row -3 gives
// "#-3".
QCoro::Task<std::optional<PushPlan>> planSchoolRow(SchoolApiService *service, QVariantMap row, PushKind kind)
{
    std::optional<HttpRequest> request = co_await service->pushRequest(row, schoolRowPass(kind));
    if (!request)
        co_return std::nullopt;
    PushPlan plan;
    plan.request = std::move(*request);
    const QString name = row.value(QStringLiteral("nom")).toString().trimmed();
    plan.label = name.isEmpty() ? QStringLiteral("#") + row.value(QStringLiteral("id")).toString() : name;
    co_return plan;
}

QCoro::Task<void> pushSchoolSets(SchoolApiService *service, SyncFence fence)
{
    // Named first: a temporary in the awaited call is not left to GCC 12.
    std::function<bool()> stillValid = [fence]() { return fence.stillValid(); };
    // The validity check goes in as a function holding its own copy of the fence, so the service
    // can ask again between requests instead of relying on one early answer.
    co_await service->pushPendingSets(stillValid, fence.sendable());
}

} // namespace

SchoolSyncSteps::SchoolSyncSteps(SyncStepContext context)
    : m_context(context)
{
}

SchoolSyncSteps::~SchoolSyncSteps() = default;

// The table pointer and the callbacks refer to `service` without owning it, so it must outlive the
// configuration and every step built from it.
TableSyncConfig SchoolSyncSteps::configFor(SchoolApiService &service)
{
    SchoolApiService *schools = &service;
    TableSyncConfig c;
    c.key = QStringLiteral("schools");
    c.resource = SchoolApiService::kResource;
    c.label = QStringLiteral("écoles");
    c.table = &schools->schoolDao().table();
    c.store = [schools](QJsonObject json, bool fromServer) {
        return schools->storeListedSchool(std::move(json), fromServer);
    };
    // Pushed first, then every page of the establishments (they span every
    // establishment: no instance filter).
    c.pullFirst = false;
    c.pullPageSize = SchoolApiService::kSyncPageSize;
    c.pullWithInstance = false;
    c.recordFailures = true;
    c.refusedDeletionRestores = true;
    c.planPush = [schools](QVariantMap row, PushKind kind) { return planSchoolRow(schools, std::move(row), kind); };
    c.serverRow = [](const QVariantMap &row, QJsonObject data) {
        return SchoolApiService::serverRowOf(row, std::move(data));
    };
    c.serverRowWriter = [schools](QJsonObject json) { return readyWrite(schools->serverRowWrite(std::move(json))); };
    c.afterPush = std::bind_front(&pushSchoolSets, schools);
    return c;
}

TableSyncStep &SchoolSyncSteps::tableStep()
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    SchoolApiService *registered = registry.findOrNull<SchoolApiService>();
    SchoolApiService *wanted = nullptr;
    if (!registered) {
        // The screens and the step share one service: made and registered
        // here when nothing did it before.
        auto made = std::make_unique<SchoolApiService>(m_context.client.context(), &m_context.database);
        // The pointer is taken before the move, since `made` is empty once the registry owns the
        // service.
        registered = made.get();
        registry.put<SchoolApiService>(std::move(made));
    }
    // A service registered over another database would read and write that one, so this run then
    // uses an instance of its own, created once and kept.
    if (&registered->database() == &m_context.database) {
        wanted = registered;
    } else {
        if (!m_ownService)
            m_ownService = std::make_unique<SchoolApiService>(m_context.client.context(), &m_context.database);
        wanted = m_ownService.get();
    }
    // The step is kept between calls while the service stays the same. A different service
    // replaces it, which ends any reference returned before.
    if (!m_step || wanted != m_bound) {
        m_step = std::make_unique<TableSyncStep>(configFor(*wanted), m_context.service, m_context.client);
        m_bound = wanted;
    }
    return *m_step;
}

QList<SyncStep> SchoolSyncSteps::steps()
{
    // The step is resolved through a function, so a service registered after this list was built
    // is still picked up.
    return {app::tableStep(kStep, SchoolApiService::kTable, [this]() -> TableSyncStep & { return tableStep(); })};
}

} // namespace app
