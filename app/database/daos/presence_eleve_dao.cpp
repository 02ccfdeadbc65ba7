/*
 * Caches roll-call data for students in presence_eleve_pointer_cache and queues roll-calls to be
 * sent later. The cache is written and read under the text key made by pointerCacheKey, and a
 * database error there is logged and swallowed. Queuing goes through m_queue instead, and its
 * errors reach the caller.
 */
#include "app/database/daos/presence_eleve_dao.h"

#include "app/database/app_database.h"
#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"

#include <QCoroTask>
#include <QDebug>

#include <exception>

namespace app {

PresenceEleveDao::PresenceEleveDao(AppDatabase &owner)
    : m_owner(owner)
    , m_records(owner, AttendanceRecordTable::eleve())
    , m_queue(owner, QStringLiteral("pending_presence_eleves"))
{
}

// Class 5, subject 12, date D, no group and no option give "c=5|g=|m=12|d=D|o=". An absent part
// stays empty, so it cannot be confused with an id of 0. All parts go to one arg call, so a "%1"
// inside the option is not substituted again.
QString PresenceEleveDao::pointerCacheKey(qint64 classeId, const QString &date, std::optional<qint64> groupeId,
                                          std::optional<qint64> matiereId, std::optional<QString> option)
{
    const auto num = [](const std::optional<qint64> &v) { return v ? QString::number(*v) : QString(); };
    return QStringLiteral("c=%1|g=%2|m=%3|d=%4|o=%5")
        .arg(QString::number(classeId), num(groupeId), num(matiereId), date, option.value_or(QString()));
}

QCoro::Task<void> PresenceEleveDao::upsertPointerCache(QString key, qint64 classeId, QVariantMap data, QString date,
                                                       std::optional<qint64> groupeId,
                                                       std::optional<qint64> instanceId,
                                                       std::optional<qint64> matiereId,
                                                       std::optional<QString> option) const
{
    const auto orNull = [](const auto &v) { return v ? QVariant(*v) : QVariant(); };
    try {
        SqliteConnection *db = co_await m_owner.database();
        const QString now = daovalues::nowText();
        // The whole row of the key is replaced, so cached_at is renewed together with updated_at
        // and does not tell when the key was first cached.
        db->execute(QStringLiteral("INSERT OR REPLACE INTO presence_eleve_pointer_cache (cache_key, instance_id, "
                                   "classe_id, groupe_id, matiere_id, date, option_filter, data_json, cached_at, "
                                   "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {key, orNull(instanceId), classeId, orNull(groupeId), orNull(matiereId), date, orNull(option),
                     cachevalues::jsonText(data), now, now});
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ PresenceEleveDao.upsertPointerCache: ") + QString::fromUtf8(e.what());
    }
}

QCoro::Task<std::optional<QVariantMap>> PresenceEleveDao::getPointerCache(QString key) const
{
    // Stays empty in three cases the caller cannot tell apart: no row for the key, a text that
    // gives no object, or a database error.
    std::optional<QVariantMap> out;
    try {
        SqliteConnection *db = co_await m_owner.database();
        const auto rows = db->query(
            QStringLiteral("SELECT data_json FROM presence_eleve_pointer_cache WHERE cache_key = ? LIMIT 1"), {key});
        if (!rows.isEmpty())
            out = AttendanceRecordTable::objectOrNone(rows.first().value(QStringLiteral("data_json")));
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ PresenceEleveDao.getPointerCache: ") + QString::fromUtf8(e.what());
    }
    co_return out;
}

QCoro::Task<qint64> PresenceEleveDao::enqueuePendingPointer(QString clientUuid, std::optional<qint64> instanceId,
                                                            QVariantMap payload) const
{
    // Awaited rather than returned, so the parameters stay alive in this coroutine's frame until
    // the queue is done.
    co_return co_await m_queue.enqueueOperation(clientUuid, instanceId, QStringLiteral("pointer"), payload);
}

} // namespace app
