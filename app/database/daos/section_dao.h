#pragma once

#include "app/data/models/section.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The sections table with their session codes; an existing row is updated
// in place.
class SectionDao : public SyncedDao<Section>
{
public:
    explicit SectionDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<void> insertOrUpdate(Section section, bool synced, bool fromServer = false) const;
    QCoro::Task<QList<Section>> getUnsyncedSections() const { return pending(false); }
    QCoro::Task<QList<Section>> getUnsyncedDeletedSections() const { return pending(true); }
    QCoro::Task<void> deleteSection(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> restoreSection(qint64 id, QString status) const { return m_table.restore(id, status); }
    QCoro::Task<void> markDeletedAndSynced(qint64 id) const { return m_table.markDeletedAndSynced(id); }
    QCoro::Task<void> deleteSectionPermanently(qint64 id) const { return m_table.deletePermanently(id); }
    QCoro::Task<std::optional<QString>> getSectionSyncStatus(qint64 id) const { return m_table.syncStatus(id); }
    QCoro::Task<std::optional<Section>> getSectionById(qint64 id) const { return byId(id, false); }
    QCoro::Task<std::optional<Section>> getSectionByIdIncludingDeleted(qint64 id) const { return byId(id, true); }
    QCoro::Task<QList<Section>> getAllSections(std::optional<qint64> instanceId) const { return ofInstance(instanceId); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }
    // Another live section of the establishment with this name (blanks and
    // ASCII case aside), cycle and class.
    QCoro::Task<bool> existsByNomAndCycle(std::optional<qint64> classeId, QString cycle,
                                          std::optional<qint64> excludeId, qint64 instanceId, QString nom) const;

    static Section fromRow(const QVariantMap &row);
    static QVariantMap toRow(const Section &section, bool synced);
};

} // namespace app
