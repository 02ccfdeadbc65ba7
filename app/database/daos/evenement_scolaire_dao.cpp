/*
 * Turns school events into rows of evenements_scolaires and back, and writes and lists them
 * through the shared synced-table layer. A write runs from insertOrUpdate to insertOrUpdateOn,
 * which builds the row with toRow and hands it to m_table; the constructor gives the base class
 * fromRow for the way back. The column names in toRow and fromRow must stay in step, because a
 * missing column reads as an empty value and raises no error.
 */
#include "app/database/daos/evenement_scolaire_dao.h"

#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/sql_where.h"

namespace app {

using namespace daovalues;

const SyncedTableConfig &EvenementScolaireDao::tableConfig()
{
    // Built once, on the first call, and kept for the life of the program, so the returned
    // reference stays valid for the base class that receives it in the constructor.
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c =
            SyncedTableConfig::calendar(QStringLiteral("evenements_scolaires"), QStringLiteral("date_debut ASC"));
        // Title and start date count together: the same title on two start dates gives two
        // different keys.
        c.createMatch.naturalKey = {QStringLiteral("titre"), QStringLiteral("date_debut")};
        return c;
    }();
    return config;
}

EvenementScolaireDao::EvenementScolaireDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &EvenementScolaireDao::fromRow)
{
}

QVariantMap EvenementScolaireDao::toRow(const EvenementScolaireItem &item, bool synced)
{
    // Optional fields go through orNull; titre, date_debut, type_evenement and portee are written
    // as they stand, so the fallback words of fromRow are not applied here.
    return withSyncState({
        {QStringLiteral("id"), item.id},
        {QStringLiteral("uuid"), uuidOrLocal(item.uuid, item.id)},
        {QStringLiteral("titre"), item.titre},
        {QStringLiteral("description"), orNull(item.description)},
        {QStringLiteral("date_debut"), item.dateDebut},
        {QStringLiteral("date_fin"), orNull(item.dateFin)},
        {QStringLiteral("heure_debut"), orNull(item.heureDebut)},
        {QStringLiteral("heure_fin"), orNull(item.heureFin)},
        {QStringLiteral("lieu"), orNull(item.lieu)},
        {QStringLiteral("type_evenement"), item.typeEvenement},
        {QStringLiteral("portee"), item.portee},
        {QStringLiteral("classe_id"), orNull(item.classeId)},
        {QStringLiteral("annee_id"), orNull(item.anneeId)},
        {QStringLiteral("classe_nom"), orNull(item.classeNom)},
        {QStringLiteral("classe_cycle"), orNull(item.classeCycle)},
        {QStringLiteral("instance_id"), orNull(item.instanceId)},
        {QStringLiteral("created_at"), isoText(item.createdAt)},
        {QStringLiteral("updated_at"), isoText(item.updatedAt)},
    }, synced);
}

EvenementScolaireItem EvenementScolaireDao::fromRow(const QVariantMap &row)
{
    // QVariantMap::value gives an invalid QVariant for an absent column, so the conversions below
    // also meet rows that lack some columns.
    const auto value = [&row](const char *column) { return row.value(QString::fromLatin1(column)); };
    EvenementScolaireItem item;
    // The record's id is not optional, so an unreadable one becomes 0, while classe_id, annee_id
    // and instance_id stay none.
    item.id = cachevalues::parseInt(value("id")).value_or(0);
    item.uuid = textOrNone(value("uuid"));
    item.titre = cachevalues::textOr(value("titre"));
    item.description = textOrNone(value("description"));
    item.dateDebut = cachevalues::textOr(value("date_debut"));
    item.dateFin = textOrNone(value("date_fin"));
    item.heureDebut = textOrNone(value("heure_debut"));
    item.heureFin = textOrNone(value("heure_fin"));
    item.lieu = textOrNone(value("lieu"));
    // The fallback words end up in the record, so writing it back through toRow stores "autre" or
    // "toute_ecole" in the row.
    item.typeEvenement = cachevalues::textOr(value("type_evenement"), QStringLiteral("autre"));
    item.portee = cachevalues::textOr(value("portee"), QStringLiteral("toute_ecole"));
    item.classeId = cachevalues::parseInt(value("classe_id"));
    item.anneeId = cachevalues::parseInt(value("annee_id"));
    item.classeNom = textOrNone(value("classe_nom"));
    item.classeCycle = textOrNone(value("classe_cycle"));
    item.instanceId = cachevalues::parseInt(value("instance_id"));
    item.createdAt = dateOrNow(value("created_at"));
    item.updatedAt = dateOrNow(value("updated_at"));
    return item;
}

bool EvenementScolaireDao::insertOrUpdateOn(SqliteConnection &db, EvenementScolaireItem item, bool synced, bool fromServer) const
{
    // updatedAt travels twice: as text inside the row and as a typed value beside it.
    return m_table.upsert(db, item.id, toRow(item, synced), QVariant::fromValue(item.updatedAt), synced, fromServer);
}

QCoro::Task<bool> EvenementScolaireDao::insertOrUpdate(EvenementScolaireItem item, bool synced, bool fromServer) const
{
    // The coroutine may suspend here, which is why the item is taken by value: a reference could
    // outlive the caller's object.
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(item), synced, fromServer);
}

QCoro::Task<QList<EvenementScolaireItem>> EvenementScolaireDao::query(std::optional<qint64> classeId,
                                                                      std::optional<qint64> instanceId,
                                                                      std::optional<QString> portee,
                                                                      std::optional<QString> typeEvenement) const
{
    SqlWhere filters;
    // A filter left at none adds no condition: with classeId 5 and the others none, only classe_id
    // = 5 is asked for.
    filters.equalsIfSet(QStringLiteral("classe_id"), classeId)
        .equalsIfSet(QStringLiteral("type_evenement"), typeEvenement)
        .equalsIfSet(QStringLiteral("portee"), portee);
    // Not a coroutine itself: it returns the task that ofInstance makes. The establishment goes in
    // apart from the optional filters, since it is required for a result.
    return ofInstance(instanceId, std::move(filters));
}

} // namespace app
