/*
 * Maps subjects between the Matiere model and rows of the matieres table, leaving writes, paging
 * and sync state to the shared table code it configures. A write turns the record into a column
 * map with toRow and hands it to m_table.upsert with its id and date; rows come back through
 * fromRow, which the constructor gives to the base class. The two mappings must name the same
 * columns, or a field is lost on the way back.
 */
#include "app/database/daos/matiere_dao.h"

#include "app/database/daos/dao_values.h"

namespace app {

using namespace daovalues;

// The lambda runs once, on the first call, and the static keeps the result for the life of the
// program, so the returned reference stays valid for the base class.
const SyncedTableConfig &MatiereDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("matieres");
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        c.pendingOrder = QStringLiteral("created_at DESC");
        c.pendingDeletedOrder = QStringLiteral("created_at DESC");
        c.localOnly = SyncedTableConfig::LocalOnly::NoOrLocalUuid;
        c.createMatch.naturalKey = {QStringLiteral("nom")};
        c.createMatch.searchColumn = QStringLiteral("nom");
        return c;
    }();
    return config;
}

MatiereDao::MatiereDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &MatiereDao::fromRow)
{
}

QVariantMap MatiereDao::toRow(const Matiere &matiere, bool synced)
{
    // A uuid made only of spaces counts as missing. Id "42" then gives "local-42"; without an id
    // the current time in microseconds is used, so two calls for the same record without an id
    // give two different uuids.
    QString uuid = matiere.uuid.trimmed();
    if (uuid.isEmpty())
        uuid = QStringLiteral("local-") +
               (matiere.id ? *matiere.id : QString::number(PreciseDateTime::now().toMicrosecondsSinceEpoch()));
    return withSyncState({
        {QStringLiteral("id"), idFromText(matiere.id)},
        {QStringLiteral("uuid"), uuid},
        {QStringLiteral("nom"), matiere.nom},
        {QStringLiteral("coefficient"), orNull(matiere.coefficient)},
        {QStringLiteral("coefficient_se"), orNull(matiere.coefficientSe)},
        {QStringLiteral("coefficient_ss"), orNull(matiere.coefficientSs)},
        {QStringLiteral("coefficient_sm"), orNull(matiere.coefficientSm)},
        {QStringLiteral("coefficient2"), orNull(matiere.coefficient2)},
        {QStringLiteral("instance_id"), orNull(matiere.instanceId)},
        {QStringLiteral("created_at"), isoText(matiere.createdAt)},
        {QStringLiteral("updated_at"), isoText(matiere.updatedAt)},
    }, synced);
}

Matiere MatiereDao::fromRow(const QVariantMap &row)
{
    Matiere matiere;
    matiere.id = textOrNone(row.value(QStringLiteral("id")));
    // The model holds uuid and nom as plain strings, so a missing value becomes an empty string;
    // the optional numbers below stay unset instead.
    matiere.uuid = textOrNone(row.value(QStringLiteral("uuid"))).value_or(QString());
    matiere.nom = textOrNone(row.value(QStringLiteral("nom"))).value_or(QString());
    matiere.coefficient = integerOrNone(row.value(QStringLiteral("coefficient")));
    matiere.coefficientSe = integerOrNone(row.value(QStringLiteral("coefficient_se")));
    matiere.coefficientSs = integerOrNone(row.value(QStringLiteral("coefficient_ss")));
    matiere.coefficientSm = integerOrNone(row.value(QStringLiteral("coefficient_sm")));
    matiere.coefficient2 = integerOrNone(row.value(QStringLiteral("coefficient2")));
    matiere.instanceId = integerOrNone(row.value(QStringLiteral("instance_id")));
    matiere.createdAt = dateOrNow(row.value(QStringLiteral("created_at")));
    matiere.updatedAt = dateOrNow(row.value(QStringLiteral("updated_at")));
    return matiere;
}

bool MatiereDao::insertOrUpdateOn(SqliteConnection &db, Matiere matiere, bool synced, bool fromServer) const
{
    // The date is passed a second time, in its own type, beside the text form that toRow puts in
    // the row.
    return m_table.upsert(db, orNull(parseId(matiere.id)), toRow(matiere, synced),
                            QVariant::fromValue(matiere.updatedAt), synced, fromServer);
}

QCoro::Task<bool> MatiereDao::insertOrUpdate(Matiere matiere, bool synced, bool fromServer) const
{
    // The only wait is for the connection. The record is taken by value, so it lives in the
    // coroutine across that wait and can then be moved.
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(matiere), synced, fromServer);
}

QCoro::Task<PageResult<Matiere>> MatiereDao::queryMatieresPage(std::optional<qint64> instanceId, int page,
                                                               int pageSize, std::optional<QString> search,
                                                               QString sortDirection, QString sortField) const
{
    // pageOf takes the field before the direction, the reverse of this signature. Both are
    // strings, so swapping them would still compile.
    return pageOf(instanceId, page, pageSize, search, sortField, sortDirection);
}

} // namespace app
