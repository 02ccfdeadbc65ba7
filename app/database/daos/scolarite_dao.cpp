/*
 * Keeps tuition records in the local scolarites table and adjusts them when a payment is recorded
 * offline. A record travels as a variant map: itemToRow copies the fields that SQL filters,
 * searches or sorts on into columns and the whole map into data_json, from which rowToItem
 * rebuilds it. Ordinary writes first merge the incoming map into the stored one, so that a sparse
 * record does not wipe details already cached. Applying a payment leaves on its line a note of
 * what it took away; reverting finds that line by its client uuid, gives the amounts back and
 * writes without the merge.
 */
#include "app/database/daos/scolarite_dao.h"
#include "app/database/daos/paged_select.h"

#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/temporary_ids.h"
#include "app/utils/precise_date_time.h"

#include <QCoroTask>
#include <QDateTime>

#include <algorithm>

namespace app {

using namespace cachevalues;

namespace {

// The nested parts of a record that a sparse version may carry empty. The merge treats an empty
// value under one of these keys as "not supplied", not as a deletion.
const QStringList kRichFields{QStringLiteral("mois"), QStringLiteral("eleve"), QStringLiteral("classe"),
                              QStringLiteral("groupe"), QStringLiteral("paiements")};

// The name of a month entry, taken from the first of three keys that holds a non-null value, since
// entries do not all name their month under the same key.
QString monthLabel(const QVariantMap &month)
{
    for (const char *key : {"mois", "name", "libelle"}) {
        const QVariant v = month.value(QString::fromLatin1(key));
        if (!v.isNull())
            return textOr(v);
    }
    return {};
}

// The status text of one month entry. The record as a whole uses other words (PAYE, EN_COURS), so
// the two must not be compared with each other.
QString monthStatus(double remaining)
{
    return remaining <= 0 ? QStringLiteral("payé") : QStringLiteral("non_payé");
}

} // namespace

const SyncedTableConfig &ScolariteDao::tableConfig()
{
    // Built once, on the first call; callers share this one object by reference for the life of
    // the program.
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("scolarites");
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        c.reconcileSkipsNegativeIds = true;
        c.listOrder = QStringLiteral("updated_at DESC");
        return c;
    }();
    return config;
}

ScolariteDao::ScolariteDao(AppDatabase &owner)
    : m_table(owner, tableConfig())
{
}

// The columns besides data_json are copies for SQL to work on. A change to a record must come back
// through here, or queryPage would filter on old values while rowToItem returns the new ones.
QVariantMap ScolariteDao::itemToRow(const QVariantMap &item, bool synced)
{
    const QVariantMap eleve = asMap(item.value(QStringLiteral("eleve")));
    const QVariantMap classe = asMap(item.value(QStringLiteral("classe")));
    const QVariantMap groupe = asMap(item.value(QStringLiteral("groupe")));
    // One lowercase text of names, matricule, class, group and payment mode. It lets a search span
    // several fields: "dupont marie" is in neither name column alone, but it is in the blob, where
    // nom and prenom stand side by side.
    const QStringList blob{textOr(eleve.value(QStringLiteral("nom"))), textOr(eleve.value(QStringLiteral("prenom"))),
                           textOr(eleve.value(QStringLiteral("matricule"))), textOr(classe.value(QStringLiteral("nom"))),
                           textOr(groupe.value(QStringLiteral("nom"))), textOr(item.value(QStringLiteral("mode_paiement")))};
    // For class, group and pupil the id of the nested object is listed ahead of the flat *_id
    // field. Missing amounts are stored as 0 and not as null, so the comparisons on
    // montant_restant in queryPage still see those rows.
    return daovalues::withSyncStateDated({
        {QStringLiteral("id"), intOrNull(parseInt(item.value(QStringLiteral("id"))))},
        {QStringLiteral("instance_id"), intOrNull(parseInt(item.value(QStringLiteral("instance_id"))))},
        {QStringLiteral("classe_id"), intOrNull(firstInt({classe.value(QStringLiteral("id")), item.value(QStringLiteral("classe_id"))}))},
        {QStringLiteral("groupe_id"), intOrNull(firstInt({groupe.value(QStringLiteral("id")), item.value(QStringLiteral("groupe_id"))}))},
        {QStringLiteral("eleve_id"), intOrNull(firstInt({eleve.value(QStringLiteral("id")), item.value(QStringLiteral("eleve_id"))}))},
        {QStringLiteral("mode_paiement"), textOrNull(item.value(QStringLiteral("mode_paiement")))},
        {QStringLiteral("montant_payer"), parseDouble(item.value(QStringLiteral("montant_payer"))).value_or(0)},
        {QStringLiteral("montant_total"), parseDouble(item.value(QStringLiteral("montant_total"))).value_or(0)},
        {QStringLiteral("montant_restant"), parseDouble(item.value(QStringLiteral("montant_restant"))).value_or(0)},
        {QStringLiteral("status"), textOrNull(item.value(QStringLiteral("status")))},
        {QStringLiteral("eleve_nom"), textOr(eleve.value(QStringLiteral("nom")))},
        {QStringLiteral("eleve_prenom"), textOr(eleve.value(QStringLiteral("prenom")))},
        {QStringLiteral("eleve_matricule"), textOr(eleve.value(QStringLiteral("matricule")))},
        {QStringLiteral("search_blob"), blob.join(QLatin1Char(' ')).toLower()},
        {QStringLiteral("data_json"), jsonText(item)},
    }, synced, presentText(item.value(QStringLiteral("created_at"))), presentText(item.value(QStringLiteral("updated_at"))));
}

