#pragma once

#include "app/services/sync/structure_sync_support.h"

#include <QJsonObject>
#include <QStringList>

#include <functional>

namespace app {

class SyncedTable;

// Evaluation planning and school events: the pending rows are pushed, then,
// when the back end can be used, its list is stored. A failure never stops
// the run.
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
        QString errorLine;  // console line of a failure, %1 the error
    };

    ServiceListSyncStep(StructureSyncSupport &support, Config config);

    QCoro::Task<void> run();
    QCoro::Task<void> push();
    QCoro::Task<void> pull();

private:
    QCoro::Task<void> pushDeletion(QVariantMap row);
    QCoro::Task<void> pushChange(QVariantMap row);
    QCoro::Task<void> create(QVariantMap row, qint64 localId, QJsonObject body);
    QString labelOf(const QVariantMap &row) const;

    StructureSyncSupport &m_support;
    Config m_config;
    // The run's fence, taken when the step starts.
    SyncFence m_fence;
};

} // namespace app
