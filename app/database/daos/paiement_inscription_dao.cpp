/*
 * Stores payments, received as nested JSON-like maps, in paiements_inscription and lists them with
 * a search and a summed amount. itemToRow flattens the ids, names and amount into columns for
 * filtering and sorting, and keeps the whole item in data_json. rowToItem goes back from that
 * JSON, or from a few columns when it gives no item. insertOrUpdate writes through the shared
 * table code, while queryPage builds its condition here and runs it through PagedSelect.
 */
#include "app/database/daos/paiement_inscription_dao.h"
#include "app/database/daos/paged_select.h"

#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/sql_where.h"
#include "app/database/sqlite/sqlite_connection.h"

#include <QCoroTask>

namespace app {

using namespace cachevalues;

namespace {

// Only null values are skipped: a zero, or an empty string that is not null, still wins over the
// later ones. With nothing present the result is an invalid QVariant, stored as NULL for the mode.
QVariant firstPresent(std::initializer_list<QVariant> values)
{
    for (const QVariant &v : values)
        if (!v.isNull())
            return v;
    return {};
}

} // namespace

// Created on the first call and shared from then on, so the reference given to m_table stays
// valid.
const SyncedTableConfig &PaiementInscriptionDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("paiements_inscription");
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        c.deletionWinsOverOlderServerCopy = true;
        c.reconcileSkipsNegativeIds = true;
        return c;
    }();
    return config;
}

// No row mapper is given: the table hands back plain maps, and this class converts them itself
// with rowToItem.
PaiementInscriptionDao::PaiementInscriptionDao(AppDatabase &owner)
    : m_table(owner, tableConfig())
{
}

QVariantMap PaiementInscriptionDao::itemToRow(const QVariantMap &item, bool isSynced)
{
    const auto value = [&item](const char *key) { return item.value(QString::fromLatin1(key)); };
    const QVariantMap eleve = asMap(value("eleve"));
    const QVariantMap classe = asMap(value("classe"));
    const QVariantMap groupe = asMap(value("groupe"));
    const QVariantMap inscription = asMap(value("inscription"));
    // The class and group can also sit inside the inscription, and serve there as the last choice
    // for the names and ids below.
    const QVariantMap inscClasse = asMap(inscription.value(QStringLiteral("classe")));
    const QVariantMap inscGroupe = asMap(inscription.value(QStringLiteral("groupe")));
    const QVariant mode = firstPresent({value("mode"), value("moyen_paiement")});
    // Gathers the searchable texts in one lower-case string. It is what lets queryPage find a
    // payment by its class, group, mode or receipt number, which its search does not test in
    // columns of their own.
    const QStringList blob{textOr(eleve.value(QStringLiteral("nom"))),
                           textOr(eleve.value(QStringLiteral("prenom"))),
                           textOr(eleve.value(QStringLiteral("matricule"))),
                           textOr(firstPresent({classe.value(QStringLiteral("nom")), inscClasse.value(QStringLiteral("nom"))})),
                           textOr(firstPresent({groupe.value(QStringLiteral("nom")), inscGroupe.value(QStringLiteral("nom"))})),
                           textOr(mode),
                           textOr(value("numero_recu"))};
    // Ids are looked for in order of preference: the item's own nested object, its flat field,
    // then, for class and group, the inscription's object. With no classe object, a classe_id of
    // 12 and an inscription class of 9, the row gets 12. An amount that is missing or does not
    // parse is stored as 0, so it adds nothing to the sum in queryPage.
    return daovalues::withSyncStateDated({
        {QStringLiteral("id"), intOrNull(parseInt(value("id")))},
        {QStringLiteral("instance_id"), intOrNull(parseInt(value("instance_id")))},
        {QStringLiteral("classe_id"),
         intOrNull(firstInt({classe.value(QStringLiteral("id")), value("classe_id"), inscClasse.value(QStringLiteral("id"))}))},
        {QStringLiteral("groupe_id"),
         intOrNull(firstInt({groupe.value(QStringLiteral("id")), value("groupe_id"), inscGroupe.value(QStringLiteral("id"))}))},
        {QStringLiteral("eleve_id"), intOrNull(firstInt({eleve.value(QStringLiteral("id")), value("eleve_id")}))},
        {QStringLiteral("inscription_id"),
         intOrNull(firstInt({inscription.value(QStringLiteral("id")), value("inscription_id")}))},
        {QStringLiteral("montant"), parseDouble(value("montant")).value_or(0)},
        {QStringLiteral("mode"), mode.isNull() ? QVariant() : QVariant(textOr(mode))},
        {QStringLiteral("eleve_nom"), textOr(eleve.value(QStringLiteral("nom")))},
        {QStringLiteral("eleve_prenom"), textOr(eleve.value(QStringLiteral("prenom")))},
        {QStringLiteral("eleve_matricule"), textOr(eleve.value(QStringLiteral("matricule")))},
        {QStringLiteral("search_blob"), blob.join(QLatin1Char(' ')).toLower()},
        {QStringLiteral("data_json"), jsonText(item)},
    }, isSynced, presentText(value("created_at")), presentText(value("updated_at")));
}

