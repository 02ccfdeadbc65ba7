/*
 * Turns a small Config into the TableSyncConfig of one TableSyncStep, built in the constructor and
 * run by run(). Pending rows become push plans through one shared function, which works on its own
 * copies of the resource and the field list. The fence is read at each run, not at construction.
 */
#include "app/services/sync/service_list_sync_step.h"

#include "app/services/sync/sync_push_plans.h"
#include "app/services/sync/table_sync_step.h"

namespace app {

namespace {

std::optional<PushPlan> planListedRow(const QString &resource, const QStringList &fields, const QVariantMap &row,
                                      PushKind kind)
{
    const QString titre = syncplans::columnText(row, "titre").trimmed();
    // A row with a blank titre is named by its id, so id 12 gives "#12".
    const QString label = titre.isEmpty() ? QStringLiteral("#") + syncplans::columnText(row, "id") : titre;
    const QJsonObject body = kind == PushKind::Deletion ? QJsonObject() : syncplans::columns(row, fields);
    return syncplans::jsonPlan(kind, resource, syncplans::rowId(row), body, label);
}

} // namespace

ServiceListSyncStep::ServiceListSyncStep(StructureSyncSupport &support, Config config)
    : m_support(support)
{
    TableSyncConfig c;
    c.key = config.key;
    c.label = QString(config.key).replace(QLatin1Char('_'), QLatin1Char(' '));
    c.resource = config.resource;
    c.table = config.table;
    c.store = std::move(config.store);
    c.pullLeavesPendingRows = false;
    c.successLine = config.doneLine;
    const QString resource = config.resource;
    const QStringList fields = config.fields;
    c.planPush = syncplans::planned([resource, fields](const QVariantMap &row, PushKind kind) {
        return planListedRow(resource, fields, row, kind);
    });
    c.serverRow = syncplans::withRowInstance;
    c.serverRowWriter = writerOfJson(std::move(config.write));
    m_step = std::make_unique<TableSyncStep>(std::move(c), support.service(), support.client());
}

// Defined here because destroying the unique_ptr needs the complete TableSyncStep, which the
// header only declares.
ServiceListSyncStep::~ServiceListSyncStep() = default;

QCoro::Task<void> ServiceListSyncStep::run()
{
    co_await m_step->runStep(m_support.runFence());
}

} // namespace app
