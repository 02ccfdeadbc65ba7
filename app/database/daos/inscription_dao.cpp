/*
 * Keeps nested enrolment items in one SQLite table: itemToRow flattens an item into filter
 * columns, a lower-case search text and the item's whole JSON, and rowToItem rebuilds the item.
 * Writes pass through itemToRow and then through m_table, which receives the synced and fromServer
 * flags. Lookups and pages filter on the columns and hand back rebuilt items, while the head count
 * per class and the group list work on selected columns alone. Pages of one query share the ids
 * held in m_pageKeys, so the object carries state between queryPage calls. queryPage and
 * findParentByTelephone both match against the search text, so a change to what goes into it
 * changes both.
 */
#include "app/database/daos/inscription_dao.h"
#include "app/database/daos/paged_keys.h"
#include "app/database/daos/paged_select.h"

#include "app/utils/json_reader.h"
#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/sql_where.h"
#include "app/database/sqlite/sqlite_connection.h"

#include <QCoroTask>
#include <QMap>

#include <stdexcept>

namespace app {

using namespace cachevalues;

namespace {

const QString kInscriptionsTable = QStringLiteral("inscriptions");

// The test is for a parsed integer, not for a non-zero one: an a of 0 is returned and b is not
// tried.
std::optional<qint64> firstIntTruncated(const QVariant &a, const QVariant &b)
{
    if (const auto v = parseIntTruncated(a))
        return v;
    return parseIntTruncated(b);
}

// "utilisateur" is tried only when "parent" is missing or null. A parent that is present with
// another type does not trigger the fallback.
QVariantMap parentOf(const QVariantMap &item)
{
    const QVariant parent = item.value(QStringLiteral("parent"));
    return asMap(parent.isNull() ? item.value(QStringLiteral("utilisateur")) : parent);
}

} // namespace

// Built on the first call and shared by each instance afterwards. The table name is copied from a
// global of this file, so do not call this from the initialiser of a global elsewhere, which may
// run first.
const SyncedTableConfig &InscriptionDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = kInscriptionsTable;
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        c.pendingDeletedOrder = QStringLiteral("created_at DESC");
        c.localOnly = SyncedTableConfig::LocalOnly::LocalUuidForPositiveId;
        c.deletionWinsOverOlderServerCopy = true;
        c.reconcileSkipsNegativeIds = true;
        return c;
    }();
    return config;
}

// The keys sit behind a shared pointer, so copies of this object work on the same keys and the
// const queryPage can still update them. It also lets the header get by with a forward declaration
// of PagedKeys.
InscriptionDao::InscriptionDao(AppDatabase &owner)
    : m_table(owner, tableConfig())
    , m_pageKeys(std::make_shared<PagedKeys>())
{
}

