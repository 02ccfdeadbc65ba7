/*
 * Lists, creates, renames and deletes groups, working with both the REST back end and the local
 * tables. Lists ask the back end first when online, store what they receive, and turn to the local
 * table when that fails. Writes are committed locally and then pushed by id, with a negative id
 * marking a group the back end has never seen. The filter list adds its own offline choice, based
 * on the groups that enrolments use, and shows each name once. The sync configuration reuses the
 * same DAO and treats a refused duplicate name as a group that already exists.
 */
#include "app/services/groupes/groupe_api_service.h"

#include "app/data/models/annee.h"
#include "app/database/app_database.h"
#include "app/database/daos/annee_dao.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/groupe_dao.h"
#include "app/database/daos/inscription_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/database/temporary_ids.h"
#include "app/services/rest/local_first_writes.h"
#include "app/services/sync/sync_push_plans.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

namespace app {

namespace {

// The back end refuses a second group of the same name.
bool groupeNameTaken(const SyncExchange::Answer &answer)
{
    // This status alone is enough, whatever the body says. The text search below covers answers
    // with other statuses.
    if (answer.status == 422)
        return true;
    const QJsonValue errors = answer.body.value(QStringLiteral("errors"));
    // `errors` may be an object, an array or plain text. Each is flattened to one string, so a
    // single search finds "nom" either as a key or inside a message.
    const QString errorText = errors.isObject() ? QString::fromUtf8(QJsonDocument(errors.toObject()).toJson())
                              : errors.isArray() ? QString::fromUtf8(QJsonDocument(errors.toArray()).toJson())
                                                 : errors.toVariant().toString();
    const QString message = answer.message().toLower();
    return errorText.toLower().contains(QLatin1String("nom")) || message.contains(QLatin1String("unique")) ||
           message.contains(QStringLiteral("déjà"));
}

// A creation names its establishment; an update sends the name only. A 401
// to a write is its answer (the row waits for a new sign-in): only the
// list is refreshed and asked again.
std::optional<PushPlan> groupePlan(const QVariantMap &row, PushKind kind)
{
    // Stays empty for a deletion, which is identified by the row id alone.
    QJsonObject body;
    if (kind != PushKind::Deletion)
        body.insert(QStringLiteral("nom"), syncplans::columnText(row, "nom"));
    // A creation whose row has no establishment is still planned, only without this key.
    if (kind == PushKind::Creation && !row.value(QStringLiteral("instance_id")).isNull())
        body.insert(QStringLiteral("instance_id"), SyncExchange::idOf(row.value(QStringLiteral("instance_id"))));
    PushPlan plan = syncplans::jsonPlan(kind, GroupeApiService::kResource, syncplans::rowId(row), body,
                                        syncplans::columnText(row, "nom"));
    plan.request.withRefreshOn401(false);
    return plan;
}

// Wraps the plan in the task that `planPush` returns. The row is a value, so the coroutine frame
// owns it. A plan always comes back: no group is made to wait here.
QCoro::Task<std::optional<PushPlan>> planGroupePush(QVariantMap row, PushKind kind)
{
    co_return groupePlan(row, kind);
}

// The model holds its id as text. No value means the text is not a number, and such a group cannot
// be stored or compared by id; a negative value is a temporary id.
std::optional<qint64> groupeIdOf(const Groupe &groupe)
{
    return daovalues::parseId(groupe.id);
}

} // namespace

// A null `database` means the shared instance, held by reference, so it has to outlive the
// service. The enrolment and school-year DAOs serve the offline filter.
GroupeApiService::GroupeApiService(RestContext context, AppDatabase *database, QObject *parent)
    : RestServiceBase(QStringLiteral("GroupeApiService"), LocalFirstWrites::policy(), std::move(context), parent)
    , m_database(database ? *database : AppDatabase::instance())
{
    m_dao = std::make_unique<GroupeDao>(m_database);
    m_inscriptions = std::make_unique<InscriptionDao>(m_database);
    m_annees = std::make_unique<AnneeDao>(m_database);
}

GroupeApiService::~GroupeApiService() = default;

QCoro::Task<GroupeApiService *> GroupeApiService::onInit()
{
    // Only the first call reaches `client()`; later ones just return the service.
    if (!m_initialized) {
        m_initialized = true;
        client();
    }
    co_return this;
}

GroupeApiService &GroupeApiService::ensureRegistered()
{
    return LocalFirstWrites::registered<GroupeApiService>();
}

// A given establishment wins over the current one. The result can still be empty, and the callers
// deal with that themselves: local reads return nothing, and writes are refused.
std::optional<qint64> GroupeApiService::establishment(std::optional<qint64> given) const
{
    if (given)
        return given;
    return resolveInstanceId();
}

// Does not check the connection itself; the methods here that call it do so first. Besides
// returning the page it stores the groups, so each successful call also refreshes what `localPage`
// can show.
QCoro::Task<RestResult<Page<Groupe>>> GroupeApiService::page(ListQuery query)
{
    const auto instanceId = establishment(query.instanceId);
    QUrlQuery url = listQuery(query.page, query.pageSize, query.search);
    LocalFirstWrites::addListFilters(url, query.sortField.isEmpty() ? QStringLiteral("nom") : query.sortField,
                                     query.descending, QString(), instanceId);
    HttpRequest request = HttpRequest::get(kResource, url);
    RestResult<ApiEnvelope> answer = co_await exchange(std::move(request), QStringLiteral("la récupération des groupes"));
    RestResult<Page<Groupe>> out = LocalFirstWrites::failureOf<Page<Groupe>>(answer);
    if (!answer.ok())
        co_return out;
    // A page that does not read is refused whole: nothing of it is stored.
    if (auto refused = refusedPage(*answer.value, RowShape(), QStringLiteral("les groupes"))) {
        out.failure = *refused;
        co_return out;
    }
    Page<Groupe> page;
    for (const QJsonValue &item : answer.value->data().toArray()) {
        if (!item.isObject())
            continue;
        Groupe groupe = Groupe::fromJson(item.toObject());
        // Done before the group is added to the page, so the returned group and the stored one
        // carry the same establishment.
        if (!groupe.instanceId && instanceId)
            groupe.instanceId = QString::number(*instanceId);
        page.items.append(groupe);
        // A row without an id would be added again at every read.
        if (!groupeIdOf(groupe))
            continue;
        try {
            co_await m_dao->insertOrUpdate(groupe, true, true);
        } catch (const std::exception &) {
            // An unreadable row is skipped; the others are still stored.
        }
    }
    const QJsonObject body = answer.value->body();
    const auto pagination = answer.value->pagination();
    // Reads paging values that sit directly in the body when there are no pagination details. Only
    // a JSON number counts: a last_page of 3 gives 3, while the text "3" gives the fallback.
    const auto topLevel = [&body](const char *key, int fallback) {
        const QJsonValue value = body.value(QLatin1String(key));
        return value.isDouble() ? int(value.toDouble()) : fallback;
    };
    page.page = pagination ? pagination->currentPage : topLevel("current_page", query.page);
    page.lastPage = pagination ? pagination->lastPage : topLevel("last_page", 1);
    page.perPage = pagination ? pagination->perPage : topLevel("per_page", query.pageSize);
    page.total = pagination ? pagination->total : topLevel("total", 0);
    out.value = std::move(page);
    co_return out;
}

// The DAO does the search, sorting and paging. An unknown establishment gives an empty page, not a
// failure.
QCoro::Task<Page<Groupe>> GroupeApiService::localPage(ListQuery query)
{
    const auto instanceId = establishment(query.instanceId);
    const int size = std::max(1, query.pageSize);
    Page<Groupe> page;
    page.page = query.page;
    page.perPage = size;
    if (!instanceId)
        co_return page;
    const QString search = query.search.trimmed();
    // A blank search becomes no search at all, so the query does not filter on an empty text.
    std::optional<QString> searched;
    if (!search.isEmpty())
        searched = search;
    const QString direction = query.descending ? QStringLiteral("desc") : QStringLiteral("asc");
    // The query gets a page of at least 1, while the result below carries the number the caller
    // asked for.
    Page<Groupe> local = co_await m_dao->queryGroupesPage(*instanceId, std::max(1, query.page), size, searched,
                                                          direction, query.sortField);
    local.page = query.page;
    local.perPage = size;
    // An empty result still counts as one page, as in the page returned without an establishment.
    if (local.total == 0)
        local.lastPage = 1;
    co_return local;
}

// Any failure of the online list falls through to the local table, and the caller is not told
// which of the two answered.
QCoro::Task<Page<Groupe>> GroupeApiService::groupes(ListQuery query)
{
    if (isOnline()) {
        RestResult<Page<Groupe>> server = co_await page(query);
        if (server.ok())
            co_return *server.value;
    }
    Page<Groupe> local = co_await localPage(query);
    co_return local;
}

// Finds a group by its exact name, ignoring case and surrounding blanks. No value may mean
// offline, a failed request or no match, so it does not prove that the name is free.
QCoro::Task<std::optional<Groupe>> GroupeApiService::findServerGroupeByNom(QString nom)
{
    if (!isOnline())
        co_return std::nullopt;
    ListQuery query;
    // Only the first page of results is compared, so this size limits how many candidates are
    // seen.
    query.pageSize = 100;
    query.search = nom;
    RestResult<Page<Groupe>> server = co_await page(query);
    if (!server.ok())
        co_return std::nullopt;
    // The search may return names that merely contain the text: looking for "A1" must not accept
    // "A1 bis".
    const QString wanted = nom.trimmed().toLower();
    for (const Groupe &groupe : server.value->items) {
        if (groupe.nom.trimmed().toLower() == wanted)
            co_return groupe;
    }
    co_return std::nullopt;
}

// Keeps one group per name, compared without case or surrounding blanks, and sorts the result by
// name. Groups with no numeric id or a blank name are dropped.
QList<Groupe> GroupeApiService::dedupeByNom(const QList<Groupe> &groupes)
{
    QList<Groupe> kept;
    // Maps each name to a position in `kept`, which stays right while the list grows and entries
    // are replaced in place. Sorting must therefore wait until the loop is done.
    QHash<QString, qsizetype> placeOf;
    for (const Groupe &groupe : groupes) {
        const auto id = groupeIdOf(groupe);
        const QString key = groupe.nom.trimmed().toLower();
        if (!id || key.isEmpty())
            continue;
        const auto found = placeOf.constFind(key);
        if (found == placeOf.constEnd()) {
            placeOf.insert(key, kept.size());
            kept.append(groupe);
            continue;
        }
        // The smallest server id wins; a server id beats a temporary one.
        const qint64 keptId = groupeIdOf(kept.at(*found)).value_or(0);
        // Ids -3, 12 and 7 under one name: 12 replaces -3 because the kept id is negative, then 7
        // replaces 12 because it is smaller. A later -5 changes nothing, and between two temporary
        // ids the first stays.
        if (*id > 0 && (keptId < 0 || *id < keptId))
            kept[*found] = groupe;
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Groupe &a, const Groupe &b) { return a.nom.toLower() < b.nom.toLower(); });
    return kept;
}

