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

    QCoro::Task<bool> insertOrUpdate(Cour cour, std::optional<qint64> instanceId, bool synced,
                                     bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, Cour cour, std::optional<qint64> instanceId, bool synced,
                                     bool fromServer = false) const;
    QCoro::Task<QList<Cour>> getAllCours(std::optional<qint64> classeId, std::optional<qint64> instanceId,
                                         std::optional<QString> jour, std::optional<qint64> utilisateurId) const;

    static Cour fromRow(const QVariantMap &row);
    static QVariantMap toRow(const Cour &cour, std::optional<qint64> instanceId, bool synced);
};

} // namespace app
