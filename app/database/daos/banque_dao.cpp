/*
 * Maps bank records to rows of a local synced table and back, and offers three ways to write them:
 * alone, on a connection already held, or as a page. All three use toRow for the columns and give
 * the upsert the record's id and update time beside them. Reads go through fromRow, which the
 * constructor passes to the base class.
 */
#include "app/database/daos/banque_dao.h"

#include "app/database/daos/dao_values.h"

namespace app {

using namespace daovalues;

const SyncedTableConfig &BanqueDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("banques");
        // Nothing names one of its rows but its id: a creation whose answer was
        // lost is sent again.
        c.createMatch.mayArriveTwice = true;
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        c.listOrder = QStringLiteral("nom_banque ASC");
        return c;
    }();
    return config;
}

BanqueDao::BanqueDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &BanqueDao::fromRow)
{
}

// Record ids are text while the row takes what idFromText makes of them, for the bank as well as
// for its establishment.
QVariantMap BanqueDao::toRow(const Banque &record, bool synced)
{
    return withSyncState({
        {QStringLiteral("id"), idFromText(record.id)},
        {QStringLiteral("code_banque"), record.codeBanque},
        {QStringLiteral("nom_banque"), record.nomBanque},
        {QStringLiteral("code_bic"), orNull(record.codeBic)},
        {QStringLiteral("adresse"), orNull(record.adresse)},
        {QStringLiteral("pays"), orNull(record.pays)},
        {QStringLiteral("statut"), record.statut},
        {QStringLiteral("instance_id"), idFromText(record.instanceId)},
        {QStringLiteral("created_at"), isoText(record.createdAt)},
        {QStringLiteral("updated_at"), isoOrNow(record.updatedAt)},
    }, synced);
}

// Code and name fall back to empty text and statut to "actif", so those fields hold a value even
// for a row with NULL columns. The other text fields stay unset instead.
Banque BanqueDao::fromRow(const QVariantMap &row)
{
    const auto text = [&row](const char *column) { return textOrNone(row.value(QString::fromLatin1(column))); };
    Banque record;
    record.id = text("id");
    record.codeBanque = text("code_banque").value_or(QString());
    record.nomBanque = text("nom_banque").value_or(QString());
    record.codeBic = text("code_bic");
    record.adresse = text("adresse");
    record.pays = text("pays");
    record.statut = text("statut").value_or(QStringLiteral("actif"));
    record.instanceId = text("instance_id");
    record.createdAt = dateOrNow(row.value(QStringLiteral("created_at")));
    record.updatedAt = dateOrNow(row.value(QStringLiteral("updated_at")));
    return record;
}

bool BanqueDao::insertOrUpdateOn(SqliteConnection &db, Banque record, bool synced, bool fromServer) const
{
    // A record without an update time passes a null here, whatever toRow puts in updated_at, so
    // the upsert can tell that the record brought no time of its own.
    const QVariant updatedAt = record.updatedAt ? QVariant::fromValue(*record.updatedAt) : QVariant();
    return m_table.upsert(db, orNull(parseId(record.id)), toRow(record, synced), updatedAt, synced, fromServer);
}

// Bundles the same id, columns and update time that insertOrUpdateOn passes. The two must stay in
// step, or a bank written in a page would be stored differently from one written alone.
SyncedTable::Upsert BanqueDao::upsertOf(const Banque &record, bool synced)
{
    const QVariant updatedAt = record.updatedAt ? QVariant::fromValue(*record.updatedAt) : QVariant();
    return {orNull(parseId(record.id)), toRow(record, synced), updatedAt};
}

QCoro::Task<bool> BanqueDao::insertOrUpdate(Banque record, bool synced, bool fromServer) const
{
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(record), synced, fromServer);
}

// Not a coroutine itself: it returns the task of upsertRecords, which receives upsertOf as the
// function that prepares a record.
QCoro::Task<QList<SyncedTable::UpsertOutcome>> BanqueDao::insertOrUpdatePage(QList<Banque> records, bool synced,
                                                                             bool fromServer) const
{
    return m_table.upsertRecords(records, synced, fromServer, &BanqueDao::upsertOf);
}

} // namespace app
