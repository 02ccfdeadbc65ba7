#pragma once

#include "app/data/models/matiere_classe.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The subjects of each class (matiere_classe): one row per class, subject,
// session and option. A write replaces the row of its id; a new row never
// removes another one.
class MatiereClasseDao : public SyncedDao<MatiereClasse>
{
public:
    explicit MatiereClasseDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<bool> insertOrUpdate(MatiereClasse record, bool synced, bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, MatiereClasse record, bool synced, bool fromServer = false) const;
    // Soft-deleted rows are returned too.
    QCoro::Task<QList<MatiereClasse>> getMatieresByClasse(qint64 classeId) const;

    static MatiereClasse fromRow(const QVariantMap &row);
    static QVariantMap toRow(const MatiereClasse &record, bool synced);
};

} // namespace app
