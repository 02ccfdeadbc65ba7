/*
 * Lists the sections of one establishment from the back end or the local table, and takes
 * creations, edits and deletions local-first. What `page` reads is also stored, so `localSections`
 * and `localPage` can later answer from the same table. A creation or an edit checks for a
 * duplicate, commits the row in one unit of work, and only then hands its id to `pushStored`.
 * Requests are never built from a draft: `syncConfig` gives the synchronisation step a planner
 * that turns the stored row into a POST, PUT or DELETE. The DAO and the database reference are the
 * state these paths share.
 */
#include "app/services/sections/section_api_service.h"

#include "app/core/service_registry.h"
#include "app/data/instance_scope.h"
#include "app/database/app_database.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/section_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/database/temporary_ids.h"
#include "app/services/rest/local_first_writes.h"
#include "app/utils/section_session_codes.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>

#include <algorithm>
#include <exception>

namespace app {

namespace {

// The body of a creation and an update: always these six keys.
QJsonObject sectionBody(const QVariantMap &row)
{
    // The body is built from the stored row, so what is sent matches what was saved, however long
    // the row waited.
    const Section section = SectionDao::fromRow(row);
    // Session codes are generated again from the code and the count, not copied from the row; a
    // missing count is taken as 0.
    const QStringList codes =
        SectionSessionCodes::generate(section.code, section.nombreSessions.value_or(0));
    // Read from the raw row because the body needs a number, while `Section` is built with the
    // class id as text. A section for the whole cycle sends an explicit null, so the key is still
    // present.
    const auto classeId = daovalues::integerOrNone(row.value(QStringLiteral("classe_id")));
    return QJsonObject{{QStringLiteral("nom"), section.nom},
                       {QStringLiteral("cycle"), section.cycle.value_or(QString())},
                       {QStringLiteral("code"), section.code.value_or(QString())},
                       {QStringLiteral("nombre_sessions"), double(section.nombreSessions.value_or(0))},
                       {QStringLiteral("codes_sessions"), QJsonArray::fromStringList(codes)},
                       {QStringLiteral("classe_id"), classeId ? QJsonValue(double(*classeId)) : QJsonValue()}};
}

// Chooses route and verb for one waiting row. With id 12, a deletion or an update goes to
// "/sections/12"; a creation is posted to "/sections", and the row's local id appears neither in
// the path nor in the body.
std::optional<PushPlan> sectionPlan(const QVariantMap &row, PushKind kind)
{
    const qint64 id = daovalues::integerOrNone(row.value(QStringLiteral("id"))).value_or(0);
    PushPlan plan;
    plan.label = row.value(QStringLiteral("nom")).toString();
    const QString item = SectionApiService::kResource + QLatin1Char('/') + QString::number(id);
    switch (kind) {
    case PushKind::Deletion:
        plan.request = HttpRequest::del(item);
        break;
    case PushKind::Update:
        plan.request = HttpRequest::put(item, sectionBody(row));
        break;
    case PushKind::Creation:
        plan.request = HttpRequest::post(SectionApiService::kResource, sectionBody(row));
        break;
    }
    return plan;
}

// Coroutine form of `sectionPlan`, which the step's configuration expects. The row is taken by
// value so that the coroutine owns it for as long as it exists.
QCoro::Task<std::optional<PushPlan>> planSectionPush(QVariantMap row, PushKind kind)
{
    co_return sectionPlan(row, kind);
}

} // namespace

SectionApiService::SectionApiService(RestContext context, AppDatabase *database, QObject *parent)
    : RestServiceBase(QStringLiteral("SectionApiService"), LocalFirstWrites::policy(), std::move(context), parent)
    , m_database(database ? *database : AppDatabase::instance())
{
    // Made in the body and not in the initialiser list: `m_dao` is declared before `m_database`,
    // so during its own initialisation the reference would not be bound yet.
    m_dao = std::make_unique<SectionDao>(m_database);
}

// Defined here, where `SectionDao` is a complete type; the header only declares it, and destroying
// the `unique_ptr` needs the full definition.
SectionApiService::~SectionApiService() = default;

QCoro::Task<SectionApiService *> SectionApiService::onInit()
{
    if (!m_initialized) {
        // Set before the client is requested, so a repeated call goes straight to returning the
        // service.
        m_initialized = true;
        client();
    }
    co_return this;
}

SectionApiService &SectionApiService::ensureRegistered()
{
    return LocalFirstWrites::registered<SectionApiService>();
}

std::optional<qint64> SectionApiService::establishment() const
{
    return resolveInstanceId();
}

// Fetches one page and stores its rows as it reads them. On a failed or refused answer `out`
// carries the failure and no value, and the local table is left untouched.
QCoro::Task<RestResult<Page<Section>>> SectionApiService::page(ListQuery query)
{
    QUrlQuery url = listQuery(query.page, query.pageSize, query.search);
    LocalFirstWrites::addListFilters(url, query.sortField.isEmpty() ? QStringLiteral("nom") : query.sortField,
                                     query.descending, query.cycle, establishment());
    HttpRequest request = HttpRequest::get(kResource, url);
    RestResult<ApiEnvelope> answer = co_await exchange(std::move(request), QStringLiteral("la récupération des sections"));
    RestResult<Page<Section>> out = LocalFirstWrites::failureOf<Page<Section>>(answer);
    if (!answer.ok())
        co_return out;
    // A page that does not read is refused whole: nothing of it is stored.
    if (auto refused = refusedPage(*answer.value, RowShape(), QStringLiteral("les sections"))) {
        out.failure = *refused;
        co_return out;
    }
    Page<Section> page;
    for (const QJsonValue &item : answer.value->data().toArray()) {
        if (!item.isObject())
            continue;
        const Section section = Section::fromJson(item.toObject());
        // Added to the page before the id is checked, so a section without a usable id is still
        // listed although it is not stored.
        page.items.append(section);
        // A row without an id would be added again at every read.
        if (!daovalues::parseId(section.id))
            continue;
        try {
            co_await m_dao->insertOrUpdate(section, true, true);
        } catch (const std::exception &) {
            // An unreadable row is skipped; the others are still stored.
        }
    }
    const QJsonObject body = answer.value->body();
    const auto pagination = answer.value->pagination();
    // Reads a paging number placed directly in the body. Only a JSON number counts; a missing key
    // or a number written as text gives the fallback.
    const auto topLevel = [&body](const char *key, int fallback) {
        const QJsonValue value = body.value(QLatin1String(key));
        return value.isDouble() ? int(value.toDouble()) : fallback;
    };
    // The envelope's pagination wins, then the top-level keys, then what is known here. An answer
    // of 12 rows with no paging at all gives the requested page and size, last page 1 and total
    // 12.
    page.page = pagination ? pagination->currentPage : topLevel("current_page", query.page);
    page.lastPage = pagination ? pagination->lastPage : topLevel("last_page", 1);
    page.perPage = pagination ? pagination->perPage : topLevel("per_page", query.pageSize);
    page.total = pagination ? pagination->total : topLevel("total", int(page.items.size()));
    out.value = std::move(page);
    co_return out;
}

QCoro::Task<QList<Section>> SectionApiService::localSections()
{
    // Without an establishment the list is empty, so sections of other establishments are not
    // shown by mistake.
    const auto instanceId = establishment();
    if (!instanceId)
        co_return QList<Section>();
    QList<Section> sections = co_await m_dao->ofInstance(instanceId);
    co_return sections;
}

// Filters, sorts and cuts the page in memory, so the total and the last page count the rows kept
// by the filters and not the whole table.
QCoro::Task<Page<Section>> SectionApiService::localPage(ListQuery query)
{
    Page<Section> page;
    page.page = query.page;
    page.perPage = query.pageSize;
    const QList<Section> all = co_await localSections();
    const QString search = query.search.trimmed().toLower();
    const QString cycle = query.cycle.trimmed();
    QList<Section> kept;
    for (const Section &section : all) {
        // A section is dropped only when neither its name nor its code contains the search text.
        // The cycle test below is exact and does respect case.
        if (!search.isEmpty() && !section.nom.toLower().contains(search) &&
            !section.code.value_or(QString()).toLower().contains(search))
            continue;
        if (!cycle.isEmpty() && section.cycle.value_or(QString()) != cycle)
            continue;
        kept << section;
    }
    // Descending order reverses the comparison and not the sorted list, so names equal but for
    // case keep their `localSections` order in both directions.
    std::stable_sort(kept.begin(), kept.end(), [&query](const Section &a, const Section &b) {
        const int order = a.nom.toLower().compare(b.nom.toLower());
        return query.descending ? order > 0 : order < 0;
    });
    // Size and page are raised to at least 1, which keeps the division below valid. With 45 rows,
    // size 30 and page 2, `first` is 30, rows 30 to 44 are returned and the last page is (45 + 29)
    // / 30 = 2. An empty list still has last page 1, and a page past the end has no items.
    const int size = std::max(1, query.pageSize);
    const qsizetype first = qsizetype(size) * std::max(0, query.page - 1);
    for (qsizetype i = first; i < kept.size() && i < first + size; ++i)
        page.items.append(kept.at(i));
    page.total = kept.size();
    page.lastPage = int(std::clamp<qint64>((page.total + size - 1) / size, 1, 999999));
    co_return page;
}

QCoro::Task<QList<Section>> SectionApiService::refreshedSections()
{
    if (isOnline()) {
        ListQuery first;
        first.pageSize = 100;
        // The result is dropped on purpose: the call matters for the rows it stores, and after a
        // failure the local rows are returned as they stand.
        co_await page(first);
    }
    QList<Section> sections = co_await localSections();
    co_return sections;
}

QCoro::Task<bool> SectionApiService::isDuplicate(Draft draft, std::optional<qint64> excludeId)
{
    // Answers false without an establishment, so a false here does not mean that a write is
    // allowed; `createSection` refuses that case itself before asking.
    const auto instanceId = establishment();
    if (!instanceId)
        co_return false;
    const bool taken = co_await m_dao->existsByNomAndCycle(draft.classeId, draft.cycle, excludeId, *instanceId,
                                                          draft.nom);
    co_return taken;
}

QString SectionApiService::duplicateMessage(const Draft &draft)
{
    const QString scope = draft.classeId ? QStringLiteral("le cycle %1 et cette classe").arg(draft.cycle)
                                         : QStringLiteral("le cycle %1 (sans classe)").arg(draft.cycle);
    return QStringLiteral("Une section « %1 » existe déjà pour %2 dans cette école").arg(draft.nom, scope);
}

QCoro::Task<WriteResult<Section>> SectionApiService::createSection(Draft draft)
{
    WriteResult<Section> result;
    const auto instanceId = establishment();
    if (!instanceId) {
        result.outcome = LocalFirstWrites::refusedHere(LocalFirstWrites::kNoEstablishment);
        co_return result;
    }
    const bool duplicate = co_await isDuplicate(draft);
    if (duplicate) {
        result.outcome = LocalFirstWrites::refusedHere(duplicateMessage(draft));
        co_return result;
    }
    SqliteConnection *db = co_await m_database.database();
    qint64 id = 0;
    {
        // The temporary id is taken and the row inserted in the same unit of work. The block
        // closes it before the push is awaited, so no transaction stays open during a network
        // exchange.
        UnitOfWork unit(*db);
        id = TemporaryIds::take(unit.db());
        const QString code = draft.code.trimmed();
        // Joins the current milliseconds and the temporary id: id -3 at millisecond 5000 gives
        // "section-5000--3".
        const QString uuid =
            QStringLiteral("section-%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(id);
        std::optional<QString> classeId;
        if (draft.classeId)
            classeId = QString::number(*draft.classeId);
        const Section section(QString::number(id), draft.nom.trimmed(), draft.cycle.trimmed(), code,
                              draft.nombreSessions, SectionSessionCodes::generate(code, draft.nombreSessions),
                              classeId, uuid, QString::number(*instanceId));
        // Passes false where `page` passes true: this row was written here and did not come from
        // the back end.
        m_dao->insertOrUpdateOn(unit.db(), section, false);
        unit.commit();
    }
    result = co_await pushStored(id);
    co_return result;
}

QCoro::Task<WriteResult<Section>> SectionApiService::updateSection(qint64 id, Draft draft)
{
    WriteResult<Section> result;
    // The second lookup, with true, also reaches a section marked deleted, which the edit then
    // brings back.
    std::optional<QVariantMap> row = co_await m_dao->table().rowById(id, false);
    if (!row)
        row = co_await m_dao->table().rowById(id, true);
    if (!row) {
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Section non trouvée localement"));
        co_return result;
    }
    const Section stored = SectionDao::fromRow(*row);
    // The section's own establishment comes first; the session's is used only when the stored one
    // is not a valid id.
    std::optional<qint64> instanceId = daovalues::parseId(stored.instanceId);
    if (!instanceId)
        instanceId = establishment();
    if (!instanceId) {
        result.outcome = LocalFirstWrites::refusedHere(LocalFirstWrites::kNoEstablishment);
        co_return result;
    }
    // Asks the DAO directly because `isDuplicate` would use the session's establishment. The
    // section's own id is excluded, otherwise saving it under an unchanged name would be refused.
    const bool duplicate = co_await m_dao->existsByNomAndCycle(draft.classeId, draft.cycle, id, *instanceId, draft.nom);
    if (duplicate) {
        result.outcome = LocalFirstWrites::refusedHere(duplicateMessage(draft));
        co_return result;
    }
    const QString code = draft.code.trimmed();
    std::optional<QString> classeId;
    std::optional<QString> classeNom;
    if (draft.classeId) {
        classeId = QString::number(*draft.classeId);
        classeNom = stored.classeNom;
    }
    // The id, uuid and creation time are carried over, so the edit replaces the same record; only
    // the last time is set to now.
    const Section section(QString::number(id), draft.nom.trimmed(), draft.cycle.trimmed(), code, draft.nombreSessions,
                          SectionSessionCodes::generate(code, draft.nombreSessions), classeId, stored.uuid,
                          QString::number(*instanceId), classeNom, stored.createdAt, PreciseDateTime::now());
    SqliteConnection *db = co_await m_database.database();
    {
        // The new values and the cleared deletion mark are committed together, so the row is not
        // left edited but still deleted.
        UnitOfWork unit(*db);
        m_dao->insertOrUpdateOn(unit.db(), section, false);
        // An edited section is live again.
        SyncedTable::updateRow(unit.db(), kTable, {{QStringLiteral("is_deleted"), 0}}, QVariant(id));
        unit.commit();
    }
    result = co_await pushStored(id);
    co_return result;
}

QCoro::Task<WriteOutcome> SectionApiService::deleteSection(qint64 id)
{
    LocalFirstWrites::DeletionTexts texts;
    texts.notFound = QStringLiteral("Section non trouvée");
    texts.removedHere = QStringLiteral("Section supprimée localement");
    // Only a live section is deleted.
    texts.findsDeleted = false;
    WriteOutcome outcome = co_await LocalFirstWrites::deleteStored<Section>(*this, *m_dao, kTable, id, texts);
    co_return outcome;
}

// Last stage of a creation and an edit. It receives only the id, so the row must already be
// committed; the connection state is read at this moment and passed on.
QCoro::Task<WriteResult<Section>> SectionApiService::pushStored(qint64 id)
{
    const bool online = isOnline();
    WriteResult<Section> result = co_await LocalFirstWrites::pushStored<Section>(*m_dao, kTable, id, online);
    co_return result;
}

TableSyncConfig SectionApiService::syncConfig() const
{
    TableSyncConfig c =
        daoTableConfig<SectionDao, Section>(m_dao.get(), QStringLiteral("sections"), kResource, QStringLiteral("sections"));
    // Captures nothing, so the planner does not depend on this service staying alive. The DAO
    // given above is a bare pointer still owned by the service.
    c.planPush = [](QVariantMap row, PushKind kind) { return planSectionPush(std::move(row), kind); };
    // The same name, cycle and class.
    c.alreadyExists = &SyncExchange::alreadyThere;
    return c;
}

} // namespace app
