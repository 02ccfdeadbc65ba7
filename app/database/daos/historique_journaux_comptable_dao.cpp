/*
 * Mirrors accounting journal entries in a local table and reads them back in three ways: full
 * records with filters, light lines for totals, and records by id. The account and user of an
 * entry are embedded as JSON text, written by toRow and decoded by fromRow. getAll and lines let
 * SQL pick the establishment and sort, then filter in C++ while walking the rows, so their type
 * and date rules must be changed together. Each write marks the row as synced.
 */
#include "app/database/daos/historique_journaux_comptable_dao.h"

#include "app/database/app_database.h"
#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/synced_table.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_statement.h"
#include "app/utils/finance_date_range.h"

#include <QCoroTask>
#include <QHash>

namespace app {

using namespace daovalues;

namespace {
// Inserted into the SQL with arg, since SQLite accepts bound parameters for values but not for
// table names.
const QString kHistoriqueTable = QStringLiteral("historiques_journaux_comptables");
}

HistoriqueJournauxComptableDao::HistoriqueJournauxComptableDao(AppDatabase &owner)
    : m_owner(owner)
{
}

QVariantMap HistoriqueJournauxComptableDao::toRow(const HistoriqueJournauxComptable &item,
                                                  std::optional<qint64> instanceId)
{
    // Stays an invalid QVariant when the entry has no embedded account, so that the column becomes
    // NULL and not an empty JSON object.
    QVariant compte;
    if (item.compteJournalier) {
        const HistoriqueCompteJournalier &c = *item.compteJournalier;
        QVariantMap map{{QStringLiteral("id"), orNull(c.id)},
                        {QStringLiteral("nom_compte"), c.nomCompte},
                        {QStringLiteral("numero_compte"), c.numeroCompte},
                        {QStringLiteral("methode_paiement"), c.methodePaiement}};
        // The type's name sits one level down, as {"type_compte_journalier": {"nom": ...}}, and
        // the key is left out altogether when there is no name.
        if (c.typeCompteJournalierNom)
            map.insert(QStringLiteral("type_compte_journalier"),
                       QVariantMap{{QStringLiteral("nom"), *c.typeCompteJournalierNom}});
        compte = cachevalues::jsonText(map);
    }
    QVariant user;
    if (item.utilisateur)
        user = cachevalues::jsonText(QVariantMap{{QStringLiteral("id"), orNull(item.utilisateur->id)},
                                                 {QStringLiteral("nom"), item.utilisateur->nom},
                                                 {QStringLiteral("prenom"), item.utilisateur->prenom}});
    // created_at is text in the record and is stored unchanged; synced_at is the time of this
    // write. The establishment comes from the caller, not from the entry.
    return {
        {QStringLiteral("id"), orNull(item.id)},
        {QStringLiteral("uuid"), orNull(item.uuid)},
        {QStringLiteral("type_operation"), orNull(item.typeOperation)},
        {QStringLiteral("moyen_paiement"), orNull(item.moyenPaiement)},
        {QStringLiteral("montant"), item.montant},
        {QStringLiteral("compte_journalier_id"), orNull(item.compteJournalierId)},
        {QStringLiteral("utilisateur_id"), orNull(item.utilisateurId)},
        {QStringLiteral("compte_journalier_json"), compte},
        {QStringLiteral("utilisateur_json"), user},
        {QStringLiteral("instance_id"), orNull(instanceId)},
        {QStringLiteral("created_at"), orNull(item.createdAt)},
        {QStringLiteral("synced_at"), nowText()},
        {QStringLiteral("sync_status"), QStringLiteral("synced")},
    };
}

HistoriqueJournauxComptable HistoriqueJournauxComptableDao::fromRow(const QVariantMap &row)
{
    HistoriqueJournauxComptable item;
    // Where no map can be decoded the account or user stays unset, and the rest of the entry is
    // still read.
    if (const auto compte = cachevalues::decodeMap(row.value(QStringLiteral("compte_journalier_json"))))
        item.compteJournalier = HistoriqueCompteJournalier::fromMap(*compte);
    if (const auto user = cachevalues::decodeMap(row.value(QStringLiteral("utilisateur_json"))))
        item.utilisateur = HistoriqueUtilisateur::fromMap(*user);
    item.id = cachevalues::parseInt(row.value(QStringLiteral("id")));
    item.uuid = textOrNone(row.value(QStringLiteral("uuid")));
    item.typeOperation = textOrNone(row.value(QStringLiteral("type_operation")));
    item.moyenPaiement = textOrNone(row.value(QStringLiteral("moyen_paiement")));
    // Amounts are whole numbers here; one that cannot be parsed counts as 0.
    item.montant = cachevalues::parseInt(row.value(QStringLiteral("montant"))).value_or(0);
    item.compteJournalierId = cachevalues::parseInt(row.value(QStringLiteral("compte_journalier_id")));
    item.utilisateurId = cachevalues::parseInt(row.value(QStringLiteral("utilisateur_id")));
    item.createdAt = textOrNone(row.value(QStringLiteral("created_at")));
    return item;
}

QCoro::Task<void> HistoriqueJournauxComptableDao::insertOrUpdate(HistoriqueJournauxComptable item,
                                                                 std::optional<qint64> instanceId) const
{
    // The id is the key for both the lookup and the update, so an entry without one is dropped
    // silently.
    if (!item.id)
        co_return;
    SqliteConnection *db = co_await m_owner.database();
    const auto rows = db->query(QStringLiteral("SELECT * FROM %1 WHERE id = ? LIMIT 1").arg(kHistoriqueTable), {*item.id});
    QVariantMap row = toRow(item, instanceId);
    // The lookup chooses between inserting and updating, and also supplies the stored
    // establishment needed below.
    if (rows.isEmpty()) {
        SyncedTable::insertRow(*db, kHistoriqueTable, row, QStringLiteral("INSERT OR REPLACE"));
        co_return;
    }
    // With no establishment given, toRow has put NULL in the row, and updating with it would hide
    // the entry from getAll and lines, which select by instance_id. With 4 stored, a call without
    // one keeps 4, while a call with 6 writes 6.
    const QVariant storedInstance = rows.first().value(QStringLiteral("instance_id"));
    if (!instanceId && !storedInstance.isNull())
        row.insert(QStringLiteral("instance_id"), storedInstance);
    SyncedTable::updateRow(*db, kHistoriqueTable, row, *item.id);
}

QCoro::Task<QList<HistoriqueJournauxComptable>> HistoriqueJournauxComptableDao::getAll(Filter filter) const
{
    // Without an establishment the answer is empty, before any query is made.
    if (!filter.instanceId)
        co_return {};
    SqliteConnection *db = co_await m_owner.database();
    const auto rows = db->query(
        QStringLiteral("SELECT * FROM %1 WHERE instance_id = ? ORDER BY created_at DESC, id DESC").arg(kHistoriqueTable),
        {*filter.instanceId});
    // Lowered once, ahead of the loop. An unset filter and an empty one both become an empty
    // string, which means no filtering.
    const QString type = filter.typeOperation.value_or(QString()).toLower();
    const QString search = filter.search.value_or(QString()).toLower();
    // An empty bound counts as no bound. With neither set, the date test is skipped, so entries
    // without a date remain in the list.
    const bool bounded = !filter.dateDebut.value_or(QString()).isEmpty() || !filter.dateFin.value_or(QString()).isEmpty();
    QList<HistoriqueJournauxComptable> out;
    for (const QVariantMap &row : rows) {
        const HistoriqueJournauxComptable item = fromRow(row);
        // Compares two optionals: once an account is asked for, an entry without an account is
        // unequal to it and is left out.
        if (filter.compteJournalierId && item.compteJournalierId != filter.compteJournalierId)
            continue;
        if (!type.isEmpty() && item.typeOperation.value_or(QString()).toLower() != type)
            continue;
        if (bounded && !financeDateInRange(orNull(item.createdAt), filter.dateDebut, filter.dateFin))
            continue;
        // The searchable fields are joined with spaces and looked through as one text, so a search
        // may also match across two neighbouring fields.
        if (!search.isEmpty()) {
            QStringList parts;
            if (item.typeOperation)
                parts << *item.typeOperation;
            if (item.moyenPaiement)
                parts << *item.moyenPaiement;
            // The amount is searched by its plain digits: "500" finds 15000, but "15 000" does not
            // match it.
            parts << QString::number(item.montant);
            if (item.compteJournalier)
                parts << item.compteJournalier->nomCompte << item.compteJournalier->numeroCompte;
            // The full name is added in the other order too: nom "A" and prenom "B" give "A B B
            // A", so both "a b" and "b a" are found.
            if (item.utilisateur)
                parts << item.utilisateur->nom << item.utilisateur->prenom
                      << (item.utilisateur->prenom + QLatin1Char(' ') + item.utilisateur->nom).trimmed();
            if (!parts.join(QLatin1Char(' ')).toLower().contains(search))
                continue;
        }
        out.append(item);
    }
    co_return out;
}

QCoro::Task<QList<HistoriqueJournauxComptableDao::Line>> HistoriqueJournauxComptableDao::lines(Filter filter) const
{
    if (!filter.instanceId)
        co_return {};
    SqliteConnection *db = co_await m_owner.database();
    // The loop reads these columns by position, 0 to 3, so a change to the order here must be made
    // there as well.
    QString sql = QStringLiteral("SELECT id, type_operation, montant, created_at FROM %1 WHERE instance_id = ?")
                      .arg(kHistoriqueTable);
    if (filter.compteJournalierId)
        sql += QStringLiteral(" AND compte_journalier_id = ?");
    sql += QStringLiteral(" ORDER BY created_at DESC, id DESC");
    SqliteStatement statement = db->prepare(sql);
    // Parameters count from 1, whereas the columns read below count from 0.
    statement.bind(1, *filter.instanceId);
    // Must follow the same condition as the clause added above, since parameter 2 exists only with
    // that clause.
    if (filter.compteJournalierId)
        statement.bind(2, *filter.compteJournalierId);
    const QString type = filter.typeOperation.value_or(QString());
    const bool bounded = !filter.dateDebut.value_or(QString()).isEmpty() || !filter.dateFin.value_or(QString()).isEmpty();
    QList<Line> out;
    // Rows are read one at a time, and the coroutine does not suspend between preparing the
    // statement and its last step.
    while (statement.step()) {
        Line line;
        line.id = statement.columnInt64(0);
        if (!statement.isNull(1))
            line.typeOperation = statement.columnText(1);
        // Amounts are whole francs; a text the back end wrote reads as fromRow reads it.
        line.montant = statement.isNull(2) ? 0 : cachevalues::parseInt(statement.columnValue(2)).value_or(0);
        if (!statement.isNull(3))
            line.createdAt = statement.columnText(3);
        // Ignores case, as getAll does by lowering both sides. A line without a type compares as
        // empty and so fails a filter that is set.
        if (!type.isEmpty() && line.typeOperation.value_or(QString()).compare(type, Qt::CaseInsensitive) != 0)
            continue;
        if (bounded && !financeDateInRange(orNull(line.createdAt), filter.dateDebut, filter.dateFin))
            continue;
        out.append(line);
    }
    co_return out;
}

QCoro::Task<QList<HistoriqueJournauxComptable>> HistoriqueJournauxComptableDao::byIds(QList<qint64> ids) const
{
    // Returns early, so the IN list below has at least one placeholder.
    if (ids.isEmpty())
        co_return {};
    SqliteConnection *db = co_await m_owner.database();
    QVariantList params;
    for (qint64 id : ids)
        params << id;
    const auto rows = db->query(QStringLiteral("SELECT * FROM %1 WHERE id IN (%2)").arg(kHistoriqueTable, placeholders(int(ids.size()))),
                                params);
    // SQL promises no order for IN, so the records are first indexed by id and then picked in the
    // caller's order.
    QHash<qint64, HistoriqueJournauxComptable> found;
    for (const QVariantMap &row : rows) {
        const HistoriqueJournauxComptable item = fromRow(row);
        if (item.id)
            found.insert(*item.id, item);
    }
    QList<HistoriqueJournauxComptable> out;
    // A repeated id gives its record again: for 7, 3, 7 with 3 not stored, the result is the
    // record of 7 twice.
    for (qint64 id : ids)
        if (found.contains(id))
            out.append(found.value(id));
    co_return out;
}

} // namespace app