// For class, group, pupil and year the nested object's id wins over the flat one: classe {id: 7}
// beside classe_id 9 stores 7. The item itself goes unchanged into data_json, so a uuid made up
// here exists in the column only.
QVariantMap InscriptionDao::itemToRow(const QVariantMap &item, bool synced)
{
    const QVariantMap eleve = asMap(item.value(QStringLiteral("eleve")));
    const QVariantMap classe = asMap(item.value(QStringLiteral("classe")));
    const QVariantMap groupe = asMap(item.value(QStringLiteral("groupe")));
    const QVariantMap annee = asMap(item.value(QStringLiteral("annee")));
    const QVariantMap parent = parentOf(item);
    const auto id = parseIntTruncated(item.value(QStringLiteral("id")));

    // The item's own uuid comes first, trimmed. Failing that, an unsynced item with id 42 gets
    // "local-42", while a synced one keeps a null column, so no invented uuid is ever recorded for
    // a row the back end knows.
    QVariant uuid;
    const QString uuidText = textOr(item.value(QStringLiteral("uuid"))).trimmed();
    if (!uuidText.isEmpty())
        uuid = uuidText;
    else if (!synced && id)
        uuid = QStringLiteral("local-") + QString::number(*id);

    // The order is the reverse of the other ids: the flat utilisateur_id wins, then the nested
    // parent's id, then the pupil's utilisateur_id. Each step runs only if the one before gave no
    // integer.
    std::optional<qint64> parentId = parseIntTruncated(item.value(QStringLiteral("utilisateur_id")));
    if (!parentId)
        parentId = parseIntTruncated(parent.value(QStringLiteral("id")));
    if (!parentId)
        parentId = parseIntTruncated(eleve.value(QStringLiteral("utilisateur_id")));

    // The column falls back to "type" when there is no section, which lets the cycle filter of
    // queryPage find such items. The search text below takes the real section only, so a value
    // that came from "type" is not searchable there.
    const auto section = presentText(item.value(QStringLiteral("section")));
    const auto type = presentText(item.value(QStringLiteral("type")));
    const QVariant sectionColumn = section ? QVariant(*section) : (type ? QVariant(*type) : QVariant());
    const auto option = presentText(item.value(QStringLiteral("option")));

    const QString parentPhone = textOr(parent.value(QStringLiteral("telephone")));
    const QString phone = textOr(eleve.value(QStringLiteral("telephone")));
    const QString phone2 = textOr(eleve.value(QStringLiteral("telephone2")));
    // Each phone number goes in twice, as typed and as digits only, so "12 34 56" can be found by
    // "12 34" and by "1234". The parts are joined with spaces, which keeps a run of digits from
    // matching across the end of one number and the start of the next.
    const QStringList blob{textOr(eleve.value(QStringLiteral("nom"))),
                           textOr(eleve.value(QStringLiteral("prenom"))),
                           textOr(eleve.value(QStringLiteral("matricule"))),
                           textOr(parent.value(QStringLiteral("nom"))),
                           textOr(parent.value(QStringLiteral("prenom"))),
                           parentPhone,
                           phone,
                           phone2,
                           digitsOnly(parentPhone),
                           digitsOnly(phone),
                           digitsOnly(phone2),
                           textOr(classe.value(QStringLiteral("nom"))),
                           textOr(groupe.value(QStringLiteral("nom"))),
                           section.value_or(QString())};

    return daovalues::withSyncStateDated({
        {QStringLiteral("id"), intOrNull(id)},
        {QStringLiteral("uuid"), uuid},
        {QStringLiteral("instance_id"), intOrNull(parseIntTruncated(item.value(QStringLiteral("instance_id"))))},
        {QStringLiteral("classe_id"), intOrNull(firstIntTruncated(classe.value(QStringLiteral("id")), item.value(QStringLiteral("classe_id"))))},
        {QStringLiteral("groupe_id"), intOrNull(firstIntTruncated(groupe.value(QStringLiteral("id")), item.value(QStringLiteral("groupe_id"))))},
        {QStringLiteral("eleve_id"), intOrNull(firstIntTruncated(eleve.value(QStringLiteral("id")), item.value(QStringLiteral("eleve_id"))))},
        {QStringLiteral("annee_id"), intOrNull(firstIntTruncated(annee.value(QStringLiteral("id")), item.value(QStringLiteral("annee_id"))))},
        {QStringLiteral("utilisateur_id"), intOrNull(parentId)},
        {QStringLiteral("section"), sectionColumn},
        {QStringLiteral("option_lycee"), option ? QVariant(*option) : QVariant()},
        {QStringLiteral("eleve_nom"), textOr(eleve.value(QStringLiteral("nom")))},
        {QStringLiteral("eleve_prenom"), textOr(eleve.value(QStringLiteral("prenom")))},
        {QStringLiteral("eleve_matricule"), textOr(eleve.value(QStringLiteral("matricule")))},
        {QStringLiteral("search_blob"), blob.join(QLatin1Char(' ')).toLower()},
        {QStringLiteral("data_json"), jsonText(item)},
    }, synced, presentText(item.value(QStringLiteral("created_at"))), presentText(item.value(QStringLiteral("updated_at"))));
}

