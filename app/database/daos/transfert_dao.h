#pragma once

#include "app/data/models/transfert.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// Class and school transfers: the back end's lists per type, the transfers
// recorded offline until the synchronisation pushes them, and the last
// answers the transfer forms need offline.
class TransfertDao : public SyncedDao<Transfert>
{
public:
    explicit TransfertDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    // Writes the record under its own establishment. A local record without
    // one takes the signed-in establishment; with neither it throws
    // NoEstablishmentError, since a pending row of no establishment would
    // never be pushed.
    QCoro::Task<bool> insertOrUpdate(Transfert item, bool synced, bool fromServer = false) const;
    // Replaces the synced rows of a type (of one establishment when given)
    // with the back end's list; pending rows stay.
    QCoro::Task<void> replaceSyncedForType(QString type, QList<Transfert> items,
                                           std::optional<qint64> instanceId) const;
    QCoro::Task<QList<Transfert>> getByType(QString type, std::optional<qint64> instanceId) const;
    // Pending transfers of the signed-in establishment, oldest first.
    QCoro::Task<QList<Transfert>> getUnsynced(std::optional<QString> type = std::nullopt) const;
    QCoro::Task<QList<Transfert>> getUnsyncedDeleted(std::optional<QString> type = std::nullopt) const;

    // The decoded JSON document (object or list); none when absent or unreadable.
    QCoro::Task<std::optional<QVariant>> getFormCache(QString key) const;
    QCoro::Task<void> saveFormCache(QString key, QVariant value) const;

    static Transfert fromRow(const QVariantMap &row);
    static QVariantMap toRow(const Transfert &item, bool synced);

private:
    QCoro::Task<QList<Transfert>> unsynced(std::optional<QString> type, bool deleted) const;
};

} // namespace app
