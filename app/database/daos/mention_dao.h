#pragma once

#include "app/data/models/mention.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The mention bands of the grading scales (mentions).
class MentionDao : public SyncedDao<Mention>
{
public:
    explicit MentionDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<void> insertOrUpdate(Mention record, bool synced, bool fromServer = false) const;
    QCoro::Task<void> markAsSynced(qint64 id) const { return m_table.markAsSynced(id); }
    QCoro::Task<QList<Mention>> getUnsyncedMentions() const { return pending(false); }
    QCoro::Task<QList<Mention>> getUnsyncedDeletedMentions() const { return pending(true); }
    QCoro::Task<void> deleteMention(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> restoreMention(qint64 id, QString status) const { return m_table.restore(id, status); }
    QCoro::Task<void> markDeletedAndSynced(qint64 id) const { return m_table.markDeletedAndSynced(id); }
    QCoro::Task<void> deleteMentionPermanently(qint64 id) const { return m_table.deletePermanently(id); }
    QCoro::Task<std::optional<QString>> getMentionSyncStatus(qint64 id) const { return m_table.syncStatus(id); }
    QCoro::Task<std::optional<Mention>> getMentionById(qint64 id) const { return byId(id, false); }
    QCoro::Task<std::optional<Mention>> getMentionByIdIncludingDeleted(qint64 id) const { return byId(id, true); }
    QCoro::Task<QList<Mention>> getAllMentions(std::optional<qint64> instanceId) const { return ofInstance(instanceId); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }

    static Mention fromRow(const QVariantMap &row);
    static QVariantMap toRow(const Mention &record, bool synced);
};

} // namespace app