QVariantMap PaiementInscriptionDao::rowToItem(const QVariantMap &row)
{
    // The stored JSON is preferred because it holds the full item, with nested objects that the
    // columns cannot rebuild.
    if (auto item = itemFromDataJson(row, {"id", "instance_id", "classe_id", "groupe_id"}))
        return *item;
    const auto col = [&row](const char *name) { return row.value(QString::fromLatin1(name)); };
    QVariantMap item;
    // The reduced item has these keys alone: no eleve, classe or inscription object, so callers
    // must cope with their absence.
    for (const char *key : {"id", "instance_id", "classe_id", "groupe_id", "montant", "mode", "sync_status"})
        item.insert(QString::fromLatin1(key), col(key));
    return item;
}

QCoro::Task<bool> PaiementInscriptionDao::insertOrUpdate(QVariantMap item, bool fromServer, bool isSynced) const
{
    // The id is the key of the write, so an item without a readable one is refused with false and
    // nothing is stored.
    const auto id = parseInt(item.value(QStringLiteral("id")));
    if (!id)
        co_return false;
    QVariantMap row = itemToRow(item, isSynced);
    // The date is passed as it came in the item, apart from the text already placed in the row.
    co_return co_await m_table.upsert(*id, row, item.value(QStringLiteral("updated_at")), isSynced, fromServer);
}

QCoro::Task<ListPage> PaiementInscriptionDao::queryPage(std::optional<QList<qint64>> allowedClasseIds,
                                                        std::optional<qint64> classeId,
                                                        std::optional<qint64> instanceId, int limit,
                                                        std::optional<QString> search) const
{
    // No instance gives an empty page rather than the payments of every instance. For the classes,
    // an unset list means no restriction, while an empty list means that none is allowed, so
    // nothing may be shown.
    if (!instanceId || (allowedClasseIds && allowedClasseIds->isEmpty()))
        co_return ListPage{};
    SqlWhere filters;
    filters.equals(QStringLiteral("is_deleted"), 0)
        .equals(QStringLiteral("instance_id"), *instanceId)
        .equalsIfSet(QStringLiteral("classe_id"), classeId);
    if (allowedClasseIds)
        filters.in(QStringLiteral("classe_id"), *allowedClasseIds);
    const QString text = search.value_or(QString()).trimmed();
    // A search of spaces only counts as no search.
    if (!text.isEmpty()) {
        const QString pattern = QStringLiteral("%") + text + QStringLiteral("%");
        // The same pattern is bound once for each of the four marks. The parentheses keep the ORs
        // together, so that a match on a name cannot bypass the instance, class and deletion
        // conditions.
        filters.add(QStringLiteral("(eleve_nom LIKE ? OR eleve_prenom LIKE ? OR eleve_matricule LIKE ? OR "
                                   "search_blob LIKE ?)"),
                    {pattern, pattern, pattern, pattern});
    }
    const QString where = filters.text();
    const QVariantList values = filters.values();
    // The page number stays at its default of 1, so the result is the newest rows up to the limit.
    // Asking for a sum makes PagedSelect run its totals query: with a limit of 20 and 45 matches,
    // the page holds 20 items but the count and totalAmount cover all 45.
    PagedSelect select;
    select.table = QStringLiteral("paiements_inscription");
    select.where = where;
    select.values = values;
    select.order = QStringLiteral("created_at DESC");
    select.pageSize = limit;
    select.sumColumn = QStringLiteral("montant");
    SqliteConnection *db = co_await m_table.connection();
    ListPage page = select.run(*db);
    // Each row is replaced in place by its item, after the totals were computed, so they are not
    // affected.
    for (QVariantMap &row : page.items)
        row = rowToItem(row);
    co_return page;
}

QCoro::Task<std::optional<QVariantMap>> PaiementInscriptionDao::getById(qint64 id) const
{
    const auto row = co_await m_table.rowById(id, false);
    // An id without a row gives nullopt, not an empty item.
    if (!row)
        co_return std::nullopt;
    co_return rowToItem(*row);
}

QCoro::Task<void> PaiementInscriptionDao::markDeletedExcept(QSet<qint64> serverIds,
                                                            std::optional<qint64> instanceId) const
{
    // The rule lives in the shared table code, under the settings of tableConfig; an unset
    // instance is passed on unset.
    co_await m_table.markDeletedExcept(serverIds, instanceId);
}

} // namespace app
