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

    QCoro::Task<bool> insertOrUpdate(Classe classe, bool synced, bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, Classe classe, bool synced, bool fromServer = false) const;
    // A page of records in one unit of work, each as insertOrUpdate writes it.
    QCoro::Task<QList<SyncedTable::UpsertOutcome>> insertOrUpdatePage(QList<Classe> records, bool synced,
                                                                      bool fromServer = false) const;
    static SyncedTable::Upsert upsertOf(const Classe &classe, bool synced);
    QCoro::Task<PageResult<Classe>> queryClassesPage(std::optional<QString> cycle, std::optional<qint64> instanceId,
                                                     int pageSize, int page = 1,
                                                     std::optional<QString> search = std::nullopt,
                                                     QString sortField = QStringLiteral("nom"),
                                                     QString sortDirection = QStringLiteral("asc")) const;

    static Classe fromRow(const QVariantMap &row);
    static QVariantMap toRow(const Classe &classe, bool synced);
};

} // namespace app
