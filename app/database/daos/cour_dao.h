#pragma once

#include "app/data/models/cour.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The timetable courses (cours). The record carries no dates or
// establishment: the row takes the establishment of the write and its time.
class CourDao : public SyncedDao<Cour>
{
public:
    explicit CourDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<void> insertOrUpdate(Cour cour, std::optional<qint64> instanceId, bool synced,
                                     bool fromServer = false) const;
    QCoro::Task<QList<Cour>> getUnsyncedCours() const { return pending(false); }
    QCoro::Task<QList<Cour>> getUnsyncedDeletedCours() const { return pending(true); }
    QCoro::Task<void> deleteCour(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> restoreCour(qint64 id, QString status) const { return m_table.restore(id, status); }
    QCoro::Task<void> markDeletedAndSynced(qint64 id) const { return m_table.markDeletedAndSynced(id); }
    QCoro::Task<void> deleteCourPermanently(qint64 id) const { return m_table.deletePermanently(id); }
    QCoro::Task<std::optional<QString>> getCourSyncStatus(qint64 id) const { return m_table.syncStatus(id); }
    QCoro::Task<std::optional<Cour>> getCourById(qint64 id) const { return byId(id, false); }
    QCoro::Task<std::optional<Cour>> getCourByIdIncludingDeleted(qint64 id) const { return byId(id, true); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }
    QCoro::Task<QList<Cour>> getAllCours(std::optional<qint64> classeId, std::optional<qint64> instanceId,
                                         std::optional<QString> jour, std::optional<qint64> utilisateurId) const;

    static Cour fromRow(const QVariantMap &row);
    static QVariantMap toRow(const Cour &cour, std::optional<qint64> instanceId, bool synced);
};

} // namespace app
