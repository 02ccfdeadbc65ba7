/*
 * Converts daily accounts to rows of comptes_journaliers and back, and configures how the shared
 * table code writes them. The list of external APIs travels as JSON text in one column, the other
 * fields as plain columns. insertOrUpdate gets the connection and leaves the work to
 * insertOrUpdateOn, which builds the row with toRow and lets m_table decide on the write. The date
 * of change takes two ways there: into the row, where it is filled in if missing, and beside it,
 * where it stays missing.
 */
#include "app/database/daos/compte_journalier_dao.h"

#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace app {

using namespace daovalues;

const SyncedTableConfig &CompteJournalierDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("comptes_journaliers");
        // Nothing names one of its rows but its id: a creation whose answer was
        // lost is sent again.
        c.createMatch.mayArriveTwice = true;
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        c.deletionWinsOverOlderServerCopy = true;
        c.listOrder = QStringLiteral("nom_compte ASC");
        return c;
    }();
    return config;
}

CompteJournalierDao::CompteJournalierDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &CompteJournalierDao::fromRow)
{
}

QVariantMap CompteJournalierDao::toRow(const CompteJournalier &item, bool synced)
{
    // Taken once, so that updated_at and synced_at are equal when both are filled from it.
    const QString now = nowText();
    // Stays NULL for an empty list, which fromRow reads back as an empty list.
    QVariant externes;
    if (!item.apiExternes.isEmpty()) {
        QVariantList list;
        for (const ApiExterneCompte &compte : item.apiExternes)
            list << compte.toMap();
        externes = cachevalues::jsonText(list);
    }
    // The sync columns are set here by hand: synced_at has a date only for a synced write, and
    // sync_status is "synced" or "pending" to match. is_deleted is written as 0 whatever the
    // record's isDeleted holds.
    return {
        {QStringLiteral("id"), idFromText(item.id)},
        {QStringLiteral("uuid"), orNull(item.uuid)},
        {QStringLiteral("nom_compte"), item.nomCompte},
        {QStringLiteral("numero_compte"), orNull(item.numeroCompte)},
        {QStringLiteral("montant_solde"), orNull(item.montantSolde)},
        {QStringLiteral("type_compte_journalier_id"), orNull(item.typeCompteJournalierId)},
        {QStringLiteral("type_compte_journalier_nom"), orNull(item.typeCompteJournalierNom)},
        {QStringLiteral("methode_paiement"), orNull(item.methodePaiement)},
        {QStringLiteral("api_externes_json"), externes},
        {QStringLiteral("instance_id"), orNull(item.instanceId)},
        {QStringLiteral("annee_id"), orNull(item.anneeId)},
        {QStringLiteral("annee_nom"), orNull(item.anneeNom)},
        {QStringLiteral("created_at"), isoText(item.createdAt)},
        // The column is NOT NULL: a record without a date of change is
        // stored as changed now.
        {QStringLiteral("updated_at"), item.updatedAt ? item.updatedAt->toIso() : now},
        {QStringLiteral("synced_at"), synced ? QVariant(now) : QVariant()},
        {QStringLiteral("sync_status"), synced ? QStringLiteral("synced") : QStringLiteral("pending")},
        {QStringLiteral("is_deleted"), 0},
    };
}

CompteJournalier CompteJournalierDao::fromRow(const QVariantMap &row)
{
    CompteJournalier item;
    const QString externes = cachevalues::textOr(row.value(QStringLiteral("api_externes_json")));
    if (!externes.isEmpty()) {
        // No parse error is asked for: text that is not valid JSON gives a document that is no
        // array, and the account is read with no external APIs. Elements that are not objects are
        // skipped in the same way.
        const QJsonDocument doc = QJsonDocument::fromJson(externes.toUtf8());
        if (doc.isArray())
            for (const QJsonValue &value : doc.array())
                if (value.isObject())
                    item.apiExternes << ApiExterneCompte::fromJson(value.toObject());
    }
    item.id = textOrNone(row.value(QStringLiteral("id")));
    item.uuid = textOrNone(row.value(QStringLiteral("uuid")));
    item.nomCompte = cachevalues::textOr(row.value(QStringLiteral("nom_compte")));
    item.numeroCompte = textOrNone(row.value(QStringLiteral("numero_compte")));
    // The balance is kept as text in both directions, so this conversion does no floating-point
    // arithmetic on it.
    item.montantSolde = textOrNone(row.value(QStringLiteral("montant_solde")));
    // parseInt accepts 12 or the text "12" but gives none for a real 12.0, so these id columns
    // must hold integers or their text.
    item.typeCompteJournalierId = cachevalues::parseInt(row.value(QStringLiteral("type_compte_journalier_id")));
    item.typeCompteJournalierNom = textOrNone(row.value(QStringLiteral("type_compte_journalier_nom")));
    item.methodePaiement = textOrNone(row.value(QStringLiteral("methode_paiement")));
    item.instanceId = cachevalues::parseInt(row.value(QStringLiteral("instance_id")));
    item.anneeId = cachevalues::parseInt(row.value(QStringLiteral("annee_id")));
    item.anneeNom = textOrNone(row.value(QStringLiteral("annee_nom")));
    item.createdAt = dateOrNow(row.value(QStringLiteral("created_at")));
    item.updatedAt = dateOrNow(row.value(QStringLiteral("updated_at")));
    // Only 1 counts as deleted. A NULL column gives none, which compares unequal to 1 and so reads
    // as not deleted.
    item.isDeleted = integerOrNone(row.value(QStringLiteral("is_deleted"))) == 1;
    return item;
}

bool CompteJournalierDao::insertOrUpdateOn(SqliteConnection &db, CompteJournalier item, bool synced, bool fromServer) const
{
    // A missing date is passed on as missing, although toRow writes the current time in the
    // column: the table code can then tell that the record brought no date to compare.
    const QVariant updatedAt = item.updatedAt ? QVariant::fromValue(*item.updatedAt) : QVariant();
    // The key uses the same conversion as the id column in toRow, so that the two agree.
    return m_table.upsert(db, idFromText(item.id), toRow(item, synced), updatedAt, synced, fromServer);
}

QCoro::Task<bool> CompteJournalierDao::insertOrUpdate(CompteJournalier item, bool synced, bool fromServer) const
{
    // The record is taken by value because the coroutine may suspend here and outlive the caller's
    // own copy.
    SqliteConnection *db = co_await m_table.connection();
    co_return insertOrUpdateOn(*db, std::move(item), synced, fromServer);
}

} // namespace app
