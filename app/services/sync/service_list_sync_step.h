#pragma once

#include "app/services/sync/structure_sync_support.h"

#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace app {

class SyncedTable;
class TableSyncStep;

// Evaluation planning and school events, on the row-table shape
// (TableSyncStep): the pending rows are pushed (an update answered 404 is
// made again), then the back end's list is stored under the conflict rule.
// A failure never stops the run.
class ServiceListSyncStep
{
public:
    struct Config
    {
        QString key;      // "planification_evaluations": status values, failure-log category
        QString resource; // "/planification-evaluations"
        const SyncedTable *table = nullptr;
        std::function<QCoro::Task<void>(QJsonObject json, bool fromServer)> store;
        // The synchronous write of the back end's answer to a push.
        StructureSyncSupport::WriteJson write;
        QStringList fields; // columns sent on create and update
        QString doneLine;   // console line at the end
        QString errorLine;  // no longer printed: the push and the pull log their own failures
    };

    ServiceListSyncStep(StructureSyncSupport &support, Config config);
    ~ServiceListSyncStep();

    QCoro::Task<void> run();
    // The row-table step it configured, for the engine's table-step helper.
    TableSyncStep &step() { return *m_step; }

private:
    StructureSyncSupport &m_support;
    std::unique_ptr<TableSyncStep> m_step;
};

} // namespace app
