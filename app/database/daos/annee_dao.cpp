#include "app/database/daos/annee_dao.h"

#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_transaction.h"
#include "app/data/instance_scope.h"

namespace app {

using namespace daovalues;

const SyncedTableConfig &AnneeDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("annees");
        c.write = SyncedTableConfig::Write::Replace;
        c.carrySyncedAt = false;
        c.lookupOnlyFromServer = true;
        c.listOrder = QStringLiteral("created_at DESC");
        return c;
    }();
    return config;
}

AnneeDao::AnneeDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &AnneeDao::fromRow)
{
}

QVariantMap AnneeDao::toRow(const Annee &annee, bool synced)
{
    const QVariant id = orNull(annee.id);
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("nom"), annee.anneePrecedente + QLatin1Char('-') + annee.anneeEnCours},
        {QStringLiteral("annee_precedente"), annee.anneePrecedente},
        {QStringLiteral("annee_en_cours"), annee.anneeEnCours},
        {QStringLiteral("description"), annee.description},
        {QStringLiteral("status"), annee.isCurrent ? 1 : 0},
        {QStringLiteral("is_deleted"), annee.isDeleted ? 1 : 0},
        {QStringLiteral("instance_id"), idFromText(annee.schoolId)},
        {QStringLiteral("mois_ids"), annee.selectedMonths.join(QLatin1Char(','))},
        {QStringLiteral("created_at"), isoText(annee.createdAt)},
        {QStringLiteral("updated_at"), isoText(annee.updatedAt)},
        {QStringLiteral("sync_status"), synced ? QStringLiteral("synced") : QStringLiteral("pending")},
        {QStringLiteral("synced_at"), synced ? QVariant(nowText()) : QVariant()},
        {QStringLiteral("server_id"), id},
    };
}

Annee AnneeDao::fromRow(const QVariantMap &row)
{
    Annee annee;
    const QVariant months = row.value(QStringLiteral("mois_ids"));
    if (months.typeId() == QMetaType::QString && !months.toString().isEmpty())
        annee.selectedMonths = months.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    annee.id = textOrNone(row.value(QStringLiteral("id")));
    annee.anneePrecedente = textOrNone(row.value(QStringLiteral("annee_precedente"))).value_or(QString());
    annee.anneeEnCours = textOrNone(row.value(QStringLiteral("annee_en_cours"))).value_or(QString());
    annee.description = textOrNone(row.value(QStringLiteral("description"))).value_or(QString());
    annee.schoolId = textOrNone(row.value(QStringLiteral("instance_id")));
    annee.isCurrent = integerOrNone(row.value(QStringLiteral("status"))) == 1;
    annee.isDeleted = integerOrNone(row.value(QStringLiteral("is_deleted"))) == 1;
    annee.createdAt = dateOrNow(row.value(QStringLiteral("created_at")));
    annee.updatedAt = dateOrNow(row.value(QStringLiteral("updated_at")));
    return annee;
}

bool AnneeDao::insertOrUpdateOn(SqliteConnection &db, Annee annee, bool synced, bool fromServer) const
{
    const QVariant id = nonEmptyOrNull(annee.id);
    return m_table.upsert(db, id, toRow(annee, synced), QVariant::fromValue(annee.updatedAt), synced, fromServer);
}

QCoro::Task<bool> AnneeDao::insertOrUpdate(Annee annee, bool synced, bool fromServer) const
{
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(annee), synced, fromServer);
}

QCoro::Task<QList<Annee>> AnneeDao::getUnsyncedAnnees(std::optional<qint64> explicitInstanceId) const
{
    const auto instanceId = explicitInstanceId ? explicitInstanceId : currentUserInstanceId();
    if (!instanceId)
        co_return {};
    SqliteConnection *db = co_await m_table.connection();
    co_return records(db->query(QStringLiteral("SELECT * FROM annees WHERE sync_status IN (?, ?) AND instance_id = ?"),
                                {QStringLiteral("pending"), QStringLiteral("pending_delete"), *instanceId}));
}

QCoro::Task<void> AnneeDao::deleteAnnee(QString id) const
{
    SqliteConnection *db = co_await m_table.connection();
    db->execute(
        QStringLiteral("UPDATE annees SET is_deleted = 1, updated_at = ?, sync_status = 'pending_delete' WHERE id = ?"),
        {nowText(), id});
}

QCoro::Task<std::optional<Annee>> AnneeDao::getActiveAnnee(std::optional<qint64> instanceId) const
{
    if (!instanceId)
        co_return std::nullopt;
    SqliteConnection *db = co_await m_table.connection();
    const auto rows = db->query(
        QStringLiteral("SELECT * FROM annees WHERE status = ? AND instance_id = ? AND is_deleted = ? LIMIT 1"),
        {1, *instanceId, 0});
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return fromRow(rows.first());
}

QCoro::Task<void> AnneeDao::activateAnnee(QString id, qint64 instanceId) const
{
    SqliteConnection *db = co_await m_table.connection();
    SqliteTransaction transaction(*db);
    db->execute(QStringLiteral("UPDATE annees SET status = 0, updated_at = ?, sync_status = 'pending' "
                               "WHERE instance_id = ? AND is_deleted = 0"),
                {nowText(), instanceId});
    db->execute(QStringLiteral("UPDATE annees SET status = 1, updated_at = ?, sync_status = 'pending' "
                               "WHERE id = ? AND is_deleted = 0"),
                {nowText(), id});
    transaction.commit();
}

} // namespace app