// Chooses in three steps: the groups that enrolments use, else the groups with a numbered name,
// else the remaining ones. Each step is tried only when the one before it finds nothing.
QCoro::Task<QList<Groupe>> GroupeApiService::offlineFilter(std::optional<qint64> classeId, qint64 instanceId)
{
    const std::optional<Annee> active = co_await m_annees->getActiveAnnee(instanceId);
    // Stays empty when no year is active, and the enrolment query is then given no year.
    std::optional<qint64> anneeId;
    if (active)
        anneeId = daovalues::parseId(active->id);
    const QList<qint64> used = co_await m_inscriptions->distinctGroupeIds(anneeId, classeId, instanceId);
    QList<Groupe> entries;
    for (qint64 id : used) {
        // An id used by an enrolment may have no group in the table; it is passed over.
        const std::optional<Groupe> groupe = co_await m_dao->byId(QVariant(id));
        if (groupe)
            entries.append(*groupe);
    }
    if (!entries.isEmpty())
        co_return entries;
    // Has to match the whole trimmed name: "G1" and "groupe 12" match, "Groupe A" and "G1 bis" do
    // not. It is static so that the pattern is built once.
    static const QRegularExpression numbered(QStringLiteral("^(g|groupe)\\s*\\d+$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // From here on the class no longer counts: all groups of the establishment are considered.
    const QList<Groupe> all = co_await m_dao->getGroupesByInstance(instanceId, GroupeDao::Order::CreatedDesc);
    QList<Groupe> named;
    QList<Groupe> others;
    for (const Groupe &groupe : all) {
        if (!groupeIdOf(groupe))
            continue;
        if (numbered.match(groupe.nom.trimmed()).hasMatch())
            named.append(groupe);
        else
            others.append(groupe);
    }
    // Numbered names push the others out entirely: "G1", "G2" and "Latin" give only the first two,
    // while "Latin" alone is returned.
    co_return named.isEmpty() ? others : named;
}

// Both sources pass through `dedupeByNom`, so the filter never shows a name twice. The class
// narrows only the local choice; the online list is the same for every class.
QCoro::Task<QList<Groupe>> GroupeApiService::groupesForFilter(std::optional<qint64> classeId,
                                                              std::optional<qint64> instanceId)
{
    const auto establishmentId = establishment(instanceId);
    if (isOnline()) {
        ListQuery query;
        query.pageSize = 200;
        query.instanceId = establishmentId;
        RestResult<Page<Groupe>> server = co_await page(query);
        // A successful answer is final even when it is empty: the local table is consulted only
        // when offline or after a failure.
        if (server.ok())
            co_return dedupeByNom(server.value->items);
    }
    if (!establishmentId)
        co_return QList<Groupe>();
    const QList<Groupe> local = co_await offlineFilter(classeId, *establishmentId);
    co_return dedupeByNom(local);
}

// Commits the group under a temporary id, then pushes it. With no establishment it is refused
// before an id is taken.
QCoro::Task<WriteResult<Groupe>> GroupeApiService::createGroupe(QString nom)
{
    WriteResult<Groupe> result;
    const auto instanceId = establishment();
    if (!instanceId) {
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("École introuvable pour créer le groupe"));
        co_return result;
    }
    SqliteConnection *db = co_await m_database.database();
    qint64 id = 0;
    {
        UnitOfWork unit(*db);
        id = TemporaryIds::take(unit.db());
        Groupe groupe;
        groupe.id = QString::number(id);
        groupe.nom = nom.trimmed();
        // Combines the clock with the temporary id, so two groups created in the same millisecond
        // still differ.
        groupe.uuid = QStringLiteral("groupe-%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(id);
        groupe.instanceId = QString::number(*instanceId);
        m_dao->insertOrUpdateOn(unit.db(), groupe, false);
        unit.commit();
    }
    result = co_await pushStored(id);
    co_return result;
}

// Renames a stored group, including one marked deleted, then pushes it. The two refusals come
// before any write, so they leave the row untouched.
QCoro::Task<WriteResult<Groupe>> GroupeApiService::updateGroupe(qint64 id, QString nom)
{
    WriteResult<Groupe> result;
    std::optional<Groupe> stored = co_await m_dao->byIdIncludingDeleted(QVariant(id));
    if (!stored) {
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Groupe non trouvé localement"));
        co_return result;
    }
    if (!daovalues::parseId(stored->instanceId) && !establishment()) {
        result.outcome = LocalFirstWrites::refusedHere(LocalFirstWrites::kNoEstablishment);
        co_return result;
    }
    Groupe groupe = stored->copyWith(std::nullopt, nom.trimmed(), PreciseDateTime::now());
    // The check above guarantees a value here: either the row had an establishment or the current
    // one is known, and nothing is awaited in between.
    if (!daovalues::parseId(groupe.instanceId))
        groupe.instanceId = QString::number(*establishment());
    SqliteConnection *db = co_await m_database.database();
    {
        // The new name and the cleared deletion mark share one unit of work, so they are committed
        // together.
        UnitOfWork unit(*db);
        m_dao->insertOrUpdateOn(unit.db(), groupe, false);
        // An edited group is live again.
        SyncedTable::updateRow(unit.db(), kTable, {{QStringLiteral("is_deleted"), 0}}, QVariant(id));
        unit.commit();
    }
    result = co_await pushStored(id);
    co_return result;
}

// A negative id is temporary, and its row is erased at once without a request. Other ids go
// through the shared deletion.
QCoro::Task<WriteOutcome> GroupeApiService::deleteGroupe(qint64 id)
{
    if (id < 0) {
        // Never sent: the back end has nothing to delete.
        co_await m_dao->deletePermanently(QVariant(id));
        co_return WriteOutcome::savedOutcome(id, QStringLiteral("Groupe supprimé localement"));
    }
    LocalFirstWrites::DeletionTexts texts;
    texts.notFound = QStringLiteral("Groupe non trouvé");
    texts.removedHere = QStringLiteral("Groupe supprimé localement");
    texts.findsDeleted = false;
    WriteOutcome outcome = co_await LocalFirstWrites::deleteStored<Groupe>(*this, *m_dao, kTable, id, texts);
    co_return outcome;
}

// Creation and update both end here, after their commit, because only the id is passed on. The
// connection state is read once for the whole push.
QCoro::Task<WriteResult<Groupe>> GroupeApiService::pushStored(qint64 id)
{
    const bool online = isOnline();
    WriteResult<Groupe> result = co_await LocalFirstWrites::pushStored<Groupe>(*m_dao, kTable, id, online);
    co_return result;
}

TableSyncConfig GroupeApiService::syncConfig() const
{
    TableSyncConfig c = daoTableConfig<GroupeDao, Groupe>(m_dao.get(), QStringLiteral("groupes"), kResource,
                                                          QStringLiteral("groupes"));
    c.pullFirst = true;
    // The same order that `page` uses when the caller names no sort field.
    c.pullQuery = {{QStringLiteral("sort_field"), QStringLiteral("nom")},
                   {QStringLiteral("sort_direction"), QStringLiteral("asc")}};
    c.pullLeavesPendingRows = false;
    c.stopsRun = true;
    c.progressAtStart = 99;
    // Captures nothing, so the configuration does not tie this step to the service. The row is
    // moved into the coroutine, which then owns it.
    c.planPush = [](QVariantMap row, PushKind kind) { return planGroupePush(std::move(row), kind); };
    c.serverRow = syncplans::withRowInstance;
    // Gives the sync its test for a name the back end already has, which includes every 422
    // answer.
    c.alreadyExists = groupeNameTaken;
    return c;
}

} // namespace app
