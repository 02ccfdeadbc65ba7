/*
 * Caches students in the eleves table and answers paged, filtered and phone-based lookups from it.
 * Each item from the back end is flattened by itemToRow into columns for filtering and sorting, a
 * lower-case search text, and the whole item as JSON; rowToItem goes back the other way,
 * preferring that JSON. Writes go through the shared table's upsert, singly or by page. Queries
 * build their conditions with bound values, await the connection last and convert the rows found.
 * Page queries also share a store of ids kept from one call to the next.
 */
#include "app/database/daos/eleve_dao.h"
#include "app/database/daos/paged_keys.h"
#include "app/database/daos/paged_select.h"

#include "app/utils/json_reader.h"
#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/sql_where.h"
#include "app/database/sqlite/sqlite_connection.h"

#include <QCoroTask>

namespace app {

using namespace cachevalues;

namespace {

// Finds the enrolment that itemToRow reads class, group and section from. The item may carry a
// list under "inscriptions", a list under "inscription", or a single map under "inscription"; they
// are tried in that order.
QVariantMap currentInscription(const QVariantMap &item)
{
    QVariant list = item.value(QStringLiteral("inscriptions"));
    if (!json::isList(list))
        list = item.value(QStringLiteral("inscription"));
    if (json::isList(list)) {
        // The first entry counts as the current one, so the order sent by the back end matters. An
        // empty list, or one whose first entry is no map, falls through to the single-map form.
        const QVariantList entries = list.toList();
        if (!entries.isEmpty() && json::isMap(entries.first()))
            return asMap(entries.first());
    }
    return asMap(item.value(QStringLiteral("inscription")));
}

} // namespace

const SyncedTableConfig &EleveDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("eleves");
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        c.deletionWinsOverOlderServerCopy = true;
        c.reconcileSkipsNegativeIds = true;
        return c;
    }();
    return config;
}

// The id store is created here, where PagedKeys is a complete type; the header only declares it.
// Being behind a shared pointer, it can be updated by the const query methods, and copies of this
// object use the same one.
EleveDao::EleveDao(AppDatabase &owner)
    : m_table(owner, tableConfig())
    , m_pageKeys(std::make_shared<PagedKeys>())
{
}

