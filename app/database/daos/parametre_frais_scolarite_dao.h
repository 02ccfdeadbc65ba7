#pragma once

#include "app/data/models/parametre_frais_scolarite.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The tuition-fee settings of a class in a school year
// (parametre_frais_scolarite).
class ParametreFraisScolariteDao : public SyncedDao<ParametreFraisScolarite>
{
public:
    explicit ParametreFraisScolariteDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    // The record's own establishment is written. No usable id, or a local
    // negative one, inserts without reading the table.
    QCoro::Task<bool> insertOrUpdate(ParametreFraisScolarite item, bool synced, bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, ParametreFraisScolarite item, bool synced, bool fromServer = false) const;

    QCoro::Task<QList<ParametreFraisScolarite>> getAllParametres(std::optional<qint64> anneeId,
                                                                 std::optional<qint64> instanceId) const;
    QCoro::Task<QList<ParametreFraisScolarite>> getParametresByInstance(qint64 instanceId,
                                                                        std::optional<qint64> anneeId) const;
    // The most recently updated setting of the class, within the
    // establishment and, when given, that year only: amounts of another year
    // are never a fee basis. None without an establishment.
    QCoro::Task<std::optional<ParametreFraisScolarite>> getByClasseId(qint64 classeId,
                                                                      std::optional<qint64> instanceId,
                                                                      std::optional<qint64> anneeId = std::nullopt) const;
    // Drops the synced settings of one year before the back end's list of
    // that year is written again; rows still to push stay.
    QCoro::Task<void> deleteSyncedByAnnee(qint64 anneeId, qint64 instanceId) const;

    static ParametreFraisScolarite fromRow(const QVariantMap &row);
    static QVariantMap toRow(const ParametreFraisScolarite &item, bool synced);
};

} // namespace app
