/*
 * Keeps computed finance dashboards as JSON text in finances_dashboard_cache and gives them back
 * as maps. upsert and getByPreset use the same three values, establishment, scope key and preset,
 * so a reader must pass exactly what the writer passed. Reading ends in decodeRow, which decides
 * whether the stored text is usable.
 */
#include "app/database/daos/finances_dashboard_dao.h"

#include "app/database/app_database.h"
#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>

namespace app {

FinancesDashboardDao::FinancesDashboardDao(AppDatabase &owner)
    : m_owner(owner)
{
}

QCoro::Task<void> FinancesDashboardDao::upsert(QVariantMap data, qint64 instanceId, QString preset,
                                               QString scopeKey) const
{
    SqliteConnection *db = co_await m_owner.database();
    const QString now = daovalues::nowText();
    // Without a usable label the column is NULL; the document itself is still stored whole,
    // "periodeLabel" included.
    const auto label = cachevalues::presentText(data.value(QStringLiteral("periodeLabel")));
    // SQLite's REPLACE deletes the conflicting row and inserts a new one, so nothing of the old
    // entry survives and cached_at and updated_at both take the time of this write.
    db->execute(QStringLiteral("INSERT OR REPLACE INTO finances_dashboard_cache (instance_id, scope_key, preset, "
                               "periode_label, data_json, cached_at, updated_at, sync_status) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, 'synced')"),
                {instanceId, scopeKey, preset, label ? QVariant(*label) : QVariant(), cachevalues::jsonText(data), now,
                 now});
}

QCoro::Task<std::optional<QVariantMap>> FinancesDashboardDao::getByPreset(qint64 instanceId, QString preset,
                                                                          QString scopeKey) const
{
    SqliteConnection *db = co_await m_owner.database();
    const auto rows = db->query(QStringLiteral("SELECT * FROM finances_dashboard_cache WHERE instance_id = ? AND "
                                               "scope_key = ? AND preset = ? LIMIT 1"),
                                {instanceId, scopeKey, preset});
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return decodeRow(rows.first());
}

QCoro::Task<void> FinancesDashboardDao::clearForInstance(qint64 instanceId) const
{
    SqliteConnection *db = co_await m_owner.database();
    // Drops all presets and scopes of the establishment at once.
    db->execute(QStringLiteral("DELETE FROM finances_dashboard_cache WHERE instance_id = ?"), {instanceId});
}

std::optional<QVariantMap> FinancesDashboardDao::decodeRow(const QVariantMap &row)
{
    const QVariant data = row.value(QStringLiteral("data_json"));
    // A NULL column reads as "{}" and gives an empty map, whereas malformed text or an array such
    // as [1] gives none.
    const QJsonDocument doc = QJsonDocument::fromJson((data.isNull() ? QStringLiteral("{}") : data.toString()).toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    return doc.object().toVariantMap();
}

} // namespace app