QVariantMap EleveDao::itemToRow(const QVariantMap &item)
{
    const QVariantMap inscription = currentInscription(item);
    // The enrolment's class wins over the item's own; a missing key and an explicit null are
    // treated alike. The group below follows the same rule.
    const QVariantMap classe = asMap(inscription.value(QStringLiteral("classe")).isNull()
                                         ? item.value(QStringLiteral("classe"))
                                         : inscription.value(QStringLiteral("classe")));
    const QVariantMap groupe = asMap(inscription.value(QStringLiteral("groupe")).isNull()
                                         ? item.value(QStringLiteral("groupe"))
                                         : inscription.value(QStringLiteral("groupe")));
    const QVariantMap parent = asMap(item.value(QStringLiteral("utilisateur")));
    const auto value = [&item](const char *key) { return item.value(QString::fromLatin1(key)); };

    // For the parent the flat utilisateur_id comes first and the nested object's id is the
    // fallback. Class and group go the other way: with a nested classe id of 7 and a flat
    // classe_id of 5, the column gets 7.
    auto parentId = parseInt(value("utilisateur_id"));
    if (!parentId)
        parentId = parseInt(parent.value(QStringLiteral("id")));
    auto classeId = parseInt(classe.value(QStringLiteral("id")));
    if (!classeId)
        classeId = parseInt(value("classe_id"));
    auto groupeId = parseInt(groupe.value(QStringLiteral("id")));
    if (!groupeId)
        groupeId = parseInt(value("groupe_id"));
    // The first non-null source decides: the class's cycle, then the enrolment's section, then the
    // item's own cycle. An empty text in an earlier source still stops the search.
    QString cycle;
    if (!classe.value(QStringLiteral("cycle")).isNull())
        cycle = textOr(classe.value(QStringLiteral("cycle")));
    else if (!inscription.value(QStringLiteral("section")).isNull())
        cycle = textOr(inscription.value(QStringLiteral("section")));
    else
        cycle = textOr(value("cycle"));
    // A non-null isInscrit decides even when it is false; is_inscrit is read in its absence.
    const bool inscrit = value("isInscrit").isNull() ? parseBool(value("is_inscrit")) : parseBool(value("isInscrit"));
    const QString photo = textOr(value("photo"));
    const QString uuid = textOr(value("uuid")).trimmed();
    const QString phone = textOr(value("telephone"));
    const QString phone2 = textOr(value("telephone2"));
    const QString parentPhone = textOr(parent.value(QStringLiteral("telephone")));
    // Phones go in twice, as written and as bare digits, so "12-34-56" can also be found as
    // "123456". A field that queryPage's search should match has to be added here, and rows
    // already stored keep their old text until written again.
    const QStringList blob{textOr(value("nom")), textOr(value("prenom")), textOr(value("matricule")), phone, phone2,
                           parentPhone, digitsOnly(phone), digitsOnly(phone2), digitsOnly(parentPhone),
                           textOr(parent.value(QStringLiteral("nom"))), textOr(parent.value(QStringLiteral("prenom"))),
                           textOr(classe.value(QStringLiteral("nom"))), textOr(groupe.value(QStringLiteral("nom"))), cycle};
    // Rows come from the back end only: always synced.
    QVariantMap row = daovalues::withSyncStateDated({
        {QStringLiteral("id"), intOrNull(parseInt(value("id")))},
        {QStringLiteral("uuid"), uuid.isEmpty() ? QVariant() : QVariant(uuid)},
        {QStringLiteral("instance_id"), intOrNull(parseInt(value("instance_id")))},
        {QStringLiteral("utilisateur_id"), intOrNull(parentId)},
        {QStringLiteral("matricule"), textOr(value("matricule"))},
        {QStringLiteral("nom"), textOr(value("nom"))},
        {QStringLiteral("prenom"), textOr(value("prenom"))},
        {QStringLiteral("genre"), value("genre").isNull() ? QVariant() : QVariant(textOr(value("genre")))},
        {QStringLiteral("photo"), photo},
        {QStringLiteral("telephone"), phone},
        {QStringLiteral("telephone2"), phone2},
        {QStringLiteral("parent_telephone"), parentPhone},
        {QStringLiteral("classe_id"), intOrNull(classeId)},
        {QStringLiteral("groupe_id"), intOrNull(groupeId)},
        {QStringLiteral("cycle"), cycle},
        {QStringLiteral("is_inscrit"), inscrit ? 1 : 0},
        {QStringLiteral("has_photo"), photo.trimmed().isEmpty() ? 0 : 1},
        {QStringLiteral("is_transfert"), parseBool(value("is_transfert")) ? 1 : 0},
        {QStringLiteral("search_blob"), blob.join(QLatin1Char(' ')).toLower()},
        {QStringLiteral("data_json"), jsonText(item)},
    }, true, presentText(value("created_at")), presentText(value("updated_at")));
    // The item's key is is_delete while the column is is_deleted. This must come after
    // withSyncStateDated, which has just set the column to 0.
    row.insert(QStringLiteral("is_deleted"), parseBool(value("is_delete")) ? 1 : 0);
    return row;
}

QVariantMap EleveDao::rowToItem(const QVariantMap &row)
{
    const auto col = [&row](const char *name) { return row.value(QString::fromLatin1(name)); };
    const bool inscrit = parseInt(col("is_inscrit")) == 1;
    // The stored JSON is preferred because it has the nested class, group and parent that the
    // columns cannot rebuild.
    if (auto item = itemFromDataJson(row, {"id", "uuid", "instance_id"})) {
        // The column fills in both spellings only when the JSON has neither; if one is there, the
        // item is returned as it was stored.
        if (item->value(QStringLiteral("isInscrit")).isNull() && item->value(QStringLiteral("is_inscrit")).isNull()) {
            item->insert(QStringLiteral("is_inscrit"), inscrit);
            item->insert(QStringLiteral("isInscrit"), inscrit);
        }
        return *item;
    }
    QVariantMap item;
    // Without usable JSON the item is rebuilt from columns and is poorer: it has no class, group
    // or enrolment, so readers must cope with their absence.
    for (const char *key : {"id", "uuid", "instance_id", "utilisateur_id", "matricule", "nom", "prenom", "genre",
                            "photo", "telephone", "telephone2", "sync_status"})
        item.insert(QString::fromLatin1(key), col(key));
    item.insert(QStringLiteral("is_inscrit"), inscrit);
    item.insert(QStringLiteral("isInscrit"), inscrit);
    item.insert(QStringLiteral("is_transfert"), parseInt(col("is_transfert")) == 1);
    return item;
}

