/*
 * Maps daily-account types between records and table columns and writes them through the shared
 * table's conflict rule. The awaitable write only fetches the connection and hands over to the
 * variant that takes one, so both follow the same path. The table settings are built once and
 * given to the base class together with the row reader.
 */
#include "app/database/daos/type_compte_journalier_dao.h"

#include "app/database/daos/dao_values.h"

namespace app {

using namespace daovalues;

const SyncedTableConfig &TypeCompteJournalierDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("types_compte_journalier");
        // Nothing names one of its rows but its id: a creation whose answer was
        // lost is sent again.
        c.createMatch.mayArriveTwice = true;
        // An existing row is updated column by column, so what toRow leaves out keeps its stored
        // value.
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        c.listOrder = QStringLiteral("nom ASC");
        return c;
    }();
    return config;
}

TypeCompteJournalierDao::TypeCompteJournalierDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &TypeCompteJournalierDao::fromRow)
{
}

QVariantMap TypeCompteJournalierDao::toRow(const TypeCompteJournalier &record, bool synced)
{
    return withSyncState({
        {QStringLiteral("id"), idFromText(record.id)},
        {QStringLiteral("uuid"), orNull(record.uuid)},
        {QStringLiteral("nom"), record.nom},
        {QStringLiteral("description"), orNull(record.description)},
        {QStringLiteral("instance_id"), idFromText(record.instanceId)},
        {QStringLiteral("created_at"), isoText(record.createdAt)},
        {QStringLiteral("updated_at"), isoOrNow(record.updatedAt)},
    }, synced);
}

TypeCompteJournalier TypeCompteJournalierDao::fromRow(const QVariantMap &row)
{
    const auto text = [&row](const char *column) { return textOrNone(row.value(QString::fromLatin1(column))); };
    TypeCompteJournalier record;
    record.id = text("id");
    record.uuid = text("uuid");
    record.nom = text("nom").value_or(QString());
    record.description = text("description");
    // Only a stored 1 counts as deleted; a missing value compares unequal to 1 and gives a live
    // record.
    record.isDeleted = integerOrNone(row.value(QStringLiteral("is_deleted"))) == 1;
    record.instanceId = text("instance_id");
    record.createdAt = dateOrNow(row.value(QStringLiteral("created_at")));
    record.updatedAt = dateOrNow(row.value(QStringLiteral("updated_at")));
    return record;
}

bool TypeCompteJournalierDao::insertOrUpdateOn(SqliteConnection &db, TypeCompteJournalier record, bool synced, bool fromServer) const
{
    // A record without a date gives the conflict rule a null, whereas the updated_at column in the
    // map goes through isoOrNow.
    const QVariant updatedAt = record.updatedAt ? QVariant::fromValue(*record.updatedAt) : QVariant();
    // An id that does not parse reaches the table as null, which upsert takes as a record without
    // an id.
    return m_table.upsert(db, orNull(parseId(record.id)), toRow(record, synced), updatedAt, synced, fromServer);
}

QCoro::Task<bool> TypeCompteJournalierDao::insertOrUpdate(TypeCompteJournalier record, bool synced, bool fromServer) const
{
    // Fetching the connection is the only wait here; the write that follows runs without
    // suspending.
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(record), synced, fromServer);
}

} // namespace app
