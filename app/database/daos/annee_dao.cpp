/*
 * Maps school years between Annee records and rows of the local annees table, and tracks for each
 * row its sync state and, apart from that, an activation still to be sent. Record writes go
 * through insertOrUpdateOn, which builds the row with toRow, adds the marks a record does not hold
 * and passes it to the shared upsert; typed reads come back through fromRow. The methods ending in
 * On work on a connection the caller holds, while the coroutines first wait for one. Deletion and
 * activation skip the record path and update columns directly.
 */
#include "app/database/daos/annee_dao.h"

#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_transaction.h"
#include "app/data/instance_scope.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace app {

using namespace daovalues;

const SyncedTableConfig &AnneeDao::tableConfig()
{
    // Built once, on the first call, so the returned reference stays valid for the rest of the
    // program.
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("annees");
        c.write = SyncedTableConfig::Write::Replace;
        // Local edits skip the lookup: `insertOrUpdateOn` carries the
        // confirmation time itself.
        c.carrySyncedAt = false;
        c.lookupOnlyFromServer = true;
        // The name is not a field of Annee: toRow derives it from the two year texts, so a change
        // to that format also changes what a creation is matched on.
        c.createMatch.naturalKey = {QStringLiteral("nom")};
        c.listOrder = QStringLiteral("created_at DESC");
        return c;
    }();
    return config;
}

AnneeDao::AnneeDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &AnneeDao::fromRow)
{
}

// The name joins the two years, so "2024" and "2025" give "2024-2025". The same id fills both id
// and server_id. The synced flag sets sync_status and synced_at together; when it is false
// synced_at comes out null, and insertOrUpdateOn puts an earlier confirmation time back.
// activation_pending is not in this map, because Annee does not carry it.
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
        {QStringLiteral("modalite_paiement"), annee.modalitePaiement},
        {QStringLiteral("nombre_tranches"), annee.nombreTranches},
        {QStringLiteral("pourcentages_tranches"), percentagesText(annee.pourcentagesTranches)},
    };
}

// Writes a compact JSON array: 50, 30 and 20 become "[50,30,20]", and an empty list becomes "[]".
// percentagesOf reads the same form back.
QString AnneeDao::percentagesText(const QList<double> &percentages)
{
    QJsonArray array;
    for (double p : percentages)
        array.append(p);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Null, empty or malformed text parses to a document without an array, so the result is an empty
// list and not an error. An element that is not a number becomes 0 and keeps its place, so the
// later percentages do not shift.
QList<double> AnneeDao::percentagesOf(const QVariant &text)
{
    QList<double> out;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toString().toUtf8());
    for (const QJsonValue &v : doc.array())
        out << v.toDouble();
    return out;
}

// Columns may be null: texts fall back to empty, and a flag is true only for exactly 1, since an
// empty optional never equals 1. The sync columns and activation_pending are not copied into the
// record; use rowById to see them.
Annee AnneeDao::fromRow(const QVariantMap &row)
{
    Annee annee;
    // toRow joins the months with commas, so "9,10" gives two entries. An empty text is passed
    // over, and empty parts are dropped, so "9,,10" also gives two.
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
    // An empty or null value leaves the default that Annee starts with.
    const QString modalite = row.value(QStringLiteral("modalite_paiement")).toString();
    if (!modalite.isEmpty())
        annee.modalitePaiement = modalite;
    // A row without a stored number of instalments is read as having 3.
    annee.nombreTranches = integerOrNone(row.value(QStringLiteral("nombre_tranches"))).value_or(3);
    annee.pourcentagesTranches = percentagesOf(row.value(QStringLiteral("pourcentages_tranches")));
    return annee;
}

