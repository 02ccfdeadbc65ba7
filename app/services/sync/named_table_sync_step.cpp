/*
 * Turns a short description of a table of named rows into the full configuration of the general
 * table step, then runs that step under the current run's fence. The part of its own is the push
 * plan, which sends the name and, for a creation, the establishment.
 */
#include "app/services/sync/named_table_sync_step.h"

#include "app/services/sync/sync_push_plans.h"
#include "app/services/sync/table_sync_step.h"


namespace app {

namespace {

// A creation names its establishment; an update sends the name only.
std::optional<PushPlan> planNamedRow(const QString &resource, const QVariantMap &row, PushKind kind)
{
    QJsonObject body;
    if (kind != PushKind::Deletion)
        body.insert(QStringLiteral("nom"), syncplans::columnText(row, "nom"));
    if (kind == PushKind::Creation && !row.value(QStringLiteral("instance_id")).isNull())
        body.insert(QStringLiteral("instance_id"), SyncExchange::idOf(row.value(QStringLiteral("instance_id"))));
    return syncplans::jsonPlan(kind, resource, syncplans::rowId(row), body, syncplans::columnText(row, "nom"));
}

} // namespace

NamedTableSyncStep::NamedTableSyncStep(StructureSyncSupport &support, Config config)
    : m_support(support)
{
    TableSyncConfig c;
    c.key = config.key;
    c.label = config.label;
    c.resource = config.resource;
    c.table = config.table;
    c.store = std::move(config.store);
    c.pullFirst = true;
    c.pullQuery = {{QStringLiteral("sort_field"), QStringLiteral("nom")},
                   {QStringLiteral("sort_direction"), QStringLiteral("asc")}};
    c.pullLeavesPendingRows = false;
    c.stopsRun = true;
    c.progressAtStart = 99;
    // Copied so that the lambda owns its text: config is gone once the constructor returns, while
    // the plan is still needed at each run.
    const QString resource = config.resource;
    c.planPush = syncplans::planned(
        [resource](const QVariantMap &row, PushKind kind) { return planNamedRow(resource, row, kind); });
    c.serverRow = syncplans::withRowInstance;
    c.serverRowWriter = writerOfJson(std::move(config.write));
    m_step = std::make_unique<TableSyncStep>(std::move(c), support.service(), support.client());
}

// Defined here, where TableSyncStep is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
NamedTableSyncStep::~NamedTableSyncStep() = default;

QCoro::Task<void> NamedTableSyncStep::run()
{
    co_await m_step->runStep(m_support.runFence());
}

} // namespace app
