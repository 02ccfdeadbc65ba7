/*
 * Stores transfers in a local SQLite table, reads them back as records, and keeps JSON answers for
 * the forms in a second table. A write turns the record into a column map and passes it through
 * the shared table's conflict rule; a refresh of one type first deletes its synced rows, then
 * sends the server's items down that same path. Lists by type and pending lists run their own SQL.
 * The signed-in establishment decides which pending transfers are read, and it fills in for a
 * local record that names none.
 */
#include "app/database/daos/transfert_dao.h"

#include "app/database/app_database.h"
#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/no_establishment_error.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/data/instance_scope.h"

#include <QJsonDocument>

namespace app {

using namespace daovalues;

const SyncedTableConfig &TransfertDao::tableConfig()
{
    // Built by the lambda on the first call and kept for the life of the program, so the returned
    // reference stays valid.
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("transferts");
        // Nothing names one of its rows but its id: a creation whose answer was
        // lost is sent again.
        c.createMatch.mayArriveTwice = true;
        // An update touches just the columns toRow maps; a column left out of the map keeps its
        // stored value.
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        c.pendingOrder = QStringLiteral("created_at ASC");
        // The id settles the order of rows created at the same instant, so the list does not
        // shuffle between reads.
        c.listOrder = QStringLiteral("created_at DESC, id DESC");
        return c;
    }();
    return config;
}

// Both arguments are static members, so they can be used here before the object itself exists.
TransfertDao::TransfertDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &TransfertDao::fromRow)
{
}

QVariantMap TransfertDao::toRow(const Transfert &item, bool synced)
{
    // Column names do not always follow the field names: `option` is stored as option_lycee.
    // search_blob is worked out from the record at each write and fromRow does not read it back,
    // so changing what searchBlob() covers affects a stored row only once it is written again.
    return withSyncState({
        {QStringLiteral("id"), idFromText(item.id)},
        {QStringLiteral("type"), item.type.value_or(QString())},
        {QStringLiteral("description"), orNull(item.description)},
        {QStringLiteral("eleve_id"), idFromText(item.eleveId)},
        {QStringLiteral("eleve_nom"), orNull(item.eleveNom)},
        {QStringLiteral("eleve_prenom"), orNull(item.elevePrenom)},
        {QStringLiteral("eleve_matricule"), orNull(item.eleveMatricule)},
        {QStringLiteral("classe_id"), idFromText(item.classeId)},
        {QStringLiteral("classe_nom"), orNull(item.classeNom)},
        {QStringLiteral("groupe_id"), idFromText(item.groupeId)},
        {QStringLiteral("groupe_nom"), orNull(item.groupeNom)},
        {QStringLiteral("destination_instance_id"), idFromText(item.destinationInstanceId)},
        {QStringLiteral("destination_instance_nom"), orNull(item.destinationInstanceNom)},
        {QStringLiteral("option_lycee"), orNull(item.option)},
        {QStringLiteral("annee_id"), idFromText(item.anneeId)},
        {QStringLiteral("utilisateur_id"), idFromText(item.utilisateurId)},
        {QStringLiteral("instance_id"), idFromText(item.instanceId)},
        {QStringLiteral("search_blob"), item.searchBlob()},
        {QStringLiteral("created_at"), isoText(item.createdAt)},
        {QStringLiteral("updated_at"), isoText(item.updatedAt)},
    }, synced);
}

Transfert TransfertDao::fromRow(const QVariantMap &row)
{
    // Ids come back as text, the form the record holds them in; toRow passes them through
    // idFromText on the way to the table.
    const auto text = [&](const char *column) { return textOrNone(row.value(QString::fromLatin1(column))); };
    Transfert t;
    t.id = text("id");
    t.type = text("type");
    t.description = text("description");
    t.eleveId = text("eleve_id");
    t.eleveNom = text("eleve_nom");
    t.elevePrenom = text("eleve_prenom");
    t.eleveMatricule = text("eleve_matricule");
    t.classeId = text("classe_id");
    t.classeNom = text("classe_nom");
    t.groupeId = text("groupe_id");
    t.groupeNom = text("groupe_nom");
    t.destinationInstanceId = text("destination_instance_id");
    t.destinationInstanceNom = text("destination_instance_nom");
    t.option = text("option_lycee");
    t.anneeId = text("annee_id");
    t.utilisateurId = text("utilisateur_id");
    t.instanceId = text("instance_id");
    t.createdAt = dateOrNow(row.value(QStringLiteral("created_at")));
    t.updatedAt = dateOrNow(row.value(QStringLiteral("updated_at")));
    return t;
}

