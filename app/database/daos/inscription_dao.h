#pragma once

#include "app/database/daos/list_page.h"
#include "app/database/daos/synced_table.h"

#include <QCoroTask>

#include <memory>

namespace app {

class PagedKeys;

// The enrolment list cache (inscriptions): the back end's items kept whole
// as JSON beside filter columns, plus the provisional rows of enrolments
// saved offline.
class InscriptionDao
{
public:
    explicit InscriptionDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();
    const SyncedTable &table() const { return m_table; }

    QCoro::Task<bool> insertOrUpdate(QVariantMap item, bool synced, bool fromServer = false) const;
    // A provisional row (not synced) on a connection the caller holds,
    // without suspending. Never replaces: an id already stored throws.
    void insertNewOn(SqliteConnection &db, const QVariantMap &item) const;

    struct Query
    {
        std::optional<qint64> classeId;
        std::optional<qint64> groupeId;
        std::optional<qint64> instanceId;
        int page = 1;
        int perPage = 15;
        std::optional<QList<qint64>> allowedClasseIds; // none: no restriction
        std::optional<qint64> anneeId;
        std::optional<QString> cycle;
        std::optional<qint64> parentId;
        std::optional<QString> search;
        QString sortDirection = QStringLiteral("desc");
        QString sortField = QStringLiteral("created_at");
    };
    QCoro::Task<ListPage> queryPage(Query query) const;

    QCoro::Task<std::optional<QVariantMap>> getById(qint64 id) const;
    QCoro::Task<std::optional<QVariantMap>> getByIdIncludingDeleted(qint64 id) const;
    QCoro::Task<std::optional<QVariantMap>> getByUuid(QString uuid) const;
    QCoro::Task<qint64> countUnsynced() const { return m_table.countUnsynced(); }

    struct Effectifs
    {
        QList<QVariantMap> data; // {classe, filles, garcons, total}
        QVariantMap totals;      // {filles, garcons, total}
    };
    QCoro::Task<Effectifs> computeEffectifParClasse(std::optional<QList<qint64>> allowedClasseIds,
                                                    std::optional<qint64> anneeId, qint64 instanceId) const;
    QCoro::Task<QList<qint64>> distinctGroupeIds(std::optional<qint64> anneeId, std::optional<qint64> classeId,
                                                 qint64 instanceId) const;
    // None without an establishment: a parent is looked up in one school.
    QCoro::Task<std::optional<QVariantMap>> findParentByTelephone(QString telephone,
                                                                  std::optional<qint64> instanceId) const;

    QCoro::Task<void> markDeletedExcept(QSet<qint64> serverIds, std::optional<qint64> instanceId) const;
    QCoro::Task<void> markDeletedAndSynced(qint64 id) const { return m_table.markDeletedAndSynced(id); }
    QCoro::Task<void> deleteSoft(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> restore(qint64 id, QString syncStatus) const { return m_table.restore(id, syncStatus); }
    QCoro::Task<std::optional<QString>> getSyncStatus(qint64 id) const { return m_table.syncStatus(id); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }
    QCoro::Task<QList<QVariantMap>> getUnsyncedDeleted(WaitingAuthor author = WaitingAuthor::anyone()) const;
    QCoro::Task<void> deletePermanently(qint64 id) const { return m_table.deletePermanently(id); }

    static QVariantMap itemToRow(const QVariantMap &item, bool synced);
    static QVariantMap rowToItem(const QVariantMap &row);

private:
    SyncedTable m_table;
    // The matches' ids of the last query, kept for its next pages.
    std::shared_ptr<PagedKeys> m_pageKeys;
};

} // namespace app
