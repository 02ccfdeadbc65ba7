/*
 * Describes the classes table to the shared synchronised-table code and converts between Classe
 * records and its rows. A write turns the record into a row with toRow and gives it to m_table
 * with the id and the date of change; the page write gets the same three values from upsertOf.
 * Reads come back through fromRow, which the constructor hands to the base class. Only
 * queryClassesPage adds a filter of its own, and the base does the paging.
 */
#include "app/database/daos/classe_dao.h"

#include "app/database/daos/dao_values.h"

namespace app {

using namespace daovalues;

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const SyncedTableConfig &ClasseDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("classes");
        c.write = SyncedTableConfig::Write::Replace;
        c.carried = {{QStringLiteral("uuid"), SyncedTableConfig::Carry::OnLocalEdit}};
        c.localOnly = SyncedTableConfig::LocalOnly::NoUuid;
        // Sent with the creation where the back end keeps it; otherwise one
        // class of a name in an establishment, whatever else it holds.
        c.createMatch.sentKey = QStringLiteral("client_uuid");
        c.createMatch.naturalKey = {QStringLiteral("nom")};
        c.createMatch.searchColumn = QStringLiteral("nom");
        c.searchColumns = {QStringLiteral("nom"), QStringLiteral("cycle")};
        // The default sort of queryClassesPage, "nom", has to stay in this list.
        c.sortFields = {QStringLiteral("nom"), QStringLiteral("cycle"), QStringLiteral("created_at"),
                        QStringLiteral("updated_at")};
        return c;
    }();
    return config;
}

ClasseDao::ClasseDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &ClasseDao::fromRow)
{
}

// The id and the establishment are text in the record and pass through idFromText on the way to
// their columns.
QVariantMap ClasseDao::toRow(const Classe &classe, bool synced)
{
    return withSyncState({
        {QStringLiteral("id"), idFromText(classe.id)},
        // A blank uuid is stored as NULL: "" would be one more unique value
        // that a replace could take from another row.
        {QStringLiteral("uuid"), nonEmptyOrNull(classe.uuid)},
        {QStringLiteral("nom"), classe.nom},
        {QStringLiteral("cycle"), orNull(classe.cycle)},
        {QStringLiteral("instance_id"), idFromText(classe.instanceId)},
        {QStringLiteral("created_at"), isoText(classe.createdAt)},
        {QStringLiteral("updated_at"), isoText(classe.updatedAt)},
    }, synced);
}

Classe ClasseDao::fromRow(const QVariantMap &row)
{
    Classe classe;
    classe.id = textOrNone(row.value(QStringLiteral("id")));
    // The name is not optional in the record, so a NULL column reads as empty text; cycle, uuid
    // and the ids keep "none" apart from a value.
    classe.nom = textOrNone(row.value(QStringLiteral("nom"))).value_or(QString());
    classe.cycle = textOrNone(row.value(QStringLiteral("cycle")));
    classe.uuid = textOrNone(row.value(QStringLiteral("uuid")));
    classe.instanceId = textOrNone(row.value(QStringLiteral("instance_id")));
    classe.createdAt = dateOrNow(row.value(QStringLiteral("created_at")));
    classe.updatedAt = dateOrNow(row.value(QStringLiteral("updated_at")));
    return classe;
}

bool ClasseDao::insertOrUpdateOn(SqliteConnection &db, Classe classe, bool synced, bool fromServer) const
{
    // An id that parseId cannot read reaches the table as a NULL key. The date goes in as a typed
    // value beside the row, whose updated_at is only its text.
    return m_table.upsert(db, orNull(parseId(classe.id)), toRow(classe, synced),
                            QVariant::fromValue(classe.updatedAt), synced, fromServer);
}

SyncedTable::Upsert ClasseDao::upsertOf(const Classe &classe, bool synced)
{
    // Filled by position: key, row, date of change. These must stay the values insertOrUpdateOn
    // passes, or a page would be written differently from a single record.
    return {orNull(parseId(classe.id)), toRow(classe, synced), QVariant::fromValue(classe.updatedAt)};
}

QCoro::Task<bool> ClasseDao::insertOrUpdate(Classe classe, bool synced, bool fromServer) const
{
    // The only suspension is here; once the connection is there, the write runs through without
    // yielding.
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(classe), synced, fromServer);
}

QCoro::Task<QList<SyncedTable::UpsertOutcome>> ClasseDao::insertOrUpdatePage(QList<Classe> records, bool synced,
                                                                             bool fromServer) const
{
    return m_table.upsertRecords(records, synced, fromServer, &ClasseDao::upsertOf);
}

QCoro::Task<PageResult<Classe>> ClasseDao::queryClassesPage(std::optional<QString> cycle,
                                                            std::optional<qint64> instanceId, int pageSize, int page,
                                                            std::optional<QString> search, QString sortField,
                                                            QString sortDirection) const
{
    QList<QPair<QString, QVariant>> equals;
    // Both none and empty text mean every cycle, so an empty choice does not search for classes
    // whose cycle is "".
    if (cycle && !cycle->isEmpty())
        equals.append({QStringLiteral("cycle"), *cycle});
    // pageOf takes the page before the page size, the reverse of this method's own parameters.
    // Both are plain integers, so a swap would compile unnoticed.
    return pageOf(instanceId, page, pageSize, search, sortField, sortDirection, equals);
}

} // namespace app
