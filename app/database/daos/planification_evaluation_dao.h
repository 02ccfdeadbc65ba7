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
    QCoro::Task<void> insertOrUpdate(PlanificationEvaluationItem item, bool synced, bool fromServer = false) const;
    QCoro::Task<std::optional<PlanificationEvaluationItem>> getById(qint64 id) const { return byId(id, false); }
    QCoro::Task<std::optional<PlanificationEvaluationItem>> getByIdIncludingDeleted(qint64 id) const { return byId(id, true); }
    QCoro::Task<QList<PlanificationEvaluationItem>> getUnsynced() const { return pending(false); }
    QCoro::Task<QList<PlanificationEvaluationItem>> getUnsyncedDeleted() const { return pending(true); }
    QCoro::Task<qint64> countUnsynced() const { return m_table.countUnsynced(); }
    QCoro::Task<void> markAsSynced(qint64 id) const { return m_table.markAsSynced(id); }
    QCoro::Task<void> deletePlanification(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> deletePermanently(qint64 id) const { return m_table.deletePermanently(id); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }
    // Live evaluations of the establishment by date; none without one.
    QCoro::Task<QList<PlanificationEvaluationItem>> query(std::optional<qint64> classeId,
                                                          std::optional<qint64> instanceId,
                                                          std::optional<QString> type) const;

    static PlanificationEvaluationItem fromRow(const QVariantMap &row);
    static QVariantMap toRow(const PlanificationEvaluationItem &item, bool synced);
};

} // namespace app
