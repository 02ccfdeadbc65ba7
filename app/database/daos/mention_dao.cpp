/*
 * Stores the mention bands in the mentions table and reads them back, on top of the shared
 * synced-table code. insertOrUpdate waits for a connection and leaves the work to
 * insertOrUpdateOn, which builds the row with toRow and upserts it under the parsed id. fromRow is
 * the reverse mapping, given to the base class by the constructor. A column added to one mapping
 * has to be added to the other.
 */
#include "app/database/daos/mention_dao.h"

#include "app/database/daos/dao_values.h"

namespace app {

using namespace daovalues;

// Built on the first call and kept for the life of the program; the constructor passes this same
// object to the base class.
const SyncedTableConfig &MentionDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("mentions");
        // Nothing names one of its rows but its id: a creation whose answer was
        // lost is sent again.
        c.createMatch.mayArriveTwice = true;
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        c.carried = {{QStringLiteral("uuid"), SyncedTableConfig::Carry::Always}};
        c.negativeIdSkipsLookup = true;
        c.listOrder = QStringLiteral("libelle ASC");
        return c;
    }();
    return config;
}

MentionDao::MentionDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &MentionDao::fromRow)
{
}

QVariantMap MentionDao::toRow(const Mention &record, bool synced)
{
    // The model's mention field is stored in the libelle column, the one listOrder sorts by.
    return withSyncState({
        {QStringLiteral("id"), idFromText(record.id)},
        {QStringLiteral("uuid"), nonEmptyOrNull(record.uuid)},
        {QStringLiteral("libelle"), record.mention},
        {QStringLiteral("cycle"), orNull(record.cycle)},
        {QStringLiteral("moyenne_min"), orNull(record.moyenneMin)},
        {QStringLiteral("moyenne_max"), orNull(record.moyenneMax)},
        {QStringLiteral("moyenne_admission_classe_superieure"), orNull(record.moyenneAdmissionClasseSuperieure)},
        {QStringLiteral("commentaire"), orNull(record.commentaire)},
        {QStringLiteral("is_active"), record.isActive ? 1 : 0},
        {QStringLiteral("instance_id"), idFromText(record.instanceId)},
        {QStringLiteral("created_at"), isoText(record.createdAt)},
        {QStringLiteral("updated_at"), isoText(record.updatedAt)},
    }, synced);
}

Mention MentionDao::fromRow(const QVariantMap &row)
{
    const auto text = [&row](const char *column) { return textOrNone(row.value(QString::fromLatin1(column))); };
    Mention record;
    record.id = text("id");
    record.uuid = text("uuid");
    record.mention = text("libelle").value_or(QString());
    record.cycle = text("cycle");
    // The averages are read as text, not as numbers, so code comparing them has to parse them
    // first.
    record.moyenneMin = text("moyenne_min");
    record.moyenneMax = text("moyenne_max");
    record.moyenneAdmissionClasseSuperieure = text("moyenne_admission_classe_superieure");
    record.commentaire = text("commentaire");
    // Only 1 means active: a NULL gives an empty optional, which never equals 1, so it reads as
    // inactive just like 0.
    record.isActive = integerOrNone(row.value(QStringLiteral("is_active"))) == 1;
    record.instanceId = text("instance_id");
    record.createdAt = dateOrNow(row.value(QStringLiteral("created_at")));
    record.updatedAt = dateOrNow(row.value(QStringLiteral("updated_at")));
    return record;
}

bool MentionDao::insertOrUpdateOn(SqliteConnection &db, Mention record, bool synced, bool fromServer) const
{
    // The id is parsed for the upsert's own key argument, while toRow converts it separately for
    // the id column.
    return m_table.upsert(db, orNull(parseId(record.id)), toRow(record, synced), QVariant::fromValue(record.updatedAt),
                            synced, fromServer);
}

QCoro::Task<bool> MentionDao::insertOrUpdate(Mention record, bool synced, bool fromServer) const
{
    // Nothing suspends after this wait, so the write runs in one go on the connection obtained
    // here.
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(record), synced, fromServer);
}

} // namespace app
