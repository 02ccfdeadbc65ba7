#pragma once

#include "app/data/models/type_document.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The document types (types_document).
class TypeDocumentDao : public SyncedDao<TypeDocument>
{
public:
    explicit TypeDocumentDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<void> insertOrUpdate(TypeDocument record, bool synced, bool fromServer = false) const;
    QCoro::Task<QList<TypeDocument>> getAll(std::optional<qint64> instanceId) const { return ofInstance(instanceId); }
    QCoro::Task<std::optional<TypeDocument>> getById(qint64 id) const { return byId(id, false); }
    QCoro::Task<std::optional<TypeDocument>> getByIdIncludingDeleted(qint64 id) const { return byId(id, true); }
    QCoro::Task<QList<TypeDocument>> getUnsynced() const { return pending(false); }
    QCoro::Task<QList<TypeDocument>> getUnsyncedDeleted() const { return pending(true); }
    QCoro::Task<void> softDelete(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> deletePermanently(qint64 id) const { return m_table.deletePermanently(id); }
    QCoro::Task<void> markDeletedAndSynced(qint64 id) const { return m_table.markDeletedAndSynced(id); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }

    static TypeDocument fromRow(const QVariantMap &row);
    static QVariantMap toRow(const TypeDocument &record, bool synced);
};

} // namespace app
