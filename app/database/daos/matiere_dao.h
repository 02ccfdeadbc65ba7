#pragma once

#include "app/data/models/matiere.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The matieres table. Every row has a uuid: a subject made locally gets
// "local-" and its id.
class MatiereDao : public SyncedDao<Matiere>
{
public:
    explicit MatiereDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<void> insertOrUpdate(Matiere matiere, bool synced, bool fromServer = false) const;
    QCoro::Task<void> markAsSynced(qint64 id) const { return m_table.markAsSynced(id); }
    QCoro::Task<QList<Matiere>> getUnsyncedMatieres() const { return pending(false); }
    QCoro::Task<QList<Matiere>> getUnsyncedDeletedMatieres() const { return pending(true); }
    QCoro::Task<void> deleteMatiere(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> deleteMatierePermanently(qint64 id) const { return m_table.deletePermanently(id); }
    QCoro::Task<std::optional<Matiere>> getMatiereById(qint64 id) const { return byId(id, false); }
    QCoro::Task<std::optional<Matiere>> getMatiereByIdIncludingDeleted(qint64 id) const { return byId(id, true); }
    QCoro::Task<QList<Matiere>> getMatieresByInstance(qint64 instanceId) const { return ofInstance(instanceId); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }
    QCoro::Task<qint64> countUnsyncedMatieres() const { return m_table.countUnsynced(); }
    QCoro::Task<PageResult<Matiere>> queryMatieresPage(std::optional<qint64> instanceId, int page, int pageSize,
                                                       std::optional<QString> search, QString sortDirection,
                                                       QString sortField) const;

    static Matiere fromRow(const QVariantMap &row);
    static QVariantMap toRow(const Matiere &matiere, bool synced);
};

} // namespace app
