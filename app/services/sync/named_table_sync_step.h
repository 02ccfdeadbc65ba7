#pragma once

#include "app/services/sync/structure_sync_support.h"

#include <QJsonObject>

#include <functional>
#include <memory>

namespace app {

class SyncedTable;
class TableSyncStep;

// Subjects: named rows of the establishment, on the row-table
// shape (TableSyncStep). Pull first under the conflict rule, then deletions
// and changes; an update answered 404 becomes a creation; a creation lost
// on the way is found again by its name.
class NamedTableSyncStep
{
public:
    // The family's own wording of single rows. No longer printed (the row
    // shape prints the common lines); kept while the structure family fills it.
    struct Texts
    {
        QString pullOffline, pullNoToken;
        QString parseError;
        QString localDeleted, deleted, deleteError;
        QString updated, waiting, absent;
        QString updateFailed, rowError;
        QString created, createWaiting, createFailed;
        QString linking, linked;
    };
    struct Config
    {
        QString key;      // "groupes": status values and failure-log category
        QString label;    // "matières": the console's plural
        QString resource; // "/groupes"
        const SyncedTable *table = nullptr;
        std::function<QCoro::Task<void>(QJsonObject json, bool fromServer)> store;
        // The synchronous write of the back end's answer to a push.
        StructureSyncSupport::WriteJson write;
        Texts texts;
    };

    NamedTableSyncStep(StructureSyncSupport &support, Config config);
    ~NamedTableSyncStep();

    // Stops the run on an escaping failure.
    QCoro::Task<void> run();
    // The row-table step it configured, for the engine's table-step helper.
    TableSyncStep &step() { return *m_step; }

private:
    StructureSyncSupport &m_support;
    std::unique_ptr<TableSyncStep> m_step;
};

} // namespace app
