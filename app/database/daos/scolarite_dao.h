#pragma once

#include "app/database/daos/list_page.h"
#include "app/database/daos/synced_table.h"

#include <QCoroFwd>

namespace app {

// The tuition list cache (scolarites): the back end's records whole in
// data_json, the offline application of a payment, and its undoing when the
// back end refuses the payment.
class ScolariteDao
{
public:
    explicit ScolariteDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    struct Query
    {
        std::optional<QList<qint64>> allowedClasseIds;
        std::optional<qint64> classeId;
        std::optional<QString> filterByMonth;
        std::optional<QString> filterMonthStatus;
        std::optional<QString> filtre;
        std::optional<qint64> groupeId;
        std::optional<qint64> instanceId;
        std::optional<QString> modePaiement;
        int page = 1;
        int perPage = 20;
        std::optional<QString> search;
    };

    // Throws json::FormatError when an amount is text that is no number.
    QCoro::Task<bool> insertOrUpdate(QVariantMap item, bool fromServer, bool synced) const;
    QCoro::Task<std::optional<QVariantMap>> getById(qint64 id) const;
    QCoro::Task<ListPage> queryPage(Query query) const;
    QCoro::Task<void> markDeletedExcept(QSet<qint64> serverIds, std::optional<qint64> instanceId) const;
    QCoro::Task<void> markDeletedAndSynced(qint64 id) const;
    // Applies a queued payment to the cached record; `clientUuid` (the queue
    // row's) lets a refusal undo it. None when the record is not cached.
    QCoro::Task<std::optional<QVariantMap>> applyLocalPayment(qint64 scolariteId, QVariantList selection,
                                                              double amount, double remise,
                                                              QString clientUuid = QString()) const;
    // Undoes the offline payment queued under `clientUuid` after the back end
    // refused it: months, totals and status come back, the line goes. None
    // when the record or the line is not there.
    QCoro::Task<std::optional<QVariantMap>> revertLocalPayment(qint64 scolariteId, QString clientUuid) const;

    static QVariantMap itemToRow(const QVariantMap &item, bool synced);
    static QVariantMap rowToItem(const QVariantMap &row);
    static QVariantMap mergePreserveRichFields(const QVariantMap &storedRow, const QVariantMap &incoming);
    static bool isEmptyRichField(const QVariant &value);
    static bool matchesMonthFilter(const QVariantMap &item, const QString &month, const std::optional<QString> &status);

private:
    SyncedTable m_table;
};

} // namespace app
