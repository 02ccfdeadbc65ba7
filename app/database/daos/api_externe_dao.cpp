/*
 * Reads and writes the api_externes rows while keeping their two credentials protected in the
 * database. A write first obtains the key with keyFor, which may suspend, and then
 * insertOrUpdateOn protects the values and stores the row without suspending. The reads defined
 * here fetch raw rows and pass them through revealed, which asks for the key at most once per list
 * and opens the credentials. fromRow on its own leaves them in stored form.
 */
#include "app/database/daos/api_externe_dao.h"

#include "app/database/daos/credential_cipher.h"
#include "app/database/daos/dao_values.h"

#include <QDebug>

#include <stdexcept>

namespace app {

using namespace daovalues;

namespace {

const QString kToken = QStringLiteral("token");
const QString kSecret = QStringLiteral("secret_key");

// Fills the record's clear credentials from the stored ones; a value that
// does not open is left out rather than shown scrambled.
void reveal(ApiExterne &record, const QVariantMap &row, const std::optional<QByteArray> &key)
{
    // A missing, empty or plain value is returned as stored. A protected one needs the key; if
    // there is none, or opening fails, the field stays empty and the log names the column but not
    // the value.
    const auto open = [&](const QString &column) -> std::optional<QString> {
        const auto stored = textOrNone(row.value(column));
        if (!stored || stored->isEmpty() || !CredentialCipher::isProtected(*stored))
            return stored;
        const auto clear = key ? CredentialCipher::reveal(*stored, *key) : std::nullopt;
        if (!clear)
            qWarning().noquote() << "⚠️ ApiExterneDao: identifiant protégé illisible (" + column + ")";
        return clear;
    };
    record.token = open(kToken);
    record.secretKey = open(kSecret);
    // Computed from the opened values, so these lines must follow the two assignments. A stored
    // credential that could not be opened counts as not present.
    record.hasToken = record.token && !record.token->isEmpty();
    record.hasSecretKey = record.secretKey && !record.secretKey->isEmpty();
}

} // namespace

const SyncedTableConfig &ApiExterneDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("api_externes");
        // Nothing names one of its rows but its id: a creation whose answer was
        // lost is sent again.
        c.createMatch.mayArriveTwice = true;
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        c.carried = {{QStringLiteral("uuid"), SyncedTableConfig::Carry::Always}};
        c.listOrder = QStringLiteral("nom ASC");
        return c;
    }();
    return config;
}

ApiExterneDao::ApiExterneDao(AppDatabase &owner)
    : ApiExterneDao(owner, CredentialCipher::instance())
{
}

// The cipher is held by reference and must outlive this object.
ApiExterneDao::ApiExterneDao(AppDatabase &owner, CredentialCipher &cipher)
    : SyncedDao(owner, tableConfig(), &ApiExterneDao::fromRow)
    , m_cipher(cipher)
{
}

// Being static it has no cipher at hand, so token and secretKey come out as stored and hasToken
// and hasSecretKey are not set. revealed then replaces the two values and fills the flags.
ApiExterne ApiExterneDao::fromRow(const QVariantMap &row)
{
    const auto text = [&row](const char *column) { return textOrNone(row.value(QString::fromLatin1(column))); };
    ApiExterne record;
    record.id = text("id");
    record.uuid = text("uuid");
    record.nom = text("nom").value_or(QString());
    record.type = text("type");
    record.url = text("url").value_or(QString());
    record.method = text("method");
    record.token = text("token");
    record.secretKey = text("secret_key");
    record.portApi = text("port_api");
    record.timeout = text("timeout");
    record.instanceId = text("instance_id");
    record.createdAt = dateOrNow(row.value(QStringLiteral("created_at")));
    record.updatedAt = dateOrNow(row.value(QStringLiteral("updated_at")));
    return record;
}

// An empty result means that no key is needed, since a key that is needed but unavailable throws
// instead. A record with an empty token and no secret key never asks the cipher. The record is
// taken by reference, so it must stay alive until the task has finished.
QCoro::Task<std::optional<QByteArray>> ApiExterneDao::keyFor(const ApiExterne &record) const
{
    const bool hasSecret = (record.token && !record.token->isEmpty()) ||
                           (record.secretKey && !record.secretKey->isEmpty());
    if (!hasSecret)
        co_return std::nullopt;
    std::optional<QByteArray> key = co_await m_cipher.key();
    if (!key)
        throw std::runtime_error("api_externes: clé de chiffrement indisponible, identifiants non enregistrés");
    co_return key;
}

// The key is awaited first because insertOrUpdateOn cannot suspend to fetch it. The record is
// moved only afterwards, once keyFor no longer reads it.
QCoro::Task<bool> ApiExterneDao::insertOrUpdate(ApiExterne record, bool synced, bool fromServer) const
{
    const std::optional<QByteArray> key = co_await keyFor(record);
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(record), synced, fromServer, key);
}

