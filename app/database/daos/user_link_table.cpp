/*
 * Reads and rewrites the rows that link one user to a set of targets, with the table and its two
 * varying columns given at construction. Calls that open the database themselves suspend first,
 * then run their statements without suspending again; the variants ending in On take a connection
 * and leave the transaction to the caller. Replacing a set goes through one routine, which
 * compares the wanted links with the stored ones and rewrites the user's rows when something
 * differs. Reads take the target id from the configured column and treat an unreadable one as zero
 * or skip it.
 */
#include "app/database/daos/user_link_table.h"

#include "app/database/app_database.h"
#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_transaction.h"

#include <QCoroTask>

namespace app {

using namespace daovalues;

// The three names are put into the SQL text with arg(), since SQLite cannot bind identifiers; they
// must be plain column and table names, while values go through placeholders.
UserLinkTable::UserLinkTable(AppDatabase &owner, QString table, QString targetColumn, QString nameColumn)
    : m_owner(owner)
    , m_table(std::move(table))
    , m_target(std::move(targetColumn))
    , m_name(std::move(nameColumn))
{
}

QCoro::Task<QList<QVariantMap>> UserLinkTable::rowsOf(qint64 utilisateurId) const
{
    SqliteConnection *db = co_await m_owner.database();
    // SQLite sorts NULL first in ascending order, so links without a name come before named ones,
    // and the target id settles ties.
    co_return db->query(QStringLiteral("SELECT * FROM %1 WHERE utilisateur_id = ? ORDER BY %2 ASC, %3 ASC")
                            .arg(m_table, m_name, m_target),
                        {utilisateurId});
}

qint64 UserLinkTable::targetIdOf(const QVariantMap &row) const
{
    // A missing or unreadable target gives 0, which replaceForOn never stores because it keeps ids
    // above 0.
    return truncatedInteger(row.value(m_target)).value_or(0);
}

QCoro::Task<QList<qint64>> UserLinkTable::targetIdsOf(qint64 utilisateurId) const
{
    const auto rows = co_await rowsOf(utilisateurId);
    QList<qint64> ids;
    for (const QVariantMap &row : rows)
        ids.append(targetIdOf(row));
    co_return ids;
}

QCoro::Task<void> UserLinkTable::replaceFor(QList<qint64> ids, std::optional<qint64> instanceId, bool synced,
                                            qint64 utilisateurId, QHash<qint64, QString> names) const
{
    SqliteConnection *db = co_await m_owner.database();
    // Nothing suspends between opening the transaction and the commit, so no other coroutine on
    // this thread can slip a statement into it.
    SqliteTransaction transaction(*db);
    replaceForOn(*db, ids, instanceId, synced, utilisateurId, names);
    transaction.commit();
}

void UserLinkTable::replaceForOn(SqliteConnection &db, const QList<qint64> &ids, std::optional<qint64> instanceId,
                                 bool synced, qint64 utilisateurId, const QHash<qint64, QString> &names) const
{
    const QString now = nowText();
    // Keeps the first occurrence of an id and drops the rest: 5, 0, 5, 3 becomes 5, 3. The list
    // stays in caller order.
    QList<qint64> distinct;
    for (qint64 id : ids)
        if (id > 0 && !distinct.contains(id))
            distinct.append(id);
    // The same set already stored in the same state: nothing is rewritten
    // (a listing read again leaves the rows as they were).
    const QString status = synced ? QStringLiteral("synced") : QStringLiteral("pending");
    const auto stored = db.query(QStringLiteral("SELECT %1, %2, sync_status, instance_id FROM %3 WHERE utilisateur_id = ?")
                                     .arg(m_target, m_name, m_table),
                                 {utilisateurId});
    // The comparison starts with the sizes, then needs each stored row to match on target, status,
    // name and instance. Stored 5 and 3 against wanted 5 fails at once, without looking at a row.
    bool same = stored.size() == distinct.size();
    for (const QVariantMap &row : stored) {
        if (!same)
            break;
        const qint64 target = truncatedInteger(row.value(m_target)).value_or(0);
        // A target absent from names is wanted with a NULL name, so a call without names rewrites
        // rows that have one. The isNull test below is needed because a NULL and an empty name
        // both read as empty text.
        const QVariant name = names.contains(target) ? QVariant(names.value(target)) : QVariant();
        same = distinct.contains(target) && row.value(QStringLiteral("sync_status")).toString() == status &&
               row.value(m_name).toString() == name.toString() && row.value(m_name).isNull() == name.isNull() &&
               truncatedInteger(row.value(QStringLiteral("instance_id"))) == instanceId;
    }
    if (same)
        return;
    // With an empty wanted list this delete is the whole change, and the loop inserts nothing. The
    // delete and the inserts need the caller's transaction to take effect together.
    db.execute(QStringLiteral("DELETE FROM %1 WHERE utilisateur_id = ?").arg(m_table), {utilisateurId});
    for (qint64 id : distinct) {
        // The uuid is built from both ids: user 12 and target 7 give local-12-7. Being rewritten,
        // a row gets a new created_at as well, and synced_at stays NULL until the link is synced.
        db.execute(QStringLiteral("INSERT INTO %1 (uuid, utilisateur_id, %2, instance_id, %3, created_at, updated_at, "
                                  "synced_at, sync_status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                       .arg(m_table, m_target, m_name),
                   {QStringLiteral("local-%1-%2").arg(utilisateurId).arg(id), utilisateurId, id, orNull(instanceId),
                    names.contains(id) ? QVariant(names.value(id)) : QVariant(), now, now,
                    synced ? QVariant(now) : QVariant(),
                    synced ? QStringLiteral("synced") : QStringLiteral("pending")});
    }
}

void UserLinkTable::markSyncedForOn(SqliteConnection &db, qint64 utilisateurId) const
{
    // Marks whatever rows the user has at this moment, and leaves updated_at alone.
    db.execute(QStringLiteral("UPDATE %1 SET sync_status = 'synced', synced_at = ? WHERE utilisateur_id = ?").arg(m_table),
               {nowText(), utilisateurId});
}

void UserLinkTable::deleteForOn(SqliteConnection &db, qint64 utilisateurId) const
{
    db.execute(QStringLiteral("DELETE FROM %1 WHERE utilisateur_id = ?").arg(m_table), {utilisateurId});
}

QCoro::Task<void> UserLinkTable::markSyncedFor(qint64 utilisateurId) const
{
    SqliteConnection *db = co_await m_owner.database();
    markSyncedForOn(*db, utilisateurId);
}

QCoro::Task<void> UserLinkTable::remapUtilisateurId(qint64 oldId, qint64 newId) const
{
    // Equal ids return before the database is asked for, so updated_at is not touched for nothing.
    if (oldId == newId)
        co_return;
    SqliteConnection *db = co_await m_owner.database();
    // The links move to the new user id with their sync_status unchanged, so pending ones stay
    // pending.
    db->execute(QStringLiteral("UPDATE %1 SET utilisateur_id = ?, updated_at = ? WHERE utilisateur_id = ?").arg(m_table),
                {newId, nowText(), oldId});
}

QCoro::Task<void> UserLinkTable::deleteFor(qint64 utilisateurId) const
{
    SqliteConnection *db = co_await m_owner.database();
    deleteForOn(*db, utilisateurId);
}

QCoro::Task<QHash<qint64, QList<qint64>>> UserLinkTable::idsGrouped() const
{
    SqliteConnection *db = co_await m_owner.database();
    QHash<qint64, QList<qint64>> grouped;
    for (const QVariantMap &row :
         db->query(QStringLiteral("SELECT utilisateur_id, %1 FROM %2").arg(m_target, m_table))) {
        const auto user = integerOrNone(row.value(QStringLiteral("utilisateur_id")));
        const auto target = integerOrNone(row.value(m_target));
        // Rows with a missing or non-positive id are left out. A user without a usable link has no
        // key in the result, so look it up with a default.
        if (!user || !target || *user < 1 || *target < 1)
            continue;
        QList<qint64> &list = grouped[*user];
        // Repeated pairs collapse here: rows (4, 9), (4, 9), (4, 2) give 4 the targets 9 and 2.
        if (!list.contains(*target))
            list.append(*target);
    }
    co_return grouped;
}

} // namespace app
