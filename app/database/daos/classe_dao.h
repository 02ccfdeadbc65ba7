#pragma once

#include "app/data/models/classe.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The classes table: the synchronised-row pattern in its reference form
// (a write replaces the row).
class ClasseDao : public SyncedDao<Classe>
{
public:
    explicit ClasseDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<void> insertOrUpdate(Classe classe, bool synced, bool fromServer = false) const;
    QCoro::Task<void> markAsSynced(qint64 id) const { return m_table.markAsSynced(id); }
    QCoro::Task<QList<Classe>> getUnsyncedClasses() const { return pending(false); }
    QCoro::Task<QList<Classe>> getUnsyncedDeletedClasses() const { return pending(true); }
    QCoro::Task<void> deleteClasse(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> restoreClasse(qint64 id, QString status) const { return m_table.restore(id, status); }
    QCoro::Task<void> markDeletedAndSynced(qint64 id) const { return m_table.markDeletedAndSynced(id); }
    QCoro::Task<void> deleteClassePermanently(qint64 id) const { return m_table.deletePermanently(id); }
    QCoro::Task<std::optional<QString>> getClasseSyncStatus(qint64 id) const { return m_table.syncStatus(id); }
    QCoro::Task<std::optional<Classe>> getClasseById(qint64 id) const { return byId(id, false); }
    QCoro::Task<std::optional<Classe>> getClasseByIdIncludingDeleted(qint64 id) const { return byId(id, true); }
    QCoro::Task<QList<Classe>> getAllClasses(std::optional<qint64> instanceId) const { return ofInstance(instanceId); }
    QCoro::Task<QList<Classe>> getClassesByInstance(qint64 instanceId) const { return ofInstance(instanceId); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }
    QCoro::Task<int> markDeletedExcept(QSet<qint64> serverIds, std::optional<qint64> instanceId) const
    {
        return m_table.markDeletedExcept(std::move(serverIds), instanceId);
    }
    QCoro::Task<PageResult<Classe>> queryClassesPage(std::optional<QString> cycle, std::optional<qint64> instanceId,
                                                     int pageSize, int page = 1,
                                                     std::optional<QString> search = std::nullopt,
                                                     QString sortField = QStringLiteral("nom"),
                                                     QString sortDirection = QStringLiteral("asc")) const;

    static Classe fromRow(const QVariantMap &row);
    static QVariantMap toRow(const Classe &classe, bool synced);
};

} // namespace app
