#pragma once

#include "app/data/models/matiere_classe.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The subjects of each class (matiere_classe). A write replaces every row
// that shares its id, uuid or (class, subject) pair.
class MatiereClasseDao : public SyncedDao<MatiereClasse>
{
public:
    explicit MatiereClasseDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<void> insertOrUpdate(MatiereClasse record, bool synced, bool fromServer = false) const;
    QCoro::Task<void> markAsSynced(qint64 id) const { return m_table.markAsSynced(id); }
    QCoro::Task<QList<MatiereClasse>> getUnsyncedMatiereClasses() const { return pending(false); }
    QCoro::Task<QList<MatiereClasse>> getUnsyncedDeletedMatiereClasses() const { return pending(true); }
    QCoro::Task<void> deleteMatiereClasse(qint64 id) const { return m_table.softDelete(id); }
    // Soft-deleted rows are returned too.
    QCoro::Task<std::optional<MatiereClasse>> getMatiereClasseById(qint64 id) const { return byId(id, true); }
    QCoro::Task<QList<MatiereClasse>> getMatieresByClasse(qint64 classeId) const;

    static MatiereClasse fromRow(const QVariantMap &row);
    static QVariantMap toRow(const MatiereClasse &record, bool synced);
};

} // namespace app
