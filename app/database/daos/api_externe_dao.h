#pragma once

#include "app/data/models/api_externe.h"
#include "app/database/daos/synced_dao.h"

namespace app {

class CredentialCipher;

// The external payment accounts (api_externes). Their token and secret key
// are stored only in protected form (CredentialCipher); a value still in
// plain form is read as it is and protected on the row's next write.
class ApiExterneDao : public SyncedDao<ApiExterne>
{
public:
    explicit ApiExterneDao(AppDatabase &owner);
    ApiExterneDao(AppDatabase &owner, CredentialCipher &cipher);
    static const SyncedTableConfig &tableConfig();

    // Throws when a credential is to be stored and no key can be had: a
    // secret is never stored in plain form.
    QCoro::Task<void> insertOrUpdate(ApiExterne record, bool synced, bool fromServer = false) const;
    QCoro::Task<QList<ApiExterne>> getAll(std::optional<qint64> instanceId) const;
    QCoro::Task<std::optional<ApiExterne>> getById(qint64 id) const { return one(id, false); }
    QCoro::Task<std::optional<ApiExterne>> getByIdIncludingDeleted(qint64 id) const { return one(id, true); }
    QCoro::Task<QList<ApiExterne>> getUnsynced() const;
    QCoro::Task<QList<ApiExterne>> getUnsyncedDeleted() const;
    QCoro::Task<void> softDelete(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> deletePermanently(qint64 id) const { return m_table.deletePermanently(id); }
    QCoro::Task<void> markDeletedAndSynced(qint64 id) const { return m_table.markDeletedAndSynced(id); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }

    // The credentials as stored; the record's own are not read.
    static ApiExterne fromRow(const QVariantMap &row);

private:
    QCoro::Task<QList<ApiExterne>> revealed(QList<QVariantMap> rows) const;
    QCoro::Task<std::optional<ApiExterne>> one(qint64 id, bool includeDeleted) const;

    CredentialCipher &m_cipher;
};

} // namespace app
