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
    QCoro::Task<bool> insertOrUpdate(ApiExterne record, bool synced, bool fromServer = false) const;
    // The key the record's credentials need (none when it has none); then
    // the write itself on a connection the caller holds, without suspending.
    QCoro::Task<std::optional<QByteArray>> keyFor(const ApiExterne &record) const;
    bool insertOrUpdateOn(SqliteConnection &db, ApiExterne record, bool synced, bool fromServer,
                          std::optional<QByteArray> key) const;
    // The common reads, with the credentials revealed.
    QCoro::Task<std::optional<ApiExterne>> byId(qint64 id) const;
    QCoro::Task<std::optional<ApiExterne>> byIdIncludingDeleted(qint64 id) const;
    QCoro::Task<QList<ApiExterne>> ofInstance(std::optional<qint64> instanceId) const;
    QCoro::Task<QList<ApiExterne>> pending(bool deleted) const;

    // The credentials as stored; the record's own are not read.
    static ApiExterne fromRow(const QVariantMap &row);

private:
    QCoro::Task<QList<ApiExterne>> revealed(QList<QVariantMap> rows) const;
    QCoro::Task<std::optional<ApiExterne>> one(qint64 id, bool includeDeleted) const;

    CredentialCipher &m_cipher;
};

} // namespace app