// The stored row is read before the write because the new row replaces it, and two of its marks
// are unknown to the record: activation_pending and the earlier synced_at. Both steps use the
// caller's connection and nothing suspends between them.
bool AnneeDao::insertOrUpdateOn(SqliteConnection &db, Annee annee, bool synced, bool fromServer) const
{
    const QVariant id = nonEmptyOrNull(annee.id);
    QVariantMap row = toRow(annee, synced);
    // Without an id there is no stored row to look up, so no marks are carried over.
    if (!id.isNull()) {
        const QList<QVariantMap> stored = db.query(
            QStringLiteral("SELECT activation_pending, synced_at FROM annees WHERE id = ? LIMIT 1"), {id});
        // An activation still to be sent outlives any rewrite of the row; only
        // its own answer clears it.
        row.insert(QStringLiteral("activation_pending"),
                   stored.isEmpty() ? 0 : integerOrNone(stored.first().value(QStringLiteral("activation_pending"))).value_or(0));
        // The row is written whole: a local edit keeps the mark of the back
        // end's confirmation, so the year is updated there, never made again.
        if (!synced && !stored.isEmpty() && !stored.first().value(QStringLiteral("synced_at")).isNull())
            row.insert(QStringLiteral("synced_at"), stored.first().value(QStringLiteral("synced_at")));
    }
    return m_table.upsert(db, id, row, QVariant::fromValue(annee.updatedAt), synced, fromServer);
}

// insertOrUpdateOn already keeps a mark stored under the same id; the flag is for a caller that
// knows of a waiting activation which that row does not show. The UPDATE has to come second, as
// the row must exist for it to match. Passing false does not clear a mark that is already there.
void AnneeDao::storeServerYearOn(SqliteConnection &db, const Annee &server, bool activationPending) const
{
    insertOrUpdateOn(db, server, true, false);
    if (activationPending && server.id)
        db.execute(QStringLiteral("UPDATE annees SET activation_pending = 1 WHERE id = ?"), {*server.id});
}

// Returns the raw row, soft-deleted or not, with the sync columns that fromRow leaves out.
QCoro::Task<std::optional<QVariantMap>> AnneeDao::rowById(QString id) const
{
    SqliteConnection *db = co_await m_table.connection();
    const auto rows = db->query(QStringLiteral("SELECT * FROM annees WHERE id = ?"), {id});
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

// Touches only the activation mark. sync_status stays as it is, so another edit of the year that
// is still pending is not lost.
QCoro::Task<void> AnneeDao::clearActivationPending(QString id) const
{
    SqliteConnection *db = co_await m_table.connection();
    db->execute(QStringLiteral("UPDATE annees SET activation_pending = 0 WHERE id = ?"), {id});
}

// The year is taken by value so that it lives in the coroutine frame while the connection is
// awaited.
QCoro::Task<bool> AnneeDao::insertOrUpdate(Annee annee, bool synced, bool fromServer) const
{
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(annee), synced, fromServer);
}

// Without an establishment the answer is an empty list and the database is not touched. Deleted
// years come in the same list, so the caller must tell them apart by isDeleted.
QCoro::Task<QList<Annee>> AnneeDao::getUnsyncedAnnees(std::optional<qint64> explicitInstanceId) const
{
    const auto instanceId = explicitInstanceId ? explicitInstanceId : currentUserInstanceId();
    if (!instanceId)
        co_return {};
    SqliteConnection *db = co_await m_table.connection();
    co_return records(db->query(QStringLiteral("SELECT * FROM annees WHERE sync_status IN (?, ?) AND instance_id = ?"),
                                {QStringLiteral("pending"), QStringLiteral("pending_delete"), *instanceId}));
}

// The row stays in the table: is_deleted hides it from getActiveAnnee, and "pending_delete" makes
// getUnsyncedAnnees return it.
QCoro::Task<void> AnneeDao::deleteAnnee(QString id) const
{
    SqliteConnection *db = co_await m_table.connection();
    db->execute(
        QStringLiteral("UPDATE annees SET is_deleted = 1, updated_at = ?, sync_status = 'pending_delete' WHERE id = ?"),
        {nowText(), id});
}

// Unlike getUnsyncedAnnees, a missing instanceId does not fall back to the current establishment;
// it gives no year.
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
    // Between the two updates the establishment has no active year, so they are committed as one.
    SqliteTransaction transaction(*db);
    // This clears the target year too, so it must run before the next update. With A active and B
    // chosen, both first go to status 0, then B alone goes to 1. Both end up pending, but only B
    // gets activation_pending.
    db->execute(QStringLiteral("UPDATE annees SET status = 0, updated_at = ?, sync_status = 'pending' "
                               "WHERE instance_id = ? AND is_deleted = 0"),
                {nowText(), instanceId});
    db->execute(QStringLiteral("UPDATE annees SET status = 1, updated_at = ?, sync_status = 'pending', "
                               "activation_pending = 1 WHERE id = ? AND is_deleted = 0"),
                {nowText(), id});
    transaction.commit();
}

} // namespace app
