/*
 * Stores form drafts in a local table, with the form's content as JSON text. Each save stamps the
 * draft with the current user's instance, and the list filters on that stamp, so a draft saved
 * without an instance can be reached only by its id. Reads go through decodeRow, which adds the
 * decoded content to the raw columns.
 */
#include "app/database/daos/inscription_draft_dao.h"

#include "app/database/app_database.h"
#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/data/instance_scope.h"

#include <QCoroTask>

namespace app {

InscriptionDraftDao::InscriptionDraftDao(AppDatabase &owner)
    : m_owner(owner)
{
}

// Works on a copy of the row, so payload_json remains beside "payload".
QVariantMap InscriptionDraftDao::decodeRow(const QVariantMap &row)
{
    QVariantMap draft = row;
    draft.insert(QStringLiteral("payload"),
                 cachevalues::decodeMap(cachevalues::textOr(row.value(QStringLiteral("payload_json")),
                                                            QStringLiteral("{}")))
                     .value_or(QVariantMap()));
    return draft;
}

QCoro::Task<std::optional<qint64>> InscriptionDraftDao::upsert(std::optional<qint64> id, QString label,
                                                               QVariantMap payload) const
{
    const QString now = daovalues::nowText();
    const auto instanceId = currentUserInstanceId();
    const QVariant instance = instanceId ? QVariant(*instanceId) : QVariant();
    SqliteConnection *db = co_await m_owner.database();
    if (!id) {
        db->execute(QStringLiteral("INSERT OR REPLACE INTO inscription_drafts (label, payload_json, instance_id, "
                                   "created_at, updated_at) VALUES (?, ?, ?, ?, ?)"),
                    {label, cachevalues::jsonText(payload), instance, now, now});
        // Must be read before anything else inserts on this connection; there is no suspension
        // point between the two calls.
        co_return db->lastInsertRowId();
    }
    // created_at is left alone and keeps the date of the first save, while the instance is
    // replaced by that of the user saving now. SQLite counts a matched row as changed even if its
    // values stay the same, so 0 means that the id does not exist.
    const qint64 changed = db->execute(QStringLiteral("UPDATE inscription_drafts SET label = ?, payload_json = ?, "
                                                      "instance_id = ?, updated_at = ? WHERE id = ?"),
                                       {label, cachevalues::jsonText(payload), instance, now, *id});
    if (changed == 0)
        co_return std::nullopt;
    co_return id;
}

QCoro::Task<QList<QVariantMap>> InscriptionDraftDao::listForCurrentInstance() const
{
    const auto instanceId = currentUserInstanceId();
    if (!instanceId)
        co_return {};
    SqliteConnection *db = co_await m_owner.database();
    const auto rows = db->query(
        QStringLiteral("SELECT * FROM inscription_drafts WHERE instance_id = ? ORDER BY updated_at DESC"), {*instanceId});
    QList<QVariantMap> drafts;
    for (const QVariantMap &row : rows)
        drafts << decodeRow(row);
    co_return drafts;
}

QCoro::Task<std::optional<QVariantMap>> InscriptionDraftDao::getById(qint64 id) const
{
    SqliteConnection *db = co_await m_owner.database();
    const auto rows = db->query(QStringLiteral("SELECT * FROM inscription_drafts WHERE id = ? LIMIT 1"), {id});
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return decodeRow(rows.first());
}

// An unknown id is not reported: the statement then simply deletes nothing.
QCoro::Task<void> InscriptionDraftDao::deleteById(qint64 id) const
{
    SqliteConnection *db = co_await m_owner.database();
    db->execute(QStringLiteral("DELETE FROM inscription_drafts WHERE id = ?"), {id});
}

} // namespace app