QCoro::Task<bool> TransfertDao::insertOrUpdate(Transfert item, bool synced, bool fromServer) const
{
    // Only local writes are completed this way. A synced record is stored with the establishment
    // it came with, even when it has none. An instance id that does not parse counts as missing
    // and is replaced too.
    if (!synced && !parseId(item.instanceId)) {
        const auto current = currentUserInstanceId();
        if (!current)
            throw NoEstablishmentError();
        item.instanceId = QString::number(*current);
    }
    // Mapped after the establishment is filled in, so the row carries it. The id and date given to
    // the conflict rule are taken from this same map and cannot differ from the values being
    // written.
    const QVariantMap row = toRow(item, synced);
    const QVariant id = row.value(QStringLiteral("id"));
    co_return co_await m_table.upsert(id, row, row.value(QStringLiteral("updated_at")), synced, fromServer);
}

QCoro::Task<void> TransfertDao::replaceSyncedForType(QString type, QList<Transfert> items,
                                                     std::optional<qint64> instanceId) const
{
    SqliteConnection *db = co_await m_table.connection();
    // Deleting first is what removes transfers the server no longer lists; an empty `items`
    // therefore leaves the type with no synced row in that scope. Without an establishment the
    // scope is the type's synced rows in every establishment.
    if (instanceId)
        db->execute(QStringLiteral("DELETE FROM transferts WHERE type = ? AND sync_status = ? AND instance_id = ?"),
                    {type, QStringLiteral("synced"), *instanceId});
    else
        db->execute(QStringLiteral("DELETE FROM transferts WHERE type = ? AND sync_status = ?"),
                    {type, QStringLiteral("synced")});
    // The items go in as synced and from the server, so one whose id belongs to a pending row that
    // survived the delete is still judged by the conflict rule instead of simply overwriting it.
    for (const Transfert &item : items)
        co_await insertOrUpdate(item, true, true);
}

QCoro::Task<QList<Transfert>> TransfertDao::getByType(QString type, std::optional<qint64> instanceId) const
{
    // No establishment means an empty list, not the transfers of all establishments.
    if (!instanceId)
        co_return QList<Transfert>{};
    SqliteConnection *db = co_await m_table.connection();
    const auto rows = db->query(QStringLiteral("SELECT * FROM transferts WHERE type = ? AND is_deleted = ? AND "
                                               "instance_id = ? ORDER BY created_at DESC, id DESC"),
                                {type, 0, *instanceId});
    co_return records(rows);
}

QCoro::Task<QList<Transfert>> TransfertDao::unsynced(std::optional<QString> type, bool deleted) const
{
    const auto instanceId = currentUserInstanceId();
    if (!instanceId)
        co_return QList<Transfert>{};
    // Values are bound by position, so each piece of SQL and its value must be added in the same
    // order. For live transfers of type "x" in establishment 7 the values end up as 'pending', 0,
    // "x", 7.
    QString sql = QStringLiteral("SELECT * FROM transferts WHERE sync_status = ? AND is_deleted = ?");
    QVariantList values{QStringLiteral("pending"), deleted ? 1 : 0};
    if (type) {
        sql += QStringLiteral(" AND type = ?");
        values << *type;
    }
    sql += QStringLiteral(" AND instance_id = ?");
    values << *instanceId;
    // The order is added last because ORDER BY must follow the whole WHERE clause. Deletions get
    // none, so callers cannot count on their sequence.
    if (!deleted)
        sql += QStringLiteral(" ORDER BY created_at ASC");
    SqliteConnection *db = co_await m_table.connection();
    const auto rows = db->query(sql, values);
    co_return records(rows);
}

QCoro::Task<QList<Transfert>> TransfertDao::getUnsynced(std::optional<QString> type) const
{
    co_return co_await unsynced(std::move(type), false);
}

QCoro::Task<QList<Transfert>> TransfertDao::getUnsyncedDeleted(std::optional<QString> type) const
{
    co_return co_await unsynced(std::move(type), true);
}

QCoro::Task<std::optional<QVariant>> TransfertDao::getFormCache(QString key) const
{
    SqliteConnection *db = co_await m_table.connection();
    const auto rows =
        db->query(QStringLiteral("SELECT * FROM transfert_form_cache WHERE cache_key = ? LIMIT 1"), {key});
    if (rows.isEmpty())
        co_return std::nullopt;
    // A column that does not hold text is treated like a missing entry, as is text that fails to
    // parse below, so callers have a single "nothing cached" case to handle.
    const QVariant data = rows.first().value(QStringLiteral("data_json"));
    if (data.typeId() != QMetaType::QString)
        co_return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || doc.isNull())
        co_return std::nullopt;
    // A JSON object arrives as a QVariantMap and an array as a QVariantList.
    co_return doc.toVariant();
}

QCoro::Task<void> TransfertDao::saveFormCache(QString key, QVariant value) const
{
    // Saving under an existing key replaces the entry only as long as cache_key is unique in the
    // table, since OR REPLACE acts on uniqueness conflicts.
    SqliteConnection *db = co_await m_table.connection();
    db->execute(QStringLiteral("INSERT OR REPLACE INTO transfert_form_cache (cache_key, data_json, updated_at) "
                               "VALUES (?, ?, ?)"),
                {key, cachevalues::jsonText(value), nowText()});
}

} // namespace app
