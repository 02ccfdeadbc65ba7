#pragma once

#include "app/data/models/evenement_scolaire_item.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The school calendar's events (evenements_scolaires).
class EvenementScolaireDao : public SyncedDao<EvenementScolaireItem>
{
public:
    explicit EvenementScolaireDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    // The record's own establishment is written; a record without uuid gets
    // "local-" and its id.
    QCoro::Task<bool> insertOrUpdate(EvenementScolaireItem item, bool synced, bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, EvenementScolaireItem item, bool synced, bool fromServer = false) const;
    // Live events of the establishment by start date; none without one.
    QCoro::Task<QList<EvenementScolaireItem>> query(std::optional<qint64> classeId, std::optional<qint64> instanceId,
                                                    std::optional<QString> portee,
                                                    std::optional<QString> typeEvenement) const;

    static EvenementScolaireItem fromRow(const QVariantMap &row);
    static QVariantMap toRow(const EvenementScolaireItem &item, bool synced);
};

} // namespace app