QCoro::Task<bool> EleveDao::insertOrUpdate(QVariantMap item) const
{
    const auto id = parseInt(item.value(QStringLiteral("id")));
    if (!id)
        co_return false;
    // The item's own updated_at is passed on, null if missing, rather than the current time that
    // itemToRow stores as a default.
    co_return co_await m_table.upsert(*id, itemToRow(item), item.value(QStringLiteral("updated_at")), true, true);
}

QCoro::Task<QStringList> EleveDao::insertOrUpdatePage(QList<QVariantMap> items) const
{
    QList<SyncedTable::Upsert> rows;
    QList<qsizetype> positions;
    QStringList failures;
    rows.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Every item gets its slot before the id test, so the result lines up with the input and a
        // skipped item keeps an empty text.
        failures.append(QString());
        const QVariantMap &item = items.at(i);
        const auto id = parseInt(item.value(QStringLiteral("id")));
        if (!id)
            continue;
        rows.append({*id, itemToRow(item), item.value(QStringLiteral("updated_at"))});
        // Remembers which item each row came from. If the second of three items has no id,
        // positions is {0, 2}, and the error of outcome 1 lands in failures[2].
        positions.append(i);
    }
    // With nothing to store, the table is not touched.
    if (rows.isEmpty())
        co_return failures;
    const QList<SyncedTable::UpsertOutcome> outcomes = co_await m_table.upsertPage(std::move(rows), true, true);
    for (qsizetype k = 0; k < outcomes.size() && k < positions.size(); ++k)
        failures[positions.at(k)] = outcomes.at(k).error;
    co_return failures;
}

QCoro::Task<ListPage> EleveDao::queryPage(Query query) const
{
    // An empty list of allowed classes means access to none, and so an empty page; an absent list
    // means no restriction. Returning here also keeps an empty list out of the IN condition below.
    if (!query.instanceId || (query.allowedClasseIds && query.allowedClasseIds->isEmpty()))
        co_return ListPage{};
    SqlWhere filters;
    filters.equals(QStringLiteral("is_deleted"), 0)
        .equals(QStringLiteral("instance_id"), *query.instanceId)
        .equalsIfSet(QStringLiteral("utilisateur_id"), query.parentId)
        .equalsIfSet(QStringLiteral("classe_id"), query.classeId);
    // Added on top of the classeId condition, not in place of it, so asking for a class outside
    // the allowed ones finds nothing.
    if (query.allowedClasseIds)
        filters.in(QStringLiteral("classe_id"), *query.allowedClasseIds);
    filters.equalsIfSet(QStringLiteral("groupe_id"), query.groupeId);
    // The number tests first: a text test runs only on the rows they keep.
    if (query.hasPhotoOnly)
        filters.equals(QStringLiteral("has_photo"), 1);
    // Case and outer spaces are ignored; an unknown word adds no condition and lists everybody.
    const QString filtre = query.filtre.value_or(QString()).trimmed().toLower();
    if (filtre == QLatin1String("inscrits")) {
        filters.equals(QStringLiteral("is_inscrit"), 1);
    } else if (filtre == QLatin1String("non_inscrits")) {
        // Transferred students are left out here, as they have their own filter.
        filters.equals(QStringLiteral("is_inscrit"), 0).equals(QStringLiteral("is_transfert"), 0);
    } else if (filtre == QLatin1String("transferes")) {
        filters.equals(QStringLiteral("is_transfert"), 1);
    }
    const QString cycle = query.cycle.value_or(QString()).trimmed();
    if (!cycle.isEmpty())
        filters.add(QStringLiteral("cycle LIKE ?"), {QStringLiteral("%") + cycle + QStringLiteral("%")});
    const QString search = query.search.value_or(QString()).trimmed();
    if (!search.isEmpty()) {
        // The lower-case search text holds the names, the matricule and
        // every phone (and their digits): one test on it, in lower case
        // too, finds what a test per column would (also for the letters
        // LIKE does not fold), on the list index, without reading the row.
        QString condition = QStringLiteral("(search_blob LIKE ?");
        QVariantList values{QStringLiteral("%") + search.toLower() + QStringLiteral("%")};
        // From three digits on, the bare digits are tried as well: "12-34-56" also searches
        // "123456". With fewer, as in "ali 2", a lone "2" would match nearly any phone number.
        const QString digits = digitsOnly(search);
        if (digits.size() >= 3) {
            condition += QStringLiteral(" OR search_blob LIKE ?");
            values << QStringLiteral("%") + digits + QStringLiteral("%");
        }
        // The parentheses keep the OR inside this one condition; without them a match on the
        // digits would bypass the instance, class and deletion filters.
        filters.add(condition + QStringLiteral(")"), values);
    }
    static const QStringList sortable{QStringLiteral("nom"), QStringLiteral("prenom"), QStringLiteral("matricule"),
                                      QStringLiteral("created_at"), QStringLiteral("updated_at")};
    // Column and direction are put into the SQL text, where values cannot be bound, so they must
    // come from fixed words: an unlisted field becomes nom, and anything but "desc" sorts
    // ascending.
    const QString field = sortable.contains(query.sortField) ? query.sortField : QStringLiteral("nom");
    const QString direction =
        query.sortDirection.toLower() == QLatin1String("desc") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    const QString where = filters.text();
    const QVariantList values = filters.values();

    PagedSelect select;
    select.table = QStringLiteral("eleves");
    select.where = where;
    select.values = values;
    // The first name is the second sort key and stays ascending whichever direction is chosen.
    select.order = QStringLiteral("%1 %2, prenom ASC").arg(field, direction);
    select.page = query.page;
    select.pageSize = query.perPage;
    // The list index (idx_eleves_list) holds every filter and sort column:
    // the matches' ids are chosen and sorted on it, and only the page's rows
    // are read; the next pages of the same query reuse those ids.
    select.key = QStringLiteral("id");
    // A bare pointer into the store owned by this object, which therefore has to outlive the
    // pending query.
    select.keys = m_pageKeys.get();
    SqliteConnection *db = co_await m_table.connection();
    ListPage page = select.run(*db);
    // Each row is replaced in place, so the page's other fields stay as the select filled them.
    for (QVariantMap &row : page.items)
        row = rowToItem(row);
    co_return page;
}

