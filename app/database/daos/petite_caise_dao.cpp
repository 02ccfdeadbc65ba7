/*
 * Converts petty-cash funding entries between PetiteCaiseApiModel and rows of petites_caisses, and
 * writes and lists them through the shared synced table. A write goes from insertOrUpdate to
 * insertOrUpdateOn, which builds the row with toRow and leaves the conflict rules to
 * m_table.upsert under the settings of tableConfig. A listing takes the entries of an
 * establishment and then narrows them to the date range in memory.
 */
#include "app/database/daos/petite_caise_dao.h"

#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/finance_entries.h"

namespace app {

using namespace daovalues;

const SyncedTableConfig &PetiteCaiseDao::tableConfig()
{
    // Built once, at the first call, and kept until the program ends, so the reference given to
    // the base class stays valid for the life of a DAO.
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("petites_caisses");
        // Nothing names one of its rows but its id: a creation whose answer was
        // lost is sent again.
        c.createMatch.mayArriveTwice = true;
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        c.carried = {{QStringLiteral("instance_id"), SyncedTableConfig::Carry::Always}};
        c.deletionWinsOverOlderServerCopy = true;
        // Newest first; the id settles entries created at the same moment, so their order does not
        // change from one read to the next.
        c.listOrder = QStringLiteral("created_at DESC, id DESC");
        return c;
    }();
    return config;
}

PetiteCaiseDao::PetiteCaiseDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &PetiteCaiseDao::fromRow)
{
}

QVariantMap PetiteCaiseDao::toRow(const PetiteCaiseApiModel &item, std::optional<qint64> instanceId, bool synced)
{
    // The linked account, year and user are stored as JSON beside the plain columns, so fromRow
    // can rebuild them without reading another table. The establishment comes from the argument,
    // not from the item.
    QVariantMap row = withSyncStateDated({
        {QStringLiteral("id"), orNull(item.id)},
        {QStringLiteral("uuid"), orNull(item.uuid)},
        {QStringLiteral("date"), orNull(item.date)},
        {QStringLiteral("montant"), item.montant},
        {QStringLiteral("deduire_frais_inscription"), item.deduireFraisInscription ? 1 : 0},
        {QStringLiteral("compte_journalier_id"), orNull(item.compteJournalierId)},
        {QStringLiteral("source_financement"), orNull(item.sourceFinancement)},
        {QStringLiteral("compte_journalier_json"), cachevalues::partJsonOrNull(item.compteJournalier)},
        {QStringLiteral("annee_json"), cachevalues::partJsonOrNull(item.annee)},
        {QStringLiteral("utilisateur_json"), cachevalues::partJsonOrNull(item.utilisateur)},
        {QStringLiteral("instance_id"), orNull(instanceId)},
    }, synced, item.createdAt, item.updatedAt);
    // Inserted after the helper has run because insert replaces a value already under the key: the
    // item's own flag is the one written.
    row.insert(QStringLiteral("is_deleted"), item.isDeleted ? 1 : 0);
    return row;
}

PetiteCaiseApiModel PetiteCaiseDao::fromRow(const QVariantMap &row)
{
    PetiteCaiseApiModel item;
    // A JSON column that decodes to nothing leaves its part of the item at the default.
    if (const auto annee = cachevalues::decodeMap(row.value(QStringLiteral("annee_json"))))
        item.annee = petite_caise::AnneeInfo::fromMap(*annee);
    if (const auto user = cachevalues::decodeMap(row.value(QStringLiteral("utilisateur_json"))))
        item.utilisateur = petite_caise::UtilisateurInfo::fromMap(*user);
    if (const auto compte = cachevalues::decodeMap(row.value(QStringLiteral("compte_journalier_json"))))
        item.compteJournalier = CompteJournalierPetiteCaiseInfo::fromMap(*compte);
    item.id = cachevalues::parseInt(row.value(QStringLiteral("id")));
    item.uuid = textOrNone(row.value(QStringLiteral("uuid")));
    item.date = textOrNone(row.value(QStringLiteral("date")));
    // An unreadable amount becomes 0, whereas an unreadable id stays absent.
    item.montant = cachevalues::parseDouble(row.value(QStringLiteral("montant"))).value_or(0);
    item.deduireFraisInscription = integerOrNone(row.value(QStringLiteral("deduire_frais_inscription"))) == 1;
    item.compteJournalierId = cachevalues::parseInt(row.value(QStringLiteral("compte_journalier_id")));
    item.sourceFinancement = textOrNone(row.value(QStringLiteral("source_financement")));
    item.isDeleted = integerOrNone(row.value(QStringLiteral("is_deleted"))) == 1;
    item.createdAt = textOrNone(row.value(QStringLiteral("created_at")));
    item.updatedAt = textOrNone(row.value(QStringLiteral("updated_at")));
    return item;
}

bool PetiteCaiseDao::insertOrUpdateOn(SqliteConnection &db, PetiteCaiseApiModel item, std::optional<qint64> instanceId,
                                                 bool synced, bool fromServer) const
{
    // The upsert addresses its row by id, so an entry without one is not written and the caller
    // gets false.
    if (!item.id)
        return false;
    return m_table.upsert(db, *item.id, toRow(item, instanceId, synced), orNull(item.updatedAt), synced, fromServer);
}

QCoro::Task<bool> PetiteCaiseDao::insertOrUpdate(PetiteCaiseApiModel item, std::optional<qint64> instanceId,
                                                 bool synced, bool fromServer) const
{
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(item), std::move(instanceId), synced, fromServer);
}

QCoro::Task<QList<PetiteCaiseApiModel>> PetiteCaiseDao::getAll(std::optional<QString> dateDebut,
                                                               std::optional<QString> dateFin,
                                                               std::optional<qint64> instanceId) const
{
    // The bounds are applied after loading, so a narrow range reads as many rows as a wide one.
    const auto all = co_await ofInstance(instanceId);
    co_return entriesInFinanceRange(all, dateDebut, dateFin);
}

} // namespace app
