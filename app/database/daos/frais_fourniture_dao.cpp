/*
 * Converts supplies fees to and from rows of frais_fournitures, writes them through the synced
 * table and lists them with SQL built from the filters given. insertOrUpdate only fetches the
 * connection; insertOrUpdateOn does the write with the row from toRow. Unlike a plain field
 * mapping, toRow also fills the sync columns, so the synced flag decides both sync_status and
 * synced_at.
 */
#include "app/database/daos/frais_fourniture_dao.h"

#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"

namespace app {

using namespace daovalues;

const SyncedTableConfig &FraisFournitureDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("frais_fournitures");
        // Replace writes the row as a whole, so toRow has to supply each column whose value should
        // last.
        c.write = SyncedTableConfig::Write::Replace;
        c.deletionWinsOverOlderServerCopy = true;
        c.listOrder = QStringLiteral("nom ASC");
        // The same fee name under annee_id 1 and annee_id 2 gives two different keys, so a yearly
        // fee can recur.
        c.createMatch.naturalKey = {QStringLiteral("nom"), QStringLiteral("annee_id")};
        return c;
    }();
    return config;
}

FraisFournitureDao::FraisFournitureDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &FraisFournitureDao::fromRow)
{
}

QVariantMap FraisFournitureDao::toRow(const FraisFourniture &item, bool synced)
{
    // Taken once, so that updated_at and synced_at carry the same instant when both fall back to
    // it.
    const QString now = nowText();
    // The record's id fills both id and server_id. An unsynced write leaves synced_at NULL here;
    // keeping an earlier value is left to the table's upsert.
    return {
        {QStringLiteral("id"), orNull(item.id)},
        {QStringLiteral("nom"), item.nom},
        {QStringLiteral("montant"), item.montant},
        {QStringLiteral("statut"), item.statut ? 1 : 0},
        {QStringLiteral("is_deleted"), item.isDeleted ? 1 : 0},
        {QStringLiteral("instance_id"), orNull(item.instanceId)},
        {QStringLiteral("annee_id"), orNull(item.anneeId)},
        {QStringLiteral("annee_label"), orNull(item.anneeLabel)},
        {QStringLiteral("created_at"), isoText(item.createdAt)},
        {QStringLiteral("updated_at"), item.updatedAt ? item.updatedAt->toIso() : now},
        {QStringLiteral("sync_status"), synced ? QStringLiteral("synced") : QStringLiteral("pending")},
        {QStringLiteral("synced_at"), synced ? QVariant(now) : QVariant()},
        {QStringLiteral("server_id"), orNull(item.id)},
    };
}

FraisFourniture FraisFournitureDao::fromRow(const QVariantMap &row)
{
    const auto value = [&row](const char *column) { return row.value(QString::fromLatin1(column)); };
    FraisFourniture item;
    item.id = cachevalues::parseInt(value("id"));
    item.nom = cachevalues::textOr(value("nom"));
    item.montant = value("montant").isNull() ? 0 : value("montant").toDouble();
    // An empty optional differs from 0, so a row without a readable statut counts as active; by
    // the same rule a row without a readable is_deleted counts as not deleted.
    item.statut = integerOrNone(value("statut")) != 0;
    item.isDeleted = integerOrNone(value("is_deleted")) == 1;
    item.instanceId = cachevalues::parseInt(value("instance_id"));
    item.anneeId = cachevalues::parseInt(value("annee_id"));
    item.anneeLabel = textOrNone(value("annee_label"));
    item.createdAt = dateOrNow(value("created_at"));
    item.updatedAt = dateOrNow(value("updated_at"));
    item.syncStatus = textOrNone(value("sync_status"));
    return item;
}

bool FraisFournitureDao::insertOrUpdateOn(SqliteConnection &db, FraisFourniture item, bool synced, bool fromServer) const
{
    // A fee without updatedAt passes a null date to upsert, although toRow writes the current time
    // in its row.
    const QVariant updatedAt = item.updatedAt ? QVariant::fromValue(*item.updatedAt) : QVariant();
    return m_table.upsert(db, orNull(item.id), toRow(item, synced), updatedAt, synced, fromServer);
}

QCoro::Task<bool> FraisFournitureDao::insertOrUpdate(FraisFourniture item, bool synced, bool fromServer) const
{
    // The connection is the only thing awaited; the write after it runs without suspending.
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(item), synced, fromServer);
}

QCoro::Task<QList<FraisFourniture>> FraisFournitureDao::getAll(std::optional<qint64> anneeId,
                                                               std::optional<qint64> instanceId,
                                                               std::optional<bool> statut) const
{
    // Without an establishment the list is empty and the database is not touched.
    if (!instanceId)
        co_return {};
    QString sql = QStringLiteral("SELECT * FROM frais_fournitures WHERE instance_id = ? AND is_deleted = ?");
    // Values are bound by position, so each clause added below must append its value in the same
    // step. For establishment 7, annee_id 3 and active fees the list is 7, 0, 3, 1.
    QVariantList values{*instanceId, 0};
    if (anneeId) {
        sql += QStringLiteral(" AND annee_id = ?");
        values << *anneeId;
    }
    if (statut) {
        sql += QStringLiteral(" AND statut = ?");
        // Bound as 1 or 0, the form toRow stores.
        values << (*statut ? 1 : 0);
    }
    sql += QStringLiteral(" ORDER BY nom ASC");
    SqliteConnection *db = co_await m_table.connection();
    co_return records(db->query(sql, values));
}

} // namespace app