QCoro::Task<QList<QVariantMap>> EleveDao::queryByParentPhone(QString telephone,
                                                             std::optional<QList<qint64>> allowedClasseIds,
                                                             std::optional<qint64> instanceId,
                                                             std::optional<qint64> parentId) const
{
    // Under 8 digits the number is too vague to identify a parent, and the answer is empty. Beyond
    // 9, the last 9 are kept, which drops a leading country code: "+000 12 345 67 89" becomes
    // "123456789". Numbers of 8 or 9 digits are used whole.
    QString digits = digitsOnly(telephone);
    if (digits.size() < 8 || !instanceId || (allowedClasseIds && allowedClasseIds->isEmpty()))
        co_return {};
    if (digits.size() > 9)
        digits = digits.right(9);
    SqlWhere filters;
    // Transferred students are always excluded here, while queryPage leaves them in unless its
    // filter says otherwise.
    filters.equals(QStringLiteral("is_deleted"), 0)
        .equals(QStringLiteral("is_transfert"), 0)
        .equals(QStringLiteral("instance_id"), *instanceId);
    // A user restricted to classes sees only the students of those classes.
    if (allowedClasseIds)
        filters.in(QStringLiteral("classe_id"), *allowedClasseIds);
    filters.equalsIfSet(QStringLiteral("utilisateur_id"), parentId);
    const QString pattern = QStringLiteral("%") + digits + QStringLiteral("%");
    // The phone columns hold the number as written, so bare digits miss "12 345 67 89" there;
    // search_blob also holds the digits alone and finds it. The pattern is bound once for each of
    // the four marks.
    filters.add(QStringLiteral("(parent_telephone LIKE ? OR telephone LIKE ? OR telephone2 LIKE ? OR search_blob LIKE ?)"),
                {pattern, pattern, pattern, pattern});
    SqliteConnection *db = co_await m_table.connection();
    const auto rows = db->query(QStringLiteral("SELECT * FROM eleves WHERE %1 ORDER BY nom ASC, prenom ASC").arg(filters.text()),
                                filters.values());
    QList<QVariantMap> items;
    for (const QVariantMap &row : rows)
        items << rowToItem(row);
    co_return items;
}

QCoro::Task<std::optional<QVariantMap>> EleveDao::getById(qint64 id) const
{
    // An id without a row gives none, not an empty item.
    const auto row = co_await m_table.rowById(id, false);
    if (!row)
        co_return std::nullopt;
    co_return rowToItem(*row);
}

QCoro::Task<int> EleveDao::markDeletedExcept(QSet<qint64> serverIds, std::optional<qint64> instanceId) const
{
    const int marked = co_await m_table.markDeletedExcept(serverIds, instanceId);
    co_return marked;
}

} // namespace app