// The stored JSON is preferred because it has the whole item. The rebuild from columns is a
// reduced form: class and group carry only their id, and there is no parent object, so
// findParentByTelephone passes over such a row.
QVariantMap InscriptionDao::rowToItem(const QVariantMap &row)
{
    if (auto item = itemFromDataJson(row, {"id", "uuid", "instance_id"}))
        return *item;
    const auto col = [&row](const char *name) { return row.value(QString::fromLatin1(name)); };
    return {
        {QStringLiteral("id"), col("id")},
        {QStringLiteral("uuid"), col("uuid")},
        {QStringLiteral("instance_id"), col("instance_id")},
        {QStringLiteral("section"), col("section")},
        {QStringLiteral("option"), col("option_lycee")},
        {QStringLiteral("created_at"), col("created_at")},
        {QStringLiteral("updated_at"), col("updated_at")},
        {QStringLiteral("eleve"), QVariantMap{{QStringLiteral("id"), col("eleve_id")},
                                              {QStringLiteral("nom"), col("eleve_nom")},
                                              {QStringLiteral("prenom"), col("eleve_prenom")},
                                              {QStringLiteral("matricule"), col("eleve_matricule")}}},
        {QStringLiteral("classe"), QVariantMap{{QStringLiteral("id"), col("classe_id")}}},
        {QStringLiteral("groupe"), QVariantMap{{QStringLiteral("id"), col("groupe_id")}}},
        {QStringLiteral("sync_status"), col("sync_status")},
    };
}

// Returns false without touching the database when the item has no usable id; otherwise the answer
// is that of the table's upsert. The item is taken by value because the coroutine can suspend, and
// a reference might then outlive the caller's object.
QCoro::Task<bool> InscriptionDao::insertOrUpdate(QVariantMap item, bool synced, bool fromServer) const
{
    const auto id = parseIntTruncated(item.value(QStringLiteral("id")));
    if (!id)
        co_return false;
    QVariantMap row = itemToRow(item, synced);
    if (!synced && textOr(item.value(QStringLiteral("uuid"))).trimmed().isEmpty()) {
        // A local edit of an item the back end knows keeps its server uuid.
        SqliteConnection *db = co_await m_table.connection();
        // At this point the row holds the "local-" uuid from itemToRow. If row 42 is stored with
        // uuid "abc", an edit sent without a uuid changes from "local-42" back to "abc"; with
        // nothing stored, "local-42" stays. Without this step a local edit would overwrite the
        // uuid that getByUuid looks for.
        const QString stored = textOr(db->queryValue(QStringLiteral("SELECT uuid FROM inscriptions WHERE id = ?"), {*id}));
        if (!stored.isEmpty())
            row.insert(QStringLiteral("uuid"), stored);
    }
    co_return co_await m_table.upsert(*id, row, item.value(QStringLiteral("updated_at")), synced, fromServer);
}

// Failures are thrown here, where insertOrUpdate returns false for a missing id. The row is always
// written as unsynced and as not coming from the server.
void InscriptionDao::insertNewOn(SqliteConnection &db, const QVariantMap &item) const
{
    const auto id = parseIntTruncated(item.value(QStringLiteral("id")));
    if (!id)
        throw std::runtime_error("inscriptions: provisional row without an id");
    // The query does not look at is_deleted, so the id of a soft-deleted row counts as taken too.
    // Check and write follow each other without a suspension point, so no other coroutine of this
    // thread can claim the id in between.
    if (!db.queryValue(QStringLiteral("SELECT id FROM inscriptions WHERE id = ?"), {*id}).isNull())
        throw std::runtime_error("inscriptions: id already taken");
    m_table.upsert(db, *id, itemToRow(item, false), item.value(QStringLiteral("updated_at")), false, false);
}

