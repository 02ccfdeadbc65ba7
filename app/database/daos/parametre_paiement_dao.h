#pragma once

#include "app/data/models/parametre_paiement.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The named payment parameters (parametres_paiement), such as the
// registration fee "frais_inscription".
class ParametrePaiementDao : public SyncedDao<ParametrePaiement>
{
public:
    explicit ParametrePaiementDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    // Writes the whole row; a local edit keeps the stored synced_at so that
    // a row the back end knows is pushed as an update.
    QCoro::Task<bool> insertOrUpdate(ParametrePaiement item, bool synced, bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, ParametrePaiement item, bool synced, bool fromServer = false) const;

    QCoro::Task<QList<ParametrePaiement>> getAllParametres(std::optional<qint64> anneeId,
                                                           std::optional<qint64> instanceId) const;
    QCoro::Task<QList<ParametrePaiement>> getParametresByInstanceId(qint64 instanceId,
                                                                    std::optional<qint64> anneeId) const;
    QCoro::Task<void> deleteSyncedByAnnee(qint64 anneeId, qint64 instanceId) const;
    // The latest live parameter of that name for the class, else for every
    // class; with a year, that year's, else one tied to no year (never
    // another year's amount). None without an establishment.
    QCoro::Task<std::optional<ParametrePaiement>> getLatestByNom(QString nom, qint64 classeId,
                                                                 std::optional<qint64> instanceId,
                                                                 std::optional<qint64> anneeId = std::nullopt) const;

    static ParametrePaiement fromRow(const QVariantMap &row);
    static QVariantMap toRow(const ParametrePaiement &item, bool synced);
};

} // namespace app