QVariantMap ScolariteDao::rowToItem(const QVariantMap &row)
{
    // The saved map is preferred because it is the only place where months, payments and the
    // nested objects survive.
    if (auto item = itemFromDataJson(row, {"id", "instance_id"}))
        return *item;
    const auto col = [&row](const char *name) { return row.value(QString::fromLatin1(name)); };
    QVariantMap item;
    // The fallback built from columns has no "mois", so such a record never passes a month filter,
    // and a payment applied to it changes the totals but no month.
    for (const char *key : {"id", "instance_id", "montant_restant", "montant_payer", "montant_total", "status",
                            "mode_paiement", "sync_status"})
        item.insert(QString::fromLatin1(key), col(key));
    return item;
}

// Empty means null, a list without entries or a map without keys. A value of another type, even a
// blank text or a zero, counts as filled.
bool ScolariteDao::isEmptyRichField(const QVariant &value)
{
    if (value.isNull())
        return true;
    if (value.typeId() == QMetaType::QVariantList)
        return value.toList().isEmpty();
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap().isEmpty();
    return false;
}

// Starts from the stored record and lays the incoming values over it. If the cache holds twelve
// months and the incoming record has "mois" empty and montant_restant 5000, the result has the
// twelve months and 5000. The consequence is that a null, or an empty rich field, cannot clear
// anything through this path.
QVariantMap ScolariteDao::mergePreserveRichFields(const QVariantMap &storedRow, const QVariantMap &incoming)
{
    QVariantMap merged = rowToItem(storedRow);
    const QVariantMap cached = merged;
    for (auto it = incoming.cbegin(); it != incoming.cend(); ++it) {
        // A null says nothing about the field, so the cached value stands.
        if (it.value().isNull())
            continue;
        if (kRichFields.contains(it.key()) && isEmptyRichField(it.value()))
            continue;
        merged.insert(it.key(), it.value());
    }
    for (const QString &field : kRichFields)
        if (isEmptyRichField(incoming.value(field)) && !isEmptyRichField(cached.value(field)))
            merged.insert(field, cached.value(field));
    return merged;
}

// Returns false without writing when the item has no usable id; otherwise the result is that of
// the table's upsert.
QCoro::Task<bool> ScolariteDao::insertOrUpdate(QVariantMap item, bool fromServer, bool synced) const
{
    const auto id = parseInt(item.value(QStringLiteral("id")));
    if (!id)
        co_return false;
    const auto stored = co_await m_table.rowById(*id, true);
    QVariantMap merged = stored ? mergePreserveRichFields(*stored, item) : item;
    const QVariantMap row = itemToRow(merged, synced);
    // The date handed over is the incoming item's own, not the merged one: after a merge, an item
    // without updated_at would otherwise pass off the cached date as its own.
    co_return co_await m_table.upsert(*id, row, item.value(QStringLiteral("updated_at")), synced, fromServer);
}