// Gathers conditions and their bound values side by side in filters, then lets PagedSelect fetch
// one page. The values have to stay in the order of the placeholders, so a condition and its
// values must be added together.
QCoro::Task<ListPage> InscriptionDao::queryPage(Query query) const
{
    // An unset class list means no restriction, whereas an empty one allows no class at all. That
    // case and a missing instance both give an empty page before a connection is requested.
    if (!query.instanceId || (query.allowedClasseIds && query.allowedClasseIds->isEmpty()))
        co_return ListPage{};
    SqlWhere filters;
    filters.equals(QStringLiteral("is_deleted"), 0)
        .equals(QStringLiteral("instance_id"), *query.instanceId)
        .equalsIfSet(QStringLiteral("utilisateur_id"), query.parentId)
        .equalsIfSet(QStringLiteral("classe_id"), query.classeId);
    // This comes on top of query.classeId, so asking for class 5 when only 3 and 4 are allowed
    // yields nothing.
    if (query.allowedClasseIds)
        filters.in(QStringLiteral("classe_id"), *query.allowedClasseIds);
    filters.equalsIfSet(QStringLiteral("groupe_id"), query.groupeId)
        .equalsIfSet(QStringLiteral("annee_id"), query.anneeId);
    // A blank cycle adds no condition. Otherwise it may occur anywhere in the section column,
    // which can hold the item's type.
    const QString cycle = query.cycle.value_or(QString()).trimmed();
    if (!cycle.isEmpty())
        filters.add(QStringLiteral("section LIKE ?"), {QStringLiteral("%") + cycle + QStringLiteral("%")});
    const QString search = query.search.value_or(QString()).trimmed();
    if (!search.isEmpty()) {
        const QString pattern = QStringLiteral("%") + search + QStringLiteral("%");
        const QString digits = digitsOnly(search);
        QString condition = QStringLiteral("(eleve_nom LIKE ? OR eleve_prenom LIKE ? OR eleve_matricule LIKE ? OR "
                                           "search_blob LIKE ?");
        QVariantList values{pattern, pattern, pattern, pattern};
        // A search such as "12-345" also looks for "12345", the form in which itemToRow stores
        // phone digits. With fewer than three digits this is skipped: "6e 2" would give "62" and
        // hit any number containing it. The extra placeholder and its value are added together to
        // keep their counts equal.
        if (digits.size() >= 3) {
            condition += QStringLiteral(" OR search_blob LIKE ?");
            values << QStringLiteral("%") + digits + QStringLiteral("%");
        }
        // The parentheses hold the OR terms together as one condition. Without them AND would bind
        // tighter, and a match on search_blob alone would bring in deleted rows and rows of other
        // instances.
        filters.add(condition + QStringLiteral(")"), values);
    }
    static const QStringList sortable{QStringLiteral("created_at"),     QStringLiteral("updated_at"),
                                      QStringLiteral("eleve_nom"),      QStringLiteral("eleve_prenom"),
                                      QStringLiteral("eleve_matricule"), QStringLiteral("classe_id")};
    // A column name cannot be bound as a value and goes into the SQL text itself, so only names
    // from the list pass and others become created_at. The direction is handled alike: "asc" in
    // any letter case sorts upwards, and everything else sorts downwards.
    const QString field = sortable.contains(query.sortField) ? query.sortField : QStringLiteral("created_at");
    const QString direction =
        query.sortDirection.toLower() == QLatin1String("asc") ? QStringLiteral("ASC") : QStringLiteral("DESC");
    const QString where = filters.text();
    const QVariantList values = filters.values();

    PagedSelect select;
    select.table = QStringLiteral("inscriptions");
    select.where = where;
    select.values = values;
    select.order = field + QLatin1Char(' ') + direction;
    select.page = query.page;
    select.pageSize = query.perPage;
    // The matches' ids are chosen and sorted first and only the page's rows
    // read (a sort never carries the cached JSON); the next pages of the same
    // query reuse those ids while the file is unchanged.
    select.key = QStringLiteral("id");
    // A borrowed pointer: the keys belong to this object, which therefore has to outlive the
    // running task.
    select.keys = m_pageKeys.get();
    SqliteConnection *db = co_await m_table.connection();
    ListPage page = select.run(*db);
    // Rows are converted in place, so whatever else the page carries from the select is kept.
    for (QVariantMap &row : page.items)
        row = rowToItem(row);
    co_return page;
}

