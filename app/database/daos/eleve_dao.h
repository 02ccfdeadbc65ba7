#pragma once

#include "app/database/daos/list_page.h"
#include "app/database/daos/synced_table.h"

#include <QCoroTask>

#include <memory>

namespace app {

class PagedKeys;

// The student list cache (eleves): every write is a copy from the back end.
class EleveDao
{
public:
    explicit EleveDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();
    const SyncedTable &table() const { return m_table; }

    QCoro::Task<bool> insertOrUpdate(QVariantMap item) const;
    // A page of the back end's students in one unit of work, each under the
    // conflict rule as insertOrUpdate; per item, the text of its failure
    // (empty: stored, kept, or skipped for want of an id).
    QCoro::Task<QStringList> insertOrUpdatePage(QList<QVariantMap> items) const;

    struct Query
    {
        std::optional<QList<qint64>> allowedClasseIds; // none: no restriction
        std::optional<qint64> classeId;
        std::optional<qint64> groupeId;
        std::optional<qint64> instanceId;
        std::optional<qint64> parentId;
        std::optional<QString> cycle;
        std::optional<QString> filtre; // "inscrits", "non_inscrits", "transferes"
        std::optional<QString> search;
        bool hasPhotoOnly = false;
        int page = 1;
        int perPage = 20;
        QString sortDirection = QStringLiteral("asc");
        QString sortField = QStringLiteral("nom");
    };
    QCoro::Task<ListPage> queryPage(Query query) const;
    // Students of a parent's phone within the establishment and the user's
    // classes (and, given `parentId`, that parent's children only); none at
    // all without an establishment.
    QCoro::Task<QList<QVariantMap>> queryByParentPhone(QString telephone, std::optional<QList<qint64>> allowedClasseIds,
                                                       std::optional<qint64> instanceId,
                                                       std::optional<qint64> parentId = std::nullopt) const;
    QCoro::Task<std::optional<QVariantMap>> getById(qint64 id) const;
    // Returns the number of students marked.
    QCoro::Task<int> markDeletedExcept(QSet<qint64> serverIds, std::optional<qint64> instanceId) const;
    QCoro::Task<void> markDeletedAndSynced(qint64 id) const { return m_table.markDeletedAndSynced(id); }

    static QVariantMap itemToRow(const QVariantMap &item);
    static QVariantMap rowToItem(const QVariantMap &row);

private:
    SyncedTable m_table;
    // The ids of the last list queries, for their next pages.
    std::shared_ptr<PagedKeys> m_pageKeys;
};

} // namespace app
