/*
 * Keeps JSON documents of the grades feature in notes_list_cache and passes marks saved offline to
 * the pending_notes queue. upsertListCache stores a document with its filters, updateListCacheData
 * changes only the document of an existing row, and getListCache reads it back. Cache writes catch
 * standard exceptions and log them, so a failing cache does not stop the caller; getListCache and
 * enqueuePending let database errors through.
 */
#include "app/database/daos/note_dao.h"

#include "app/database/app_database.h"
#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"

#include <QCoroTask>
#include <QDebug>
#include <QJsonDocument>

#include <exception>

namespace app {

namespace {

// Read as UTF-8 so that accented messages, such as the one of NoEstablishmentError, reach the log
// intact.
QString failure(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

// The owner is kept by reference and must outlive this object.
NoteDao::NoteDao(AppDatabase &owner)
    : m_owner(owner)
    , m_queue(owner, QStringLiteral("pending_notes"))
{
}

QCoro::Task<void> NoteDao::upsertListCache(QString key, qint64 classeId, QVariant document, qint64 groupeId,
                                           std::optional<qint64> instanceId, qint64 matiereId,
                                           std::optional<QString> option, QString session) const
{
    try {
        SqliteConnection *db = co_await m_owner.database();
        const QString now = daovalues::nowText();
        // REPLACE drops the row that clashes on a unique key and inserts a new one, so cached_at
        // starts again; updateListCacheData leaves it alone.
        db->execute(QStringLiteral("INSERT OR REPLACE INTO notes_list_cache (cache_key, instance_id, classe_id, "
                                   "groupe_id, matiere_id, session, option_filter, data_json, cached_at, updated_at, "
                                   "sync_status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'synced')"),
                    {key, instanceId ? QVariant(*instanceId) : QVariant(), classeId, groupeId, matiereId, session,
                     option ? QVariant(*option) : QVariant(), cachevalues::jsonText(document), now, now});
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ NoteDao.upsertListCache: ") + failure(e);
    }
}

QCoro::Task<std::optional<QVariant>> NoteDao::getListCache(QString key) const
{
    SqliteConnection *db = co_await m_owner.database();
    const auto rows = db->query(QStringLiteral("SELECT data_json FROM notes_list_cache WHERE cache_key = ? LIMIT 1"), {key});
    if (rows.isEmpty())
        co_return std::nullopt;
    const QString text = rows.first().value(QStringLiteral("data_json")).toString();
    // An empty text counts as no entry; parsing it would only log an error.
    if (text.isEmpty())
        co_return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // A document that does not parse is reported as absent, so the caller sees the same result as
    // for an unknown key. The row itself stays.
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << QStringLiteral("⚠️ NoteDao.getListCache: ") + error.errorString();
        co_return std::nullopt;
    }
    co_return doc.toVariant();
}

QCoro::Task<bool> NoteDao::updateListCacheData(QString key, QVariant document) const
{
    bool changed = false;
    try {
        SqliteConnection *db = co_await m_owner.database();
        // An unknown key changes no row and gives false, the same answer as a failure; no entry is
        // created here.
        changed = db->execute(QStringLiteral("UPDATE notes_list_cache SET data_json = ?, updated_at = ? WHERE cache_key = ?"),
                              {cachevalues::jsonText(document), daovalues::nowText(), key}) > 0;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ NoteDao.updateListCacheData: ") + failure(e);
        changed = false;
    }
    co_return changed;
}

QCoro::Task<void> NoteDao::clearFormDataCaches(std::optional<qint64> instanceId) const
{
    try {
        SqliteConnection *db = co_await m_owner.database();
        // For instance 7 the pattern is "form|7|%": the bar after the number keeps the keys of
        // instance 70 out. Without an instance, the form entries of all instances go. Keys with
        // another prefix stay in both cases.
        if (instanceId)
            db->execute(QStringLiteral("DELETE FROM notes_list_cache WHERE cache_key LIKE ? AND instance_id = ?"),
                        {QStringLiteral("form|%1|%").arg(*instanceId), *instanceId});
        else
            db->execute(QStringLiteral("DELETE FROM notes_list_cache WHERE cache_key LIKE ?"), {QStringLiteral("form|%")});
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ NoteDao.clearFormDataCaches: ") + failure(e);
    }
}

QCoro::Task<qint64> NoteDao::enqueuePending(QString clientUuid, std::optional<qint64> instanceId, QString operation,
                                            QVariantMap payload) const
{
    // No catch here: a mark that could not be queued must not look saved.
    co_return co_await m_queue.enqueueOperation(clientUuid, instanceId, operation, payload);
}

} // namespace app