QCoro::Task<std::optional<QVariantMap>> InscriptionDao::getById(qint64 id) const
{
    const auto row = co_await m_table.rowById(id, false);
    if (!row)
        co_return std::nullopt;
    co_return rowToItem(*row);
}

// Differs from getById only in the flag given to rowById, which lets a soft-deleted row through.
QCoro::Task<std::optional<QVariantMap>> InscriptionDao::getByIdIncludingDeleted(qint64 id) const
{
    const auto row = co_await m_table.rowById(id, true);
    if (!row)
        co_return std::nullopt;
    co_return rowToItem(*row);
}

// Compares with the column, not with the JSON, so a row that still has its "local-" uuid can be
// found by it. Rows with a null uuid never match, and soft-deleted ones are left out.
QCoro::Task<std::optional<QVariantMap>> InscriptionDao::getByUuid(QString uuid) const
{
    SqliteConnection *db = co_await m_table.connection();
    const auto rows =
        db->query(QStringLiteral("SELECT * FROM inscriptions WHERE uuid = ? AND is_deleted = ? LIMIT 1"), {uuid, 0});
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rowToItem(rows.first());
}

QCoro::Task<QList<QVariantMap>> InscriptionDao::getUnsyncedDeleted(WaitingAuthor author) const
{
    const auto rows = co_await m_table.pendingRows(true, std::nullopt, author);
    QList<QVariantMap> items;
    for (const QVariantMap &row : rows)
        items << rowToItem(row);
    co_return items;
}

// Awaiting here, instead of returning the inner task, keeps serverIds alive in this frame until
// the table has finished with it.
QCoro::Task<void> InscriptionDao::markDeletedExcept(QSet<qint64> serverIds, std::optional<qint64> instanceId) const
{
    co_await m_table.markDeletedExcept(serverIds, instanceId);
}

