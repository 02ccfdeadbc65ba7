#pragma once

#include "app/data/models/planification_evaluation_item.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The planned evaluations (planification_evaluations).
class PlanificationEvaluationDao : public SyncedDao<PlanificationEvaluationItem>
{
public:
    explicit PlanificationEvaluationDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    // The record's own establishment is written; a record without uuid gets
    // "local-" and its id.
    QCoro::Task<bool> insertOrUpdate(PlanificationEvaluationItem item, bool synced, bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, PlanificationEvaluationItem item, bool synced, bool fromServer = false) const;
    // Live evaluations of the establishment by date; none without one.
    QCoro::Task<QList<PlanificationEvaluationItem>> query(std::optional<qint64> classeId,
                                                          std::optional<qint64> instanceId,
                                                          std::optional<QString> type) const;

    static PlanificationEvaluationItem fromRow(const QVariantMap &row);
    static QVariantMap toRow(const PlanificationEvaluationItem &item, bool synced);
};

} // namespace app
