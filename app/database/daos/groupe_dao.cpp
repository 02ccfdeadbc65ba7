/*
 * Maps groups to and from rows of groupes, writes them through the synced table, and lists them
 * either whole in one of two orders or page by page. The record holds its ids as text while the
 * row takes them as numbers, so toRow and insertOrUpdateOn convert on the way in and fromRow turns
 * them back into text.
 */
#include "app/database/daos/groupe_dao.h"

#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/app_database.h"

namespace app {

using namespace daovalues;

const SyncedTableConfig &GroupeDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("groupes");
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        c.carried = {{QStringLiteral("uuid"), SyncedTableConfig::Carry::Always}};
        // The name serves twice: as the key for matching a created group and as the column the
        // paged search looks in.
        c.createMatch.naturalKey = {QStringLiteral("nom")};
        c.createMatch.searchColumn = QStringLiteral("nom");
        return c;
    }();
    return config;
}

GroupeDao::GroupeDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &GroupeDao::fromRow)
{
}

QVariantMap GroupeDao::toRow(const Groupe &groupe, bool synced)
{
    // An empty uuid is written as NULL, just like an absent one, so that it counts as "brings
    // none" for the carried uuid in tableConfig.
    return withSyncState({
        {QStringLiteral("id"), idFromText(groupe.id)},
        {QStringLiteral("uuid"), nonEmptyOrNull(groupe.uuid)},
        {QStringLiteral("nom"), groupe.nom},
        {QStringLiteral("instance_id"), idFromText(groupe.instanceId)},
        {QStringLiteral("created_at"), isoText(groupe.createdAt)},
        {QStringLiteral("updated_at"), isoText(groupe.updatedAt)},
    }, synced);
}

Groupe GroupeDao::fromRow(const QVariantMap &row)
{
    Groupe groupe;
    groupe.id = textOrNone(row.value(QStringLiteral("id")));
    // The name is not optional in the record, so a row without one reads as an empty string.
    groupe.nom = textOrNone(row.value(QStringLiteral("nom"))).value_or(QString());
    groupe.uuid = textOrNone(row.value(QStringLiteral("uuid")));
    groupe.instanceId = textOrNone(row.value(QStringLiteral("instance_id")));
    groupe.createdAt = dateOrNow(row.value(QStringLiteral("created_at")));
    groupe.updatedAt = dateOrNow(row.value(QStringLiteral("updated_at")));
    return groupe;
}

bool GroupeDao::insertOrUpdateOn(SqliteConnection &db, Groupe groupe, bool synced, bool fromServer) const
{
    // The key is parsed from the text id; a group whose id gives no number reaches upsert with a
    // null key.
    return m_table.upsert(db, orNull(parseId(groupe.id)), toRow(groupe, synced), QVariant::fromValue(groupe.updatedAt),
                            synced, fromServer);
}

QCoro::Task<bool> GroupeDao::insertOrUpdate(Groupe groupe, bool synced, bool fromServer) const
{
    // The group was taken by value, so it is still whole after this possible suspension and can
    // then be moved on.
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(groupe), synced, fromServer);
}

QCoro::Task<QList<Groupe>> GroupeDao::getGroupesByInstance(qint64 instanceId, Order order) const
{
    SqliteConnection *db = co_await m_table.connection();
    // The id settles ties, so groups created at the same instant keep a fixed order. A sort column
    // cannot be bound as a parameter, hence the two constant texts.
    const QString orderBy =
        order == Order::CreatedDesc ? QStringLiteral("created_at DESC, id DESC") : QStringLiteral("nom ASC");
    co_return records(db->query(
        QStringLiteral("SELECT * FROM groupes WHERE instance_id = ? AND is_deleted = ? ORDER BY ") + orderBy,
        {instanceId, 0}));
}

QCoro::Task<PageResult<Groupe>> GroupeDao::queryGroupesPage(qint64 instanceId, int page, int pageSize,
                                                            std::optional<QString> search, QString sortDirection,
                                                            QString sortField) const
{
    // pageOf takes the field before the direction, the reverse of this method's parameters. Both
    // are QString, so the compiler would not notice a swap.
    return pageOf(instanceId, page, pageSize, search, sortField, sortDirection);
}

} // namespace app
