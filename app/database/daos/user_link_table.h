#pragma once

#include "app/database/daos/dao_values.h"

#include <QCoroFwd>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

class AppDatabase;
class SqliteConnection;

// A table of links between a user and a class or a group, replaced as a
// whole per user. The table and column names are fixed by the two owners.
class UserLinkTable
{
public:
    UserLinkTable(AppDatabase &owner, QString table, QString targetColumn, QString nameColumn);

    // Rows of the user, by name then target id.
    QCoro::Task<QList<QVariantMap>> rowsOf(qint64 utilisateurId) const;
    // The target ids of those rows, in the same order.
    QCoro::Task<QList<qint64>> targetIdsOf(qint64 utilisateurId) const;
    // A row as its owner's link record: the columns every link has and the
    // target id.
    template<typename Link>
    Link linkOf(const QVariantMap &row, qint64 Link::*targetId) const
    {
        Link link;
        link.id = daovalues::truncatedInteger(row.value(QStringLiteral("id")));
        link.uuid = daovalues::textOrNone(row.value(QStringLiteral("uuid")));
        link.*targetId = targetIdOf(row);
        link.createdAt = daovalues::dateOrNone(row.value(QStringLiteral("created_at")));
        link.updatedAt = daovalues::dateOrNone(row.value(QStringLiteral("updated_at")));
        return link;
    }
    // In one transaction: the user's rows go, one row per distinct id > 0
    // comes in, so a failed insert leaves the previous set.
    QCoro::Task<void> replaceFor(QList<qint64> ids, std::optional<qint64> instanceId, bool synced,
                                 qint64 utilisateurId, QHash<qint64, QString> names) const;
    // The same on a connection the caller holds, inside the caller's
    // transaction, without suspending.
    void replaceForOn(SqliteConnection &db, const QList<qint64> &ids, std::optional<qint64> instanceId, bool synced,
                      qint64 utilisateurId, const QHash<qint64, QString> &names) const;
    void markSyncedForOn(SqliteConnection &db, qint64 utilisateurId) const;
    void deleteForOn(SqliteConnection &db, qint64 utilisateurId) const;
    QCoro::Task<void> markSyncedFor(qint64 utilisateurId) const;
    QCoro::Task<void> remapUtilisateurId(qint64 oldId, qint64 newId) const;
    QCoro::Task<void> deleteFor(qint64 utilisateurId) const;
    // Every link of every user: user id to target ids, each once.
    QCoro::Task<QHash<qint64, QList<qint64>>> idsGrouped() const;

private:
    qint64 targetIdOf(const QVariantMap &row) const;

    AppDatabase &m_owner;
    QString m_table;
    QString m_target;
    QString m_name;
};

} // namespace app