QCoro::Task<std::optional<QVariantMap>> ScolariteDao::getById(qint64 id) const
{
    const auto row = co_await m_table.rowById(id, false);
    if (!row)
        co_return std::nullopt;
    co_return rowToItem(*row);
}

// Decides on the first month entry that matches by label or id; later entries are not looked at,
// even when that first one fails the status test.
bool ScolariteDao::matchesMonthFilter(const QVariantMap &item, const QString &month, const std::optional<QString> &status)
{
    // A record without a list of months cannot match, whatever the status asked for.
    const QVariant months = item.value(QStringLiteral("mois"));
    if (months.typeId() != QMetaType::QVariantList)
        return false;
    const QString wanted = month.toLower();
    for (const QVariant &entry : months.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap m = entry.toMap();
        const QString label = monthLabel(m).toLower();
        // The label may merely contain the wanted text, ignoring case: "oct" finds "Octobre 2024".
        // The id is compared with the text as given.
        if (!(label == wanted || label.contains(wanted) || textOr(m.value(QStringLiteral("id"))) == month))
            continue;
        const double remaining = parseDouble(m.value(QStringLiteral("montant_restant"))).value_or(0);
        const double due = parseDouble(m.value(QStringLiteral("montant"))).value_or(0);
        const QString s = status.value_or(QString()).trimmed().toLower();
        // Without a status, it is enough that the record has the month.
        if (s.isEmpty())
            return true;
        // With 30000 due, a remainder of 0 is "paye", 30000 is "non_paye" and 10000 is "partiel".
        if (s == QLatin1String("paye"))
            return remaining <= 0;
        // The test on the amount due keeps a month that costs nothing out of the unpaid ones: 0
        // remaining of 0 due counts as paid.
        if (s == QLatin1String("non_paye"))
            return remaining >= due && due > 0;
        if (s == QLatin1String("partiel"))
            return remaining > 0 && remaining < due;
        // A status that is none of the three does not restrict the result.
        return true;
    }
    return false;
}

