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
    QCoro::Task<void> insertOrUpdate(EvenementScolaireItem item, bool synced, bool fromServer = false) const;
    QCoro::Task<std::optional<EvenementScolaireItem>> getById(qint64 id) const { return byId(id, false); }
    QCoro::Task<std::optional<EvenementScolaireItem>> getByIdIncludingDeleted(qint64 id) const { return byId(id, true); }
    QCoro::Task<QList<EvenementScolaireItem>> getUnsynced() const { return pending(false); }
    QCoro::Task<QList<EvenementScolaireItem>> getUnsyncedDeleted() const { return pending(true); }
    QCoro::Task<qint64> countUnsynced() const { return m_table.countUnsynced(); }
    QCoro::Task<void> markAsSynced(qint64 id) const { return m_table.markAsSynced(id); }
    QCoro::Task<void> deleteEvenement(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> deletePermanently(qint64 id) const { return m_table.deletePermanently(id); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }
    // Live events of the establishment by start date; none without one.
    QCoro::Task<QList<EvenementScolaireItem>> query(std::optional<qint64> classeId, std::optional<qint64> instanceId,
                                                    std::optional<QString> portee,
                                                    std::optional<QString> typeEvenement) const;

    static EvenementScolaireItem fromRow(const QVariantMap &row);
    static QVariantMap toRow(const EvenementScolaireItem &item, bool synced);
};

} // namespace app
