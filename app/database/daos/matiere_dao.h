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

    QCoro::Task<bool> insertOrUpdate(Matiere matiere, bool synced, bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, Matiere matiere, bool synced, bool fromServer = false) const;
    QCoro::Task<PageResult<Matiere>> queryMatieresPage(std::optional<qint64> instanceId, int page, int pageSize,
                                                       std::optional<QString> search, QString sortDirection,
                                                       QString sortField) const;

    static Matiere fromRow(const QVariantMap &row);
    static QVariantMap toRow(const Matiere &matiere, bool synced);
};

} // namespace app