// Reads one row per enrolment and counts in code, where the different spellings of a gender are
// brought together. An unrecognised or empty gender counts in total only, so genders "F", "M" and
// "" give 1 girl, 1 boy and a total of 3.
QCoro::Task<InscriptionDao::Effectifs> InscriptionDao::computeEffectifParClasse(
    std::optional<QList<qint64>> allowedClasseIds, std::optional<qint64> anneeId, qint64 instanceId) const
{
    Effectifs result;
    // Filled with zeros first so that the early return below still delivers the three keys.
    result.totals = {{QStringLiteral("filles"), 0}, {QStringLiteral("garcons"), 0}, {QStringLiteral("total"), 0}};
    if (allowedClasseIds && allowedClasseIds->isEmpty())
        co_return result;
    SqlWhere filters;
    filters.equals(QStringLiteral("i.instance_id"), instanceId)
        .add(QStringLiteral("i.is_deleted = 0"))
        .add(QStringLiteral("e.is_deleted = 0"))
        .equalsIfSet(QStringLiteral("i.annee_id"), anneeId);
    if (allowedClasseIds)
        filters.in(QStringLiteral("i.classe_id"), *allowedClasseIds);
    SqliteConnection *db = co_await m_table.connection();
    // The inner join drops enrolments whose pupil is not stored here, while the left join keeps
    // those whose class is not. NULLIF turns blank text into null so that COALESCE moves on: a
    // class name of spaces gives way to the name in the enrolment's JSON, then to "Non défini".
    // The gender follows the same path and ends as an empty text.
    const auto rows = db->query(
        QStringLiteral("SELECT i.classe_id AS classe_id, "
                       "COALESCE(NULLIF(TRIM(c.nom), ''), NULLIF(TRIM(json_extract(i.data_json, '$.classe.nom')), ''), "
                       "'Non défini') AS classe_nom, "
                       "COALESCE(NULLIF(TRIM(e.genre), ''), NULLIF(TRIM(json_extract(i.data_json, '$.eleve.genre')), ''), "
                       "'') AS genre "
                       "FROM inscriptions i INNER JOIN eleves e ON e.id = i.eleve_id "
                       "LEFT JOIN classes c ON c.id = i.classe_id WHERE %1 "
                       "ORDER BY CASE WHEN i.classe_id IS NULL THEN 1 ELSE 0 END, i.classe_id ASC")
            .arg(filters.text()),
        filters.values());
    // Entries in both lists must be lower case, because the gender is trimmed and lowered before
    // the comparison.
    static const QStringList girls{QStringLiteral("féminin"), QStringLiteral("feminin"), QStringLiteral("f"),
                                   QStringLiteral("fille"), QStringLiteral("femme")};
    static const QStringList boys{QStringLiteral("masculin"), QStringLiteral("m"), QStringLiteral("garçon"),
                                  QStringLiteral("garcon"), QStringLiteral("homme")};
    QMap<qint64, QVariantMap> entries;
    qint64 nextOrphan = -1;
    for (const QVariantMap &row : rows) {
        const qint64 classeId = parseInt(row.value(QStringLiteral("classe_id"))).value_or(0);
        QString label = textOr(row.value(QStringLiteral("classe_nom"))).trimmed();
        if (label.isEmpty())
            label = QStringLiteral("Non défini");
        // Rows with a positive class id share one entry, but each row without one gets a key of
        // its own, -1, then -2 and so on. Two enrolments without a class thus give two entries
        // with a total of 1 each. Negative keys cannot collide with a class id.
        const qint64 key = classeId > 0 ? classeId : nextOrphan--;
        auto it = entries.find(key);
        // The first row seen for a class sets its label; later rows only raise the counts.
        if (it == entries.end())
            it = entries.insert(key, {{QStringLiteral("classe"), label}, {QStringLiteral("filles"), 0},
                                      {QStringLiteral("garcons"), 0}, {QStringLiteral("total"), 0}});
        const QString genre = textOr(row.value(QStringLiteral("genre"))).trimmed().toLower();
        // Works through the iterator on the entry inside the map, so the counts carry over to the
        // next row of the same class.
        const auto bump = [&it](const QString &key) { it->insert(key, it->value(key).toInt() + 1); };
        if (girls.contains(genre))
            bump(QStringLiteral("filles"));
        else if (boys.contains(genre))
            bump(QStringLiteral("garcons"));
        bump(QStringLiteral("total"));
    }
    int filles = 0, garcons = 0, total = 0;
    // QMap walks its keys in ascending order, so the entries with negative keys come first and the
    // classes follow by id. The grand totals are summed from these same entries and therefore
    // agree with the list.
    for (const QVariantMap &entry : entries) {
        result.data << entry;
        filles += entry.value(QStringLiteral("filles")).toInt();
        garcons += entry.value(QStringLiteral("garcons")).toInt();
        total += entry.value(QStringLiteral("total")).toInt();
    }
    result.totals = {{QStringLiteral("filles"), filles}, {QStringLiteral("garcons"), garcons},
                     {QStringLiteral("total"), total}};
    co_return result;
}