bool ApiExterneDao::insertOrUpdateOn(SqliteConnection &db, ApiExterne record, bool synced, bool fromServer,
                                     std::optional<QByteArray> key) const
{
    const bool hasSecret = (record.token && !record.token->isEmpty()) ||
                           (record.secretKey && !record.secretKey->isEmpty());
    // Checked again because a caller may come here directly with its own connection. It throws
    // before the row is built, so nothing is written.
    if (hasSecret && !key)
        throw std::runtime_error("api_externes: clé de chiffrement indisponible, identifiants non enregistrés");
    // A missing value is stored as null and an empty one as empty text. The key is dereferenced
    // only for a non-empty value, and the check above has made sure that it is there in that case.
    const auto protect = [&key](const std::optional<QString> &value) -> QVariant {
        if (!value)
            return QVariant();
        // An already protected value (never expected from a record) is kept.
        if (value->isEmpty() || CredentialCipher::isProtected(*value))
            return *value;
        return CredentialCipher::protect(*value, *key);
    };
    // An empty uuid is stored as null, so it is not kept as a text that several rows would share.
    const QVariantMap map = withSyncState({
        {QStringLiteral("id"), idFromText(record.id)},
        {QStringLiteral("uuid"), nonEmptyOrNull(record.uuid)},
        {QStringLiteral("nom"), record.nom},
        {QStringLiteral("type"), orNull(record.type)},
        {QStringLiteral("url"), record.url},
        {QStringLiteral("method"), orNull(record.method)},
        {kToken, protect(record.token)},
        {kSecret, protect(record.secretKey)},
        {QStringLiteral("port_api"), orNull(record.portApi)},
        {QStringLiteral("timeout"), orNull(record.timeout)},
        {QStringLiteral("instance_id"), idFromText(record.instanceId)},
        {QStringLiteral("created_at"), isoText(record.createdAt)},
        {QStringLiteral("updated_at"), isoText(record.updatedAt)},
    }, synced);
    return m_table.upsert(db, orNull(parseId(record.id)), map, QVariant::fromValue(record.updatedAt), synced,
                            fromServer);
}

// Returns one record per row, in the same order; one() relies on that. An unavailable key does not
// throw here as it does on writing: the records still come back, without their protected
// credentials.
QCoro::Task<QList<ApiExterne>> ApiExterneDao::revealed(QList<QVariantMap> rows) const
{
    // Looks through all rows before asking for the key, so a list without protected values never
    // calls on the cipher.
    bool anyProtected = false;
    for (const QVariantMap &row : rows)
        anyProtected = anyProtected || CredentialCipher::isProtected(row.value(kToken).toString()) ||
                       CredentialCipher::isProtected(row.value(kSecret).toString());
    std::optional<QByteArray> key;
    if (anyProtected)
        key = co_await m_cipher.key();
    QList<ApiExterne> out;
    for (const QVariantMap &row : rows) {
        ApiExterne record = fromRow(row);
        reveal(record, row, key);
        out.append(record);
    }
    co_return out;
}

QCoro::Task<std::optional<ApiExterne>> ApiExterneDao::one(qint64 id, bool includeDeleted) const
{
    const auto row = co_await m_table.rowById(id, includeDeleted);
    if (!row)
        co_return std::nullopt;
    // The single row is wrapped in a list so that it takes the same path as the other reads.
    // first() is valid because revealed returns as many records as it gets rows.
    QList<QVariantMap> rows;
    rows.append(*row);
    const QList<ApiExterne> list = co_await revealed(rows);
    co_return list.first();
}

// Not a coroutine itself: it hands on the task of one(), which holds the id by value.
QCoro::Task<std::optional<ApiExterne>> ApiExterneDao::byId(qint64 id) const { return one(id, false); }

QCoro::Task<std::optional<ApiExterne>> ApiExterneDao::byIdIncludingDeleted(qint64 id) const { return one(id, true); }

// A row whose credential cannot be opened stays in the list, with that field empty.
QCoro::Task<QList<ApiExterne>> ApiExterneDao::ofInstance(std::optional<qint64> instanceId) const
{
    QList<QVariantMap> rows = co_await m_table.rowsOfInstance(instanceId);
    QList<ApiExterne> records = co_await revealed(rows);
    co_return records;
}

// The shared table decides which rows are pending; this method only adds the opening of the
// credentials.
QCoro::Task<QList<ApiExterne>> ApiExterneDao::pending(bool deleted) const
{
    QList<QVariantMap> rows = co_await m_table.pendingRows(deleted);
    QList<ApiExterne> records = co_await revealed(rows);
    co_return records;
}

} // namespace app
