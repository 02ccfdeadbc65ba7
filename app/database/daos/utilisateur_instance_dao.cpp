/*
 * Stores the user list of an establishment as a whole and tracks whether that list still has to be
 * sent. The rows sit in one table, and a mark per waiting or refused list sits in
 * utilisateur_instance_sets. A local replacement writes a pending mark, a synced one removes it,
 * and a refusal turns it into an error with a message. Pending marks are what the sending side
 * lists, so a refused list stays out until it is replaced locally again. Rows and mark change in
 * one transaction.
 */
#include "app/database/daos/utilisateur_instance_dao.h"

#include "app/database/app_database.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/synced_table.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_transaction.h"

#include <QCoroTask>

namespace app {

using namespace daovalues;

namespace {

// The status, synced_at and updated_at come from this write, not from the record's own fields;
// created_at is kept when the record has one.
QVariantMap toRow(const UtilisateurInstance &link, bool synced)
{
    const QString now = nowText();
    QVariantMap map{
        {QStringLiteral("uuid"), orNull(link.uuid)},
        {QStringLiteral("utilisateur_id"), link.utilisateurId},
        {QStringLiteral("instance_id"), link.instanceId},
        {QStringLiteral("is_active"), link.isActive ? 1 : 0},
        {QStringLiteral("utilisateur_nom"), orNull(link.utilisateurNom)},
        {QStringLiteral("utilisateur_prenom"), orNull(link.utilisateurPrenom)},
        {QStringLiteral("utilisateur_email"), orNull(link.utilisateurEmail)},
        {QStringLiteral("utilisateur_telephone"), orNull(link.utilisateurTelephone)},
        {QStringLiteral("role_label"), orNull(link.roleLabel)},
        {QStringLiteral("instance_name"), orNull(link.instanceName)},
        {QStringLiteral("created_at"), link.createdAt ? link.createdAt->toIso() : now},
        {QStringLiteral("updated_at"), now},
        {QStringLiteral("synced_at"), synced ? QVariant(now) : QVariant()},
        {QStringLiteral("sync_status"), synced ? QStringLiteral("synced") : QStringLiteral("pending")},
    };
    // Without an id the column is left out of the row altogether, rather than written as NULL.
    if (link.id)
        map.insert(QStringLiteral("id"), *link.id);
    return map;
}

UtilisateurInstance fromRow(const QVariantMap &row)
{
    const auto text = [&row](const char *column) { return textOrNone(row.value(QString::fromLatin1(column))); };
    UtilisateurInstance link;
    link.id = integerOrNone(row.value(QStringLiteral("id")));
    link.uuid = text("uuid");
    link.utilisateurId = integerOrNone(row.value(QStringLiteral("utilisateur_id"))).value_or(0);
    link.instanceId = integerOrNone(row.value(QStringLiteral("instance_id"))).value_or(0);
    const QVariant active = row.value(QStringLiteral("is_active"));
    // Accepts a boolean, or an integer equal to 1. NULL, text or another number such as 2 reads as
    // inactive.
    link.isActive = active.typeId() == QMetaType::Bool ? active.toBool()
                                                    : active.typeId() == QMetaType::LongLong && active.toLongLong() == 1;
    link.utilisateurNom = text("utilisateur_nom");
    link.utilisateurPrenom = text("utilisateur_prenom");
    link.utilisateurEmail = text("utilisateur_email");
    link.utilisateurTelephone = text("utilisateur_telephone");
    link.roleLabel = text("role_label");
    link.instanceName = text("instance_name");
    link.createdAt = dateOrNone(row.value(QStringLiteral("created_at")));
    link.updatedAt = dateOrNone(row.value(QStringLiteral("updated_at")));
    // A row without a status counts as pending, so it is not taken for one already synced.
    link.syncStatus = text("sync_status").value_or(QStringLiteral("pending"));
    return link;
}

} // namespace

UtilisateurInstanceDao::UtilisateurInstanceDao(AppDatabase &owner)
    : m_owner(owner)
{
}

QCoro::Task<QList<UtilisateurInstance>> UtilisateurInstanceDao::getByInstance(qint64 instanceId) const
{
    SqliteConnection *db = co_await m_owner.database();
    QList<UtilisateurInstance> out;
    for (const QVariantMap &row : db->query(QStringLiteral("SELECT * FROM utilisateur_instance WHERE instance_id = ? "
                                                           "ORDER BY utilisateur_prenom ASC, utilisateur_nom ASC"),
                                            {instanceId}))
        out.append(fromRow(row));
    co_return out;
}

// The given records become the complete list of the establishment; an empty list clears it. A
// synced call removes a pending or error mark alike.
QCoro::Task<void> UtilisateurInstanceDao::replaceForInstance(qint64 instanceId, bool synced,
                                                             QList<UtilisateurInstance> records) const
{
    SqliteConnection *db = co_await m_owner.database();
    SqliteTransaction transaction(*db);
    db->execute(QStringLiteral("DELETE FROM utilisateur_instance WHERE instance_id = ?"), {instanceId});
    for (UtilisateurInstance link : records) {
        // The loop works on a copy, and the argument overrides the record's own instance id, so
        // each row lands in the establishment just cleared.
        link.instanceId = instanceId;
        // With OR REPLACE, a row that clashes with an existing one on a unique key takes its place
        // instead of failing the whole list.
        SyncedTable::insertRow(*db, QStringLiteral("utilisateur_instance"), toRow(link, synced),
                               QStringLiteral("INSERT OR REPLACE"));
    }
    // The mark is kept apart from the rows because an emptied list has no row left to carry a
    // pending status. Removing the last user locally thus still leaves something to send.
    if (synced)
        db->execute(QStringLiteral("DELETE FROM utilisateur_instance_sets WHERE instance_id = ?"), {instanceId});
    else
        db->execute(QStringLiteral("INSERT OR REPLACE INTO utilisateur_instance_sets (instance_id, sync_status, "
                                   "sync_message, updated_at) VALUES (?, 'pending', NULL, ?)"),
                    {instanceId, nowText()});
    transaction.commit();
}

// No value means no mark, as after a synced replacement; otherwise the text is pending or, after a
// refusal, error.
QCoro::Task<std::optional<QString>> UtilisateurInstanceDao::setStatus(qint64 instanceId) const
{
    SqliteConnection *db = co_await m_owner.database();
    const auto rows = db->query(
        QStringLiteral("SELECT sync_status FROM utilisateur_instance_sets WHERE instance_id = ? LIMIT 1"), {instanceId});
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return textOrNone(rows.first().value(QStringLiteral("sync_status")));
}

QCoro::Task<QList<qint64>> UtilisateurInstanceDao::pendingSetInstances(WaitingAuthor author) const
{
    SqliteConnection *db = co_await m_owner.database();
    QList<qint64> ids;
    QVariantList values{QStringLiteral("pending")};
    // The condition text is appended after the first placeholder, so "pending" must already be the
    // first value when the list is passed in, and this call must come before the query uses the
    // list.
    const QString byAuthor = author.andCondition(values);
    for (const QVariantMap &row :
         db->query(QStringLiteral("SELECT instance_id FROM utilisateur_instance_sets WHERE sync_status = ?%1 "
                                  "ORDER BY updated_at ASC, instance_id ASC")
                       .arg(byAuthor),
                   values))
        if (const auto id = integerOrNone(row.value(QStringLiteral("instance_id"))))
            ids << *id;
    co_return ids;
}

QCoro::Task<void> UtilisateurInstanceDao::markSetRefused(qint64 instanceId, QString message) const
{
    SqliteConnection *db = co_await m_owner.database();
    // Changes an existing mark and does nothing when there is none. The user rows keep their own
    // sync_status.
    db->execute(QStringLiteral("UPDATE utilisateur_instance_sets SET sync_status = 'error', sync_message = ? "
                               "WHERE instance_id = ?"),
                {message, instanceId});
}

QCoro::Task<void> UtilisateurInstanceDao::removeForInstance(qint64 instanceId) const
{
    SqliteConnection *db = co_await m_owner.database();
    // Both deletes share a transaction, so a mark cannot remain for an establishment whose rows
    // are gone.
    SqliteTransaction transaction(*db);
    db->execute(QStringLiteral("DELETE FROM utilisateur_instance WHERE instance_id = ?"), {instanceId});
    db->execute(QStringLiteral("DELETE FROM utilisateur_instance_sets WHERE instance_id = ?"), {instanceId});
    transaction.commit();
}

} // namespace app