// The ids come in no promised order, since the query has no ORDER BY. SQL removes the null groups,
// and the loop then drops the id 0 as well.
QCoro::Task<QList<qint64>> InscriptionDao::distinctGroupeIds(std::optional<qint64> anneeId,
                                                              std::optional<qint64> classeId, qint64 instanceId) const
{
    SqlWhere filters;
    filters.equals(QStringLiteral("is_deleted"), 0)
        .equals(QStringLiteral("instance_id"), instanceId)
        .add(QStringLiteral("groupe_id IS NOT NULL"))
        .equalsIfSet(QStringLiteral("classe_id"), classeId)
        .equalsIfSet(QStringLiteral("annee_id"), anneeId);
    SqliteConnection *db = co_await m_table.connection();
    const auto rows = db->query(QStringLiteral("SELECT DISTINCT groupe_id AS gid FROM inscriptions WHERE ") + filters.text(),
                                filters.values());
    QList<qint64> ids;
    for (const QVariantMap &row : rows) {
        const auto gid = parseInt(row.value(QStringLiteral("gid")));
        if (gid && *gid != 0)
            ids << *gid;
    }
    co_return ids;
}

// Works in two stages: the search text narrows the rows down, then each candidate's parent phone
// is checked. The second stage is needed because the search text also holds the pupil's numbers,
// which must not identify a parent.
QCoro::Task<std::optional<QVariantMap>> InscriptionDao::findParentByTelephone(QString telephone,
                                                                              std::optional<qint64> instanceId) const
{
    QString digits = digitsOnly(telephone);
    if (digits.size() < 9 || !instanceId)
        co_return std::nullopt;
    // Only the last nine digits are compared, so a country prefix does not matter: "+99 123 456
    // 789" becomes 99123456789 and then 123456789.
    digits = digits.right(9);
    SqliteConnection *db = co_await m_table.connection();
    // The most recently updated enrolment is tried first, so its copy of the parent's details is
    // preferred. At most twenty rows are examined.
    const auto rows = db->query(QStringLiteral("SELECT * FROM inscriptions WHERE is_deleted = ? AND instance_id = ? "
                                               "AND search_blob LIKE ? ORDER BY updated_at DESC LIMIT 20"),
                                {0, *instanceId, QStringLiteral("%") + digits + QStringLiteral("%")});
    for (const QVariantMap &row : rows) {
        const QVariantMap item = rowToItem(row);
        QVariantMap parent;
        // Unlike parentOf, this asks for a map and not just for a value, so a "parent" of another
        // type falls through to "utilisateur".
        if (json::isMap(item.value(QStringLiteral("parent"))))
            parent = asMap(item.value(QStringLiteral("parent")));
        else if (json::isMap(item.value(QStringLiteral("utilisateur"))))
            parent = asMap(item.value(QStringLiteral("utilisateur")));
        QVariant storedPhone = parent.value(QStringLiteral("telephone"));
        if (storedPhone.isNull())
            storedPhone = parent.value(QStringLiteral("telephoneParent"));
        const QString parentDigits = digitsOnly(textOr(storedPhone));
        // A stored 99123456789 matches the wanted 123456789 by its ending. A parent without a
        // phone has no digits here and is passed over, since nine are wanted.
        if (parentDigits != digits && !parentDigits.endsWith(digits))
            continue;
        // The id is handed on as stored and is null when the parent object has none.
        co_return QVariantMap{
            {QStringLiteral("parentId"), parent.value(QStringLiteral("id"))},
            {QStringLiteral("nom"), textOr(parent.value(QStringLiteral("nom")))},
            {QStringLiteral("prenom"), textOr(parent.value(QStringLiteral("prenom")))},
            {QStringLiteral("telephone"), storedPhone.isNull() ? digits : textOr(storedPhone)},
            {QStringLiteral("email"), textOr(parent.value(QStringLiteral("email")))},
            {QStringLiteral("adresse"), textOr(parent.value(QStringLiteral("adresse")))},
            {QStringLiteral("profession"), textOr(parent.value(QStringLiteral("profession")))},
        };
    }
    co_return std::nullopt;
}

} // namespace app
