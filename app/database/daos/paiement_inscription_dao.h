#pragma once

#include "app/database/daos/list_page.h"
#include "app/database/daos/synced_table.h"

#include <QCoroTask>

namespace app {

// The registration-payment list cache (paiements_inscription).
class PaiementInscriptionDao
{
public:
    explicit PaiementInscriptionDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    // Throws json::FormatError when the amount is text that is no number.
    QCoro::Task<bool> insertOrUpdate(QVariantMap item, bool fromServer, bool isSynced) const;
    // The newest `limit` rows; total and totalAmount cover every match.
    QCoro::Task<ListPage> queryPage(std::optional<QList<qint64>> allowedClasseIds, std::optional<qint64> classeId,
                                    std::optional<qint64> instanceId, int limit, std::optional<QString> search) const;
    QCoro::Task<std::optional<QVariantMap>> getById(qint64 id) const;
    QCoro::Task<void> markDeletedExcept(QSet<qint64> serverIds, std::optional<qint64> instanceId) const;
    QCoro::Task<void> markDeletedAndSynced(qint64 id) const { return m_table.markDeletedAndSynced(id); }

    static QVariantMap itemToRow(const QVariantMap &item, bool isSynced);
    static QVariantMap rowToItem(const QVariantMap &row);

private:
    SyncedTable m_table;
};

} // namespace app
