/*
 * Stores expenses in the depenses table and reads them back as models. A write goes through toRow,
 * which flattens the model and adds the sync columns, then through the shared table's upsert,
 * which receives the sync and origin flags; a read goes through fromRow, also handed to the base
 * class as its row converter. The receipt's local path is a column outside toRow: insertOrUpdateOn
 * adds it, fromRow falls back on it, and markSyncedOn clears it.
 */
#include "app/database/daos/depense_dao.h"

#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/finance_entries.h"
#include "app/database/sqlite/sqlite_connection.h"

namespace app {

using namespace daovalues;

const SyncedTableConfig &DepenseDao::tableConfig()
{
    // Built once, on the first call, and alive until the program ends, so the reference given to
    // the base class stays valid.
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("depenses");
        // Nothing names one of its rows but its id: a creation whose answer was
        // lost is sent again.
        c.createMatch.mayArriveTwice = true;
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        c.carried = {{QStringLiteral("instance_id"), SyncedTableConfig::Carry::Always},
                     {QStringLiteral("justificatif_local_path"), SyncedTableConfig::Carry::Always}};
        c.deletionWinsOverOlderServerCopy = true;
        // The id settles the order of rows created at the same instant.
        c.listOrder = QStringLiteral("created_at DESC, id DESC");
        return c;
    }();
    return config;
}

DepenseDao::DepenseDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &DepenseDao::fromRow)
{
}

QVariantMap DepenseDao::toRow(const DepenseApiModel &item, std::optional<qint64> instanceId, bool synced)
{
    // The helper adds created_at, updated_at, synced_at, sync_status and an is_deleted of 0 to
    // these columns.
    QVariantMap row = withSyncStateDated({
        {QStringLiteral("id"), orNull(item.id)},
        {QStringLiteral("uuid"), orNull(item.uuid)},
        {QStringLiteral("date"), orNull(item.date)},
        {QStringLiteral("montant"), item.montant},
        {QStringLiteral("description"), orNull(item.description)},
        {QStringLiteral("justificatif"), orNull(item.justificatif)},
        {QStringLiteral("annee_json"), cachevalues::partJsonOrNull(item.annee)},
        {QStringLiteral("utilisateur_json"), cachevalues::partJsonOrNull(item.utilisateur)},
        {QStringLiteral("instance_id"), orNull(instanceId)},
    }, synced, item.createdAt, item.updatedAt);
    // Has to follow withSyncStateDated: insert replaces the 0 set there, and in the other order a
    // deleted expense would be stored as live.
    row.insert(QStringLiteral("is_deleted"), item.isDeleted ? 1 : 0);
    return row;
}

DepenseApiModel DepenseDao::fromRow(const QVariantMap &row)
{
    DepenseApiModel item;
    if (const auto annee = cachevalues::decodeMap(row.value(QStringLiteral("annee_json"))))
        item.annee = depense::AnneeInfo::fromMap(*annee);
    if (const auto user = cachevalues::decodeMap(row.value(QStringLiteral("utilisateur_json"))))
        item.utilisateur = depense::UtilisateurInfo::fromMap(*user);
    item.id = cachevalues::parseInt(row.value(QStringLiteral("id")));
    item.uuid = textOrNone(row.value(QStringLiteral("uuid")));
    item.date = textOrNone(row.value(QStringLiteral("date")));
    // A NULL amount reads as 0, so the model cannot tell it from a real zero.
    item.montant = cachevalues::parseDouble(row.value(QStringLiteral("montant"))).value_or(0);
    item.description = textOrNone(row.value(QStringLiteral("description")));
    item.justificatif = textOrNone(row.value(QStringLiteral("justificatif")));
    // The receipt known to the back end wins; the local path stands in while that column is NULL,
    // so readers find either kind in the same field.
    if (!item.justificatif)
        item.justificatif = textOrNone(row.value(QStringLiteral("justificatif_local_path")));
    // An empty optional never equals 1, so a NULL flag reads as not deleted.
    item.isDeleted = integerOrNone(row.value(QStringLiteral("is_deleted"))) == 1;
    item.createdAt = textOrNone(row.value(QStringLiteral("created_at")));
    item.updatedAt = textOrNone(row.value(QStringLiteral("updated_at")));
    return item;
}

bool DepenseDao::insertOrUpdateOn(SqliteConnection &db, DepenseApiModel item, std::optional<qint64> instanceId, bool synced,
                                             bool fromServer, std::optional<QString> justificatifLocalPath) const
{
    // Without an id there is no row to address: nothing is written and the caller gets false.
    if (!item.id)
        return false;
    QVariantMap row = toRow(item, instanceId, synced);
    // No path given: the stored one is carried over.
    row.insert(QStringLiteral("justificatif_local_path"), orNull(justificatifLocalPath));
    // The date passed for comparison is the item's own, null when it has none, and not the current
    // time that toRow put in the updated_at column as a default.
    return m_table.upsert(db, *item.id, row, orNull(item.updatedAt), synced, fromServer);
}

QCoro::Task<bool> DepenseDao::insertOrUpdate(DepenseApiModel item, std::optional<qint64> instanceId, bool synced,
                                             bool fromServer, std::optional<QString> justificatifLocalPath) const
{
    // The sole suspension is the wait for the connection; the write then runs to its end. The
    // arguments are taken by value because the caller's own may be gone by the time the coroutine
    // resumes.
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(item), std::move(instanceId), synced, fromServer, std::move(justificatifLocalPath));
}

QCoro::Task<void> DepenseDao::markAsSynced(qint64 id) const
{
    SqliteConnection *db = co_await m_table.connection();
    markSyncedOn(*db, id);
}

void DepenseDao::markSyncedOn(SqliteConnection &db, qint64 id) const
{
    // A direct UPDATE, since an upsert would carry the stored path over. Status and path change in
    // one statement, so no row is left marked synced with its old path.
    db.execute(QStringLiteral("UPDATE depenses SET sync_status = 'synced', synced_at = ?, "
                              "justificatif_local_path = NULL WHERE id = ?"),
               {nowText(), id});
}

QCoro::Task<std::optional<QString>> DepenseDao::getJustificatifLocalPath(qint64 id) const
{
    SqliteConnection *db = co_await m_table.connection();
    const QVariant path =
        db->queryValue(QStringLiteral("SELECT justificatif_local_path FROM depenses WHERE id = ? LIMIT 1"), {id});
    co_return textOrNone(path);
}

QCoro::Task<QList<DepenseApiModel>> DepenseDao::getAll(std::optional<QString> dateDebut,
                                                       std::optional<QString> dateFin,
                                                       std::optional<qint64> instanceId) const
{
    // The base class loads the instance's expenses without regard to dates; the range is applied
    // to that list in memory afterwards.
    const auto all = co_await ofInstance(instanceId);
    co_return entriesInFinanceRange(all, dateDebut, dateFin);
}

} // namespace app
