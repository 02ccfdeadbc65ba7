/*
 * Stores ranking lists as JSON text in classement_resultats_cache and rebuilds them from it, while
 * m_queue looks after pending_classement_resultats. A list is written and found by the cache key
 * its caller supplies; the other columns of the key's parts are not used in the lookup. Storing is
 * best effort and reports its failures to the log only. Reading gives none for a missing entry and
 * for one whose JSON cannot be parsed.
 */
#include "app/database/daos/classement_resultat_dao.h"

#include "app/database/app_database.h"
#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"

#include <QCoroTask>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>

namespace app {

ClassementResultatDao::ClassementResultatDao(AppDatabase &owner)
    : m_owner(owner)
    , m_queue(owner, QStringLiteral("pending_classement_resultats"))
{
}

QCoro::Task<void> ClassementResultatDao::upsertListCache(QString key, qint64 classeId, qint64 groupeId,
                                                         std::optional<qint64> instanceId,
                                                         std::optional<QString> option, QList<QVariantMap> rows,
                                                         QString session,
                                                         std::optional<QVariantMap> statistics) const
{
    // The whole body is inside the try, waiting for the database included, so a standard exception
    // from any step ends as a warning and the caller carries on without knowing.
    try {
        QVariantList list;
        for (const QVariantMap &row : rows)
            list << row;
        SqliteConnection *db = co_await m_owner.database();
        const QString now = daovalues::nowText();
        // Ten placeholders take the ten values below in column order; sync_status is the literal
        // at the end. Both dates take the same `now`. An older row gives way only where the new
        // one collides with it on a unique key.
        db->execute(QStringLiteral("INSERT OR REPLACE INTO classement_resultats_cache (cache_key, instance_id, "
                                   "classe_id, groupe_id, session, option_filter, data_json, statistics_json, "
                                   "cached_at, updated_at, sync_status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'synced')"),
                    {key, instanceId ? QVariant(*instanceId) : QVariant(), classeId, groupeId, session,
                     option ? QVariant(*option) : QVariant(), cachevalues::jsonText(list),
                     statistics ? QVariant(cachevalues::jsonText(*statistics)) : QVariant(), now, now});
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ ClassementResultatDao.upsertListCache: ") + QString::fromUtf8(e.what());
    }
}

QCoro::Task<std::optional<QVariantMap>> ClassementResultatDao::getListCache(QString key) const
{
    // Unlike upsertListCache, nothing is caught here: a database exception reaches the caller.
    SqliteConnection *db = co_await m_owner.database();
    const auto found =
        db->query(QStringLiteral("SELECT * FROM classement_resultats_cache WHERE cache_key = ? LIMIT 1"), {key});
    if (found.isEmpty())
        co_return std::nullopt;
    const QVariantMap row = found.first();
    const QVariant data = row.value(QStringLiteral("data_json"));
    QJsonParseError error;
    // A NULL column is read as an empty list, which is still a valid entry; text that fails to
    // parse makes the whole entry count as absent.
    const QJsonDocument doc = QJsonDocument::fromJson((data.isNull() ? QStringLiteral("[]") : data.toString()).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << QStringLiteral("⚠️ ClassementResultatDao.getListCache: ") + error.errorString();
        co_return std::nullopt;
    }
    QVariantList rows;
    // Elements that are not objects are dropped: [{"a":1}, 5] gives one row. JSON that parses but
    // is no array gives an empty list.
    if (doc.isArray())
        for (const QJsonValue &v : doc.array())
            if (v.isObject())
                rows << v.toObject().toVariantMap();
    // Stays a null value when the column is empty or holds JSON other than an object. Text that
    // cannot be parsed is stricter: the entry is given up, its rows too.
    QVariant statistics;
    const QString statsText = row.value(QStringLiteral("statistics_json")).toString();
    if (!statsText.isEmpty()) {
        const QJsonDocument statsDoc = QJsonDocument::fromJson(statsText.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            qWarning().noquote() << QStringLiteral("⚠️ ClassementResultatDao.getListCache: ") + error.errorString();
            co_return std::nullopt;
        }
        if (statsDoc.isObject())
            statistics = statsDoc.object().toVariantMap();
    }
    co_return QVariantMap{{QStringLiteral("rows"), rows},
                          {QStringLiteral("statistics"), statistics},
                          {QStringLiteral("cached_at"), row.value(QStringLiteral("cached_at"))}};
}

} // namespace app
