#include "app/database/daos/parametre_app_dao.h"

#include "app/utils/json_reader.h"
#include "app/database/daos/dao_values.h"
#include "app/utils/sync_conflict_helper.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/data/instance_scope.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <stdexcept>

namespace app {

using namespace daovalues;

const SyncedTableConfig &ParametreAppDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("parametre_app");
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        return c;
    }();
    return config;
}

ParametreAppDao::ParametreAppDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &ParametreAppDao::fromRow)
{
}

QVariantMap ParametreAppDao::toRow(const ParametreApp &settings, bool synced)
{
    return withSyncState({
        {QStringLiteral("id"), orNull(settings.id)},
        {QStringLiteral("instance_id"), orNull(settings.instanceId)},
        {QStringLiteral("payload_json"),
         QString::fromUtf8(QJsonDocument(settings.toJson()).toJson(QJsonDocument::Compact))},
        {QStringLiteral("created_at"), isoOrNow(settings.createdAt)},
        {QStringLiteral("updated_at"), isoOrNow(settings.updatedAt)},
    }, synced);
}

ParametreApp ParametreAppDao::fromRow(const QVariantMap &row)
{
    const QVariant payload = row.value(QStringLiteral("payload_json"));
    QJsonObject object;
    if (!payload.isNull()) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(json::textForm(payload).toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            throw std::runtime_error(error.errorString().toStdString());
        if (!doc.isObject())
            throw std::runtime_error("payload_json: objet JSON attendu");
        object = doc.object();
    }
    if (!row.value(QStringLiteral("id")).isNull())
        object.insert(QStringLiteral("id"), QJsonValue::fromVariant(row.value(QStringLiteral("id"))));
    if (!row.value(QStringLiteral("instance_id")).isNull())
        object.insert(QStringLiteral("instance_id"), QJsonValue::fromVariant(row.value(QStringLiteral("instance_id"))));
    return ParametreApp::fromJson(object);
}

QCoro::Task<void> ParametreAppDao::insertOrUpdate(ParametreApp settings, bool synced, bool fromServer) const
{
    SqliteConnection *db = co_await m_table.connection();
    QList<QVariantMap> rows;
    if (settings.id)
        rows = db->query(QStringLiteral("SELECT * FROM parametre_app WHERE id = ? LIMIT 1"), {*settings.id});
    else if (settings.instanceId)
        rows = db->query(QStringLiteral("SELECT * FROM parametre_app WHERE instance_id = ? AND is_deleted = ? LIMIT 1"),
                         {*settings.instanceId, 0});
    if (rows.isEmpty()) {
        SyncedTable::insertRow(*db, QStringLiteral("parametre_app"), toRow(settings, synced),
                               QStringLiteral("INSERT OR REPLACE"));
        co_return;
    }
    const QVariantMap &row = rows.first();
    if (fromServer &&
        SyncConflictHelper::shouldKeepLocalPending(row.value(QStringLiteral("sync_status")),
                                                   row.value(QStringLiteral("updated_at")),
                                                   settings.updatedAt ? QVariant::fromValue(*settings.updatedAt)
                                                                      : QVariant()))
        co_return;
    QVariantMap map = toRow(settings, synced);
    map.insert(QStringLiteral("id"), row.value(QStringLiteral("id")));
    if (!synced && !row.value(QStringLiteral("synced_at")).isNull())
        map.insert(QStringLiteral("synced_at"), row.value(QStringLiteral("synced_at")));
    SyncedTable::updateRow(*db, QStringLiteral("parametre_app"), map, row.value(QStringLiteral("id")));
}

QCoro::Task<QList<ParametreApp>> ParametreAppDao::getUnsyncedByInstanceId(qint64 instanceId) const
{
    SqliteConnection *db = co_await m_table.connection();
    co_return records(db->query(
        QStringLiteral("SELECT * FROM parametre_app WHERE sync_status = ? AND is_deleted = ? AND instance_id = ?"),
        {QStringLiteral("pending"), 0, instanceId}));
}

QCoro::Task<QList<ParametreApp>> ParametreAppDao::getUnsynced() const
{
    const auto instanceId = currentUserInstanceId();
    if (!instanceId)
        co_return {};
    co_return co_await getUnsyncedByInstanceId(*instanceId);
}

QCoro::Task<std::optional<ParametreApp>> ParametreAppDao::getByInstanceId(qint64 instanceId) const
{
    SqliteConnection *db = co_await m_table.connection();
    const auto rows = db->query(
        QStringLiteral("SELECT * FROM parametre_app WHERE instance_id = ? AND is_deleted = ? LIMIT 1"), {instanceId, 0});
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return fromRow(rows.first());
}

QCoro::Task<std::optional<ParametreApp>> ParametreAppDao::getFirst() const
{
    SqliteConnection *db = co_await m_table.connection();
    const auto rows = db->query(QStringLiteral("SELECT * FROM parametre_app WHERE is_deleted = ? LIMIT 1"), {0});
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return fromRow(rows.first());
}

} // namespace app