// Builds one WHERE clause from the filters that are set, then takes one of two ways: without a
// month SQL does the paging, with a month the rows are filtered and cut into pages in memory.
QCoro::Task<ListPage> ScolariteDao::queryPage(Query query) const
{
    // An absent list of allowed classes means no restriction, while an empty one means that no
    // class is allowed, hence an empty page. A query without an establishment also yields nothing,
    // so rows of different establishments are never mixed.
    if (!query.instanceId || (query.allowedClasseIds && query.allowedClasseIds->isEmpty()))
        co_return ListPage{};
    QStringList conditions{QStringLiteral("is_deleted = ?"), QStringLiteral("instance_id = ?")};
    // Placeholders are bound by position: each condition added below must append its values in the
    // same order as its question marks.
    QVariantList values{0, *query.instanceId};
    if (query.classeId) {
        conditions << QStringLiteral("classe_id = ?");
        values << *query.classeId;
    }
    // Applies on top of classeId, so asking for a class outside the allowed ones gives an empty
    // result.
    if (query.allowedClasseIds) {
        QStringList marks;
        // One placeholder per id; three ids give "classe_id IN (?, ?, ?)".
        for (qint64 id : *query.allowedClasseIds) {
            marks << QStringLiteral("?");
            values << id;
        }
        conditions << QStringLiteral("classe_id IN (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    if (query.groupeId) {
        conditions << QStringLiteral("groupe_id = ?");
        values << *query.groupeId;
    }
    const QString mode = query.modePaiement.value_or(QString()).trimmed();
    if (!mode.isEmpty()) {
        conditions << QStringLiteral("mode_paiement = ?");
        values << mode;
    }
    const QString filtre = query.filtre.value_or(QString()).trimmed();
    // "1" keeps the records with nothing left to pay, "0" those that still owe something; other
    // values leave the list unfiltered.
    if (filtre == QLatin1String("1")) {
        conditions << QStringLiteral("montant_restant <= ?");
        values << 0;
    } else if (filtre == QLatin1String("0")) {
        conditions << QStringLiteral("montant_restant > ?");
        values << 0;
    }
    const QString search = query.search.value_or(QString()).trimmed();
    if (!search.isEmpty()) {
        const QString pattern = QStringLiteral("%") + search + QStringLiteral("%");
        conditions << QStringLiteral("(eleve_nom LIKE ? OR eleve_prenom LIKE ? OR eleve_matricule LIKE ? OR search_blob LIKE ?)");
        values << pattern << pattern << pattern << pattern;
    }
    const QString where = conditions.join(QStringLiteral(" AND "));
    // Widened to 64 bits before the multiplication so that a large page number does not overflow.
    // A page below 1 counts as the first.
    const qint64 offset = qint64(qMax(1, query.page) - 1) * query.perPage;
    SqliteConnection *db = co_await m_table.connection();
    ListPage page;
    const QString month = query.filterByMonth.value_or(QString()).trimmed();
    if (month.isEmpty()) {
        PagedSelect select;
        select.table = QStringLiteral("scolarites");
        select.where = where;
        select.values = values;
        select.order = QStringLiteral("updated_at DESC");
        select.page = query.page;
        select.pageSize = query.perPage;
        page = select.run(*db);
        // The select returns table rows; callers expect records in the shape that getById gives.
        for (QVariantMap &row : page.items)
            row = rowToItem(row);
        co_return page;
    }
    // The months exist only inside data_json, out of reach of the WHERE clause. Every row that
    // passes the other filters is therefore read and decoded, and the total is known only after
    // the loop.
    QList<QVariantMap> matching;
    for (const QVariantMap &row :
         db->query(QStringLiteral("SELECT * FROM scolarites WHERE ") + where + QStringLiteral(" ORDER BY updated_at DESC"), values)) {
        const QVariantMap item = rowToItem(row);
        if (matchesMonthFilter(item, month, query.filterMonthStatus))
            matching << item;
    }
    page.total = matching.size();
    // Both ends are clamped to the number of matches. With 45 matches and 20 per page, page 3
    // gives entries 40 to 45 and page 4 starts and ends at 45, which is an empty page with the
    // right total.
    const qint64 from = std::clamp<qint64>(offset, 0, page.total);
    const qint64 to = std::clamp<qint64>(offset + query.perPage, 0, page.total);
    page.items = matching.mid(from, to - from);
    co_return page;
}

QCoro::Task<void> ScolariteDao::markDeletedExcept(QSet<qint64> serverIds, std::optional<qint64> instanceId) const
{
    co_await m_table.markDeletedExcept(serverIds, instanceId);
}

QCoro::Task<void> ScolariteDao::markDeletedAndSynced(qint64 id) const
{
    co_await m_table.markDeletedAndSynced(id);
}

// Lowers the chosen months and the record's totals, adds a provisional payment line and saves the
// record as unsynced. The months follow the amounts in `selection`, the totals follow `amount` and
// `remise`; the two are not checked against each other.
QCoro::Task<std::optional<QVariantMap>> ScolariteDao::applyLocalPayment(qint64 scolariteId, QVariantList selection,
                                                                        double amount, double remise,
                                                                        QString clientUuid) const
{
    const auto found = co_await getById(scolariteId);
    if (!found)
        co_return std::nullopt;
    QVariantMap record = *found;
    const QVariant monthsValue = record.value(QStringLiteral("mois"));
    QVariantList months = monthsValue.typeId() == QMetaType::QVariantList ? monthsValue.toList() : QVariantList();
    QStringList labels;
    QVariantList applied; // what each month lost, so that a refusal can give it back
    for (const QVariant &selected : selection) {
        const QVariantMap sel = asMap(selected);
        const auto id = parseInt(sel.value(QStringLiteral("id")));
        const double paid = parseDouble(sel.value(QStringLiteral("amount"))).value_or(0);
        // Without this test on the id, a selection that has none would equal a month that has
        // none, and that month would be charged.
        if (!id || paid <= 0)
            continue;
        for (QVariant &entry : months) {
            if (entry.typeId() != QMetaType::QVariantMap)
                continue;
            QVariantMap m = entry.toMap();
            if (parseInt(m.value(QStringLiteral("id"))) != id)
                continue;
            const double before = parseDouble(m.value(QStringLiteral("montant_restant"))).value_or(0);
            // A month never goes below zero: 15000 paid on a month with 10000 left leaves 0.
            const double after = std::max(before - paid, 0.0);
            m.insert(QStringLiteral("montant_restant"), after);
            m.insert(QStringLiteral("status"), monthStatus(after));
            QString label = textOr(m.value(QStringLiteral("mois")), textOr(m.value(QStringLiteral("name"))));
            if (label.isEmpty())
                label = textOr(sel.value(QStringLiteral("name")), textOr(sel.value(QStringLiteral("mois"))));
            if (!label.isEmpty())
                labels << label;
            // Records the real drop and not the sum paid. In the case of 15000 paid on 10000, the
            // note says 10000, so an undo brings the month back to 10000 and not to 15000.
            applied << QVariantMap{{QStringLiteral("id"), *id}, {QStringLiteral("montant"), before - after}};
            // `m` is a copy, so the changed map has to be put back into the list.
            entry = m;
            break;
        }
    }
    const double remainingBefore = parseDouble(record.value(QStringLiteral("montant_restant"))).value_or(0);
    // The discount reduces what is owed but is not money received, so it is absent from
    // montant_payer. With 50000 left, 20000 paid and 5000 of discount, 25000 remains and
    // montant_payer grows by 20000.
    const double remaining = std::max(remainingBefore - amount - remise, 0.0);
    const double paidTotal = parseDouble(record.value(QStringLiteral("montant_payer"))).value_or(0) + amount;
    const QVariant paymentsValue = record.value(QStringLiteral("paiements"));
    QVariantList payments = paymentsValue.typeId() == QMetaType::QVariantList ? paymentsValue.toList() : QVariantList();
    const QString now = daovalues::nowText();
    const QVariant previousStatus = record.value(QStringLiteral("status"));
    // Two payments made offline within one millisecond still differ.
    const qint64 lineId = co_await TemporaryIds::take(m_table.owner());
    QVariantMap line{{QStringLiteral("id"), lineId},
                     {QStringLiteral("montant"), amount},
                     {QStringLiteral("modalite"), labels.isEmpty() ? QStringLiteral("hors-ligne") : labels.join(QStringLiteral(", "))},
                     {QStringLiteral("recu"), QVariant()},
                     {QStringLiteral("recu_piece_jointe"), QVariant()},
                     {QStringLiteral("date_paiement"), now},
                     {QStringLiteral("created_at"), now},
                     {QStringLiteral("pending_local"), true}};
    // The undo data is kept only with a uuid, because revertLocalPayment has no other means of
    // finding the line. The total is noted as the drop after clamping, like the months, and the
    // status as it was before this payment.
    if (!clientUuid.isEmpty()) {
        line.insert(QStringLiteral("client_uuid"), clientUuid);
        line.insert(QStringLiteral("local_applied"),
                    QVariantMap{{QStringLiteral("mois"), applied},
                                {QStringLiteral("montant_restant"), remainingBefore - remaining},
                                {QStringLiteral("status"), previousStatus}});
    }
    // Must come before the record is saved, and keeps the newest payment at the head of the list.
    payments.prepend(line);
    record.insert(QStringLiteral("mois"), months);
    record.insert(QStringLiteral("paiements"), payments);
    record.insert(QStringLiteral("montant_payer"), paidTotal);
    record.insert(QStringLiteral("montant_restant"), remaining);
    // Fully paid wins; otherwise the earlier status stays, and EN_COURS is used only where there
    // was none.
    record.insert(QStringLiteral("status"), remaining <= 0 ? QVariant(QStringLiteral("PAYE"))
                                                           : (previousStatus.isNull() ? QVariant(QStringLiteral("EN_COURS"))
                                                                                      : previousStatus));
    record.insert(QStringLiteral("updated_at"), now);
    record.insert(QStringLiteral("pending_local_payment"), true);
    // The merge inside this call keeps the new months and payments, since the payment list now has
    // at least one line.
    co_await insertOrUpdate(record, false, false);
    co_return record;
}

// Works from the notes stored on the line, adding differences to the present values instead of
// restoring an old copy. Changes made to the record since the payment, such as a second offline
// payment, are thus kept.
QCoro::Task<std::optional<QVariantMap>> ScolariteDao::revertLocalPayment(qint64 scolariteId, QString clientUuid) const
{
    const auto found = co_await getById(scolariteId);
    if (!found || clientUuid.isEmpty())
        co_return std::nullopt;
    QVariantMap record = *found;
    QVariantList payments = record.value(QStringLiteral("paiements")).toList();
    qsizetype index = -1;
    for (qsizetype i = 0; i < payments.size(); ++i) {
        const QVariantMap p = asMap(payments.at(i));
        // Only a line still marked pending can be undone; a line without that mark is left alone
        // even if it has the same uuid.
        if (p.value(QStringLiteral("pending_local")).toBool() && textOr(p.value(QStringLiteral("client_uuid"))) == clientUuid) {
            index = i;
            break;
        }
    }
    if (index < 0)
        co_return std::nullopt;
    // Taking the line out here also keeps it from being counted in the search for pending lines
    // further down.
    const QVariantMap line = asMap(payments.takeAt(index));
    const QVariantMap applied = asMap(line.value(QStringLiteral("local_applied")));
    QVariantList months = record.value(QStringLiteral("mois")).toList();
    for (const QVariant &a : applied.value(QStringLiteral("mois")).toList()) {
        const QVariantMap give = asMap(a);
        for (QVariant &entry : months) {
            QVariantMap m = asMap(entry);
            if (entry.typeId() != QMetaType::QVariantMap || parseInt(m.value(QStringLiteral("id"))) != parseInt(give.value(QStringLiteral("id"))))
                continue;
            // Adds back what was taken: a month now at 0 that had lost 10000 returns to 10000, and
            // its status is worked out again from that.
            const double restored = parseDouble(m.value(QStringLiteral("montant_restant"))).value_or(0) +
                                    parseDouble(give.value(QStringLiteral("montant"))).value_or(0);
            m.insert(QStringLiteral("montant_restant"), restored);
            m.insert(QStringLiteral("status"), monthStatus(restored));
            entry = m;
            break;
        }
    }
    record.insert(QStringLiteral("mois"), months);
    record.insert(QStringLiteral("paiements"), payments);
    // The paid total goes down by the amount of the line, while the remainder goes up by the noted
    // drop. They differ when there was a discount: 20000 comes off the one and 25000 goes back on
    // the other.
    record.insert(QStringLiteral("montant_payer"), parseDouble(record.value(QStringLiteral("montant_payer"))).value_or(0) -
                                                       parseDouble(line.value(QStringLiteral("montant"))).value_or(0));
    record.insert(QStringLiteral("montant_restant"), parseDouble(record.value(QStringLiteral("montant_restant"))).value_or(0) +
                                                         parseDouble(applied.value(QStringLiteral("montant_restant"))).value_or(0));
    const QVariant status = applied.value(QStringLiteral("status"));
    record.insert(QStringLiteral("status"), status.isNull() ? QVariant(QStringLiteral("EN_COURS")) : status);
    // Another offline payment may still be waiting on the same record, in which case the flag has
    // to stay set.
    bool stillPending = false;
    for (const QVariant &p : payments)
        stillPending = stillPending || asMap(p).value(QStringLiteral("pending_local")).toBool();
    record.insert(QStringLiteral("pending_local_payment"), stillPending);
    record.insert(QStringLiteral("updated_at"), daovalues::nowText());
    // Written as is: the merge would keep the removed line when it was the only one.
    co_await m_table.upsert(scolariteId, itemToRow(record, false), record.value(QStringLiteral("updated_at")), false, false);
    co_return record;
}

} // namespace app
