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

    QCoro::Task<bool> insertOrUpdate(TypeDocument record, bool synced, bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending.
    bool insertOrUpdateOn(SqliteConnection &db, TypeDocument record, bool synced, bool fromServer = false) const;

    static TypeDocument fromRow(const QVariantMap &row);
    static QVariantMap toRow(const TypeDocument &record, bool synced);
};

} // namespace app
