/*
 * Maps bonus types between records and table columns and writes them through the shared table's
 * conflict rule. The awaitable write obtains the connection and then calls the variant that works
 * on a given one, so there is a single write path. Local rows with a temporary negative id are
 * written without looking for a stored row first.
 */
#include "app/database/daos/type_prime_dao.h"

#include "app/database/daos/dao_values.h"

namespace app {

using namespace daovalues;

const SyncedTableConfig &TypePrimeDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("types_prime");
        // Nothing names one of its rows but its id: a creation whose answer was
        // lost is sent again.
        c.createMatch.mayArriveTwice = true;
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        // A local write with id -5 reads no stored row, so it has nothing to compare with or carry
        // over. The same id coming from the server is still looked up.
        c.negativeIdSkipsLookup = true;
        c.listOrder = QStringLiteral("nom ASC");
        return c;
    }();
    return config;
}

TypePrimeDao::TypePrimeDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &TypePrimeDao::fromRow)
{
}

QVariantMap TypePrimeDao::toRow(const TypePrime &record, bool synced)
{
    return withSyncState({
        {QStringLiteral("id"), idFromText(record.id)},
        {QStringLiteral("nom"), record.nom},
        {QStringLiteral("instance_id"), idFromText(record.instanceId)},
        {QStringLiteral("created_at"), isoText(record.createdAt)},
        {QStringLiteral("updated_at"), isoOrNow(record.updatedAt)},
    }, synced);
}

TypePrime TypePrimeDao::fromRow(const QVariantMap &row)
{
    const auto text = [&row](const char *column) { return textOrNone(row.value(QString::fromLatin1(column))); };
    TypePrime record;
    record.id = text("id");
    record.nom = text("nom").value_or(QString());
    // A missing value is not equal to 1, so such a row reads as live.
    record.isDeleted = integerOrNone(row.value(QStringLiteral("is_deleted"))) == 1;
    record.instanceId = text("instance_id");
    record.createdAt = dateOrNow(row.value(QStringLiteral("created_at")));
    record.updatedAt = dateOrNow(row.value(QStringLiteral("updated_at")));
    return record;
}

bool TypePrimeDao::insertOrUpdateOn(SqliteConnection &db, TypePrime record, bool synced, bool fromServer) const
{
    // A missing date stays null for the conflict rule, although the row's own updated_at goes
    // through isoOrNow.
    const QVariant updatedAt = record.updatedAt ? QVariant::fromValue(*record.updatedAt) : QVariant();
    // An id that does not parse is passed as null, meaning a record without an id.
    return m_table.upsert(db, orNull(parseId(record.id)), toRow(record, synced), updatedAt, synced, fromServer);
}

QCoro::Task<bool> TypePrimeDao::insertOrUpdate(TypePrime record, bool synced, bool fromServer) const
{
    // The only point where this suspends; the write itself runs straight through.
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(record), synced, fromServer);
}

} // namespace app
