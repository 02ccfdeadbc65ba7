/*
 * Lists and edits the document types, keeping the local table usable when the back end cannot be
 * reached. A read through getAll() goes to page(), which saves the listed types and puts the local
 * work in front, or to localPage(), which filters and cuts the stored rows itself. A write commits
 * its row first and pushes it afterwards by id, so the table, not the object in memory, carries
 * the values to the push. A type the back end never had is deleted here without a request.
 * syncConfig() hands the table, the DAO and the request plan to the synchronisation step.
 */
#include "app/services/type_document/type_document_api_service.h"

#include "app/data/instance_scope.h"
#include "app/database/app_database.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/type_document_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/database/temporary_ids.h"
#include "app/services/rest/local_first_writes.h"
#include "app/services/rest/outcome_wording.h"
#include "app/services/rest/row_pusher.h"
#include "app/services/sync/sync_push_plans.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <exception>

namespace app {

namespace {

// Ordered as accepted, kept on this device, failed; swapping two of them would compile and tell
// the user the wrong result.
const OutcomeWording kTypeDocumentCreationWording{QStringLiteral("Créé avec succès"),
                                          QStringLiteral("Type créé localement (sera synchronisé plus tard)"),
                                          QStringLiteral("Erreur lors de la création du type")};
const OutcomeWording kTypeDocumentUpdateWording{QStringLiteral("Modifié avec succès"),
                                        QStringLiteral("Type modifié localement (sera synchronisé plus tard)"),
                                        QStringLiteral("Erreur lors de la modification du type")};
const OutcomeWording kTypeDocumentDeletionWording{QStringLiteral("Supprimé avec succès"),
                                          QStringLiteral("Type supprimé localement (sera synchronisé plus tard)"),
                                          QStringLiteral("Erreur lors de la suppression du type")};

// Used by create() when the user has no establishment, and by update() when neither the stored row
// nor the user has one. In both cases nothing has been written yet.
const QString kTypeDocumentNoEstablishment = QStringLiteral("Instance école inconnue — impossible d'enregistrer");

// A creation sends the description only when there is one; an update
// always sends it, so that a cleared description is cleared there too.
std::optional<PushPlan> typeDocumentPlan(const QVariantMap &row, PushKind kind)
{
    // Stays empty for a deletion, which names its type through the row id alone.
    QJsonObject body;
    if (kind != PushKind::Deletion) {
        body.insert(QStringLiteral("nom"), syncplans::columnText(row, "nom"));
        const QString description = syncplans::columnText(row, "description");
        // A creation with no description leaves the key out; an update that empties the
        // description sends the key with empty text, since leaving it out would not tell the back
        // end of the change.
        if (kind == PushKind::Update || !description.isEmpty())
            body.insert(QStringLiteral("description"), description);
    }
    return syncplans::jsonPlan(kind, TypeDocumentApiService::kResource, syncplans::rowId(row), body,
                               syncplans::actionLabel(kind, syncplans::columnText(row, "nom")));
}

// The caller lowers `needle`; this function lowers only the name and the description. A match in
// either is enough, and a type with no description is judged on its name.
bool typeDocumentMatchesSearch(const TypeDocument &type, const QString &needle)
{
    if (needle.isEmpty())
        return true;
    return type.nom.toLower().contains(needle) || type.description.value_or(QString()).toLower().contains(needle);
}

} // namespace

TypeDocumentApiService::TypeDocumentApiService(RestContext context, AppDatabase *database,
                                                               QObject *parent)
    : RestServiceBase(QStringLiteral("TypeDocumentApiService"), LocalFirstWrites::policy(), std::move(context),
                      parent)
    , m_database(database ? *database : AppDatabase::instance())
{
    // The DAO works on the database chosen above: the one passed in, or the shared instance when
    // the pointer is null.
    m_dao = std::make_unique<TypeDocumentDao>(m_database);
}

TypeDocumentApiService::~TypeDocumentApiService() = default;

QCoro::Task<TypeDocumentApiService *> TypeDocumentApiService::onInit()
{
    // Raising the flag ahead of client() keeps the set-up to one run, even if onInit() is entered
    // again meanwhile.
    if (!m_initialized) {
        m_initialized = true;
        client();
    }
    co_return this;
}

TypeDocumentApiService &TypeDocumentApiService::ensureRegistered()
{
    return LocalFirstWrites::registered<TypeDocumentApiService>();
}

QCoro::Task<RestResult<Page<TypeDocument>>> TypeDocumentApiService::page(ListQuery query)
{
    RestResult<Page<TypeDocument>> out;
    // Answers without sending a request. getAll() checks the connection too, but page() can be
    // called directly, and the connection can drop between the two checks.
    if (!isOnline()) {
        out.failure = WriteOutcome::keptOutcome().toResultMap();
        co_return out;
    }
    // Both values are held to at least 1, so a default or negative number from the caller cannot
    // reach the query.
    const int size = std::max(1, query.pageSize);
    const int pageNumber = std::max(1, query.page);
    HttpRequest request = HttpRequest::get(kResource, listQuery(pageNumber, size, query.search));
    RestResult<ApiEnvelope> answer =
        co_await exchange(std::move(request), QStringLiteral("le chargement des types de document"));
    // Takes over the failure part of the answer, so the early return below already carries the
    // reason.
    out = LocalFirstWrites::failureOf<Page<TypeDocument>>(answer);
    if (!answer.ok())
        co_return out;
    // A page that does not read is refused whole: nothing of it is stored.
    if (auto refused = refusedPage(*answer.value, TypeDocument::shape(), QStringLiteral("les types de document"))) {
        out.failure = *refused;
        co_return out;
    }
    Page<TypeDocument> page;
    // Filled from the answer and read when the local rows are added: an id found here is not added
    // a second time.
    QSet<QString> listed;
    for (const QJsonValue &item : answer.value->data().toArray()) {
        if (!item.isObject())
            continue;
        const TypeDocument type = TypeDocument::fromJson(item.toObject());
        page.items.append(type);
        if (type.id)
            listed.insert(*type.id);
        // Only a type with an id that parses can be stored under it; the others are shown in this
        // page and leave no local row.
        if (!daovalues::parseId(type.id))
            continue;
        // The catch sits inside the loop so that one row the table rejects is logged and skipped,
        // while the page still shows it and the following rows are still saved.
        try {
            co_await m_dao->insertOrUpdate(type, true, true);
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("⚠️ TypeDocumentApiService: sauvegarde locale échouée - ") +
                                      QString::fromUtf8(e.what());
        }
    }
    // Where the back end sends no pagination, the requested page and size stand in and the last
    // page is 1. The last page is never below 1, even if 0 is reported.
    const auto pagination = answer.value->pagination();
    page.page = pagination ? pagination->currentPage : pageNumber;
    page.lastPage = pagination ? std::max(1, pagination->lastPage) : 1;
    page.perPage = pagination ? pagination->perPage : size;
    {
        // The local work the back end does not list yet heads every page,
        // so it stays in sight whichever page is shown.
        const auto instanceId = currentUserInstanceId();
        QList<TypeDocument> local;
        // The local rows are read only for a known establishment; without one the page holds just
        // what the back end listed.
        if (instanceId) {
            local = co_await m_dao->pending(false, instanceId);
            const auto refused = co_await m_dao->table().refusedRows(false, instanceId);
            for (const QVariantMap &row : refused)
                local.append(TypeDocumentDao::fromRow(row));
        }
        const QString needle = query.search.toLower();
        // Collected in a list of its own so the local rows keep their order, waiting ones first
        // and refused ones after, when placed before the back end's.
        QList<TypeDocument> head;
        for (const TypeDocument &type : std::as_const(local))
            if (type.id && !listed.contains(*type.id) && typeDocumentMatchesSearch(type, needle))
                head.append(type);
        page.items = head + page.items;
    }
    // Taken after the local rows have joined: without a pagination block, 5 listed types and 2
    // local ones give 7. With a block the back end's own total is used as it is.
    page.total = pagination ? pagination->total : page.items.size();
    out.value = std::move(page);
    co_return out;
}

QCoro::Task<Page<TypeDocument>> TypeDocumentApiService::localPage(ListQuery query)
{
    const int size = std::max(1, query.pageSize);
    const int pageNumber = std::max(1, query.page);
    Page<TypeDocument> page;
    page.page = pageNumber;
    page.perPage = size;
    page.lastPage = 1;
    const auto instanceId = currentUserInstanceId();
    // The page is already filled with the requested number and size, so the caller gets a valid
    // empty page here, not an error.
    if (!instanceId)
        co_return page;
    const QList<TypeDocument> all = co_await m_dao->ofInstance(instanceId);
    const QString needle = query.search.toLower();
    QList<TypeDocument> kept;
    for (const TypeDocument &type : all)
        if (typeDocumentMatchesSearch(type, needle))
            kept.append(type);
    // Reverses the filtered list before it is cut into pages, so page 1 starts from the other end
    // of the whole list.
    if (query.descending)
        std::reverse(kept.begin(), kept.end());
    page.total = kept.size();
    // Division rounded up: 45 types at 20 a page give (45 + 19) / 20 = 3. The lower bound of 1
    // gives an empty table one empty page.
    page.lastPage = int(std::clamp<qint64>((page.total + size - 1) / size, 1, 999999));
    // The product is made in 64 bits so that a very large page number cannot overflow int. Page 3
    // at 20 a page starts at 40; of 45 types the cut returns the last 5, and page 4 returns none.
    const qint64 start = qint64(size) * (pageNumber - 1);
    if (start < page.total)
        page.items = kept.mid(start, size);
    co_return page;
}

QCoro::Task<Page<TypeDocument>> TypeDocumentApiService::getAll(ListQuery query)
{
    if (isOnline()) {
        RestResult<Page<TypeDocument>> server = co_await page(query);
        // A failure of any kind, from a lost connection to a page that does not read, leads to the
        // local page below, and its reason is not passed on.
        if (server.ok())
            co_return *server.value;
    }
    co_return co_await localPage(query);
}

QCoro::Task<WriteResult<TypeDocument>> TypeDocumentApiService::create(
    QString nom, QString description, std::optional<qint64> reuseLocalId)
{
    WriteResult<TypeDocument> result;
    const auto instanceId = currentUserInstanceId();
    if (!instanceId) {
        result.outcome = LocalFirstWrites::refusedHere(kTypeDocumentNoEstablishment);
        co_return result;
    }
    // The wait for the connection comes before the transaction, which must not stay open across a
    // suspension.
    SqliteConnection *db = co_await m_database.database();
    // Declared outside the try because the push after it needs the id once the transaction has
    // ended.
    qint64 id = 0;
    try {
        // The id and the row in one transaction, which ends before any wait.
        UnitOfWork unit(*db);
        // A given local id is used again, so the row under it is replaced; a new one is taken on
        // the same connection that stores the row.
        id = reuseLocalId ? *reuseLocalId : TemporaryIds::take(unit.db());
        TypeDocument type;
        type.id = QString::number(id);
        type.nom = nom;
        type.description = description;
        type.instanceId = QString::number(*instanceId);
        type.createdAt = PreciseDateTime::now();
        type.updatedAt = type.createdAt;
        // Writes on the unit's own connection and is not awaited, which keeps the row in the same
        // transaction as its id.
        m_dao->insertOrUpdateOn(unit.db(), type, false);
        unit.commit();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("❌ TypeDocumentApiService: ") + QString::fromUtf8(e.what());
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Impossible d'enregistrer le type localement"));
        co_return result;
    }
    // The row is committed by now, so whatever the push answers, the type is not lost from this
    // device.
    result = co_await LocalFirstWrites::pushStored<TypeDocument>(*m_dao, kTable, id, isOnline());
    result.outcome = kTypeDocumentCreationWording.apply(result.outcome);
    co_return result;
}

QCoro::Task<WriteResult<TypeDocument>> TypeDocumentApiService::update(
    qint64 id, QString nom, std::optional<QString> description)
{
    WriteResult<TypeDocument> result;
    // Deleted rows are looked up too, so a type marked deleted can still be edited instead of
    // being reported as not found.
    const std::optional<TypeDocument> stored = co_await m_dao->byIdIncludingDeleted(QVariant(id));
    if (!stored) {
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Type non trouvé localement"));
        co_return result;
    }
    TypeDocument changed = stored->copyWith(nom, PreciseDateTime::now(), description);
    // Only a row lacking an establishment is given the user's; an existing one is left alone.
    if (!changed.instanceId) {
        const auto instanceId = currentUserInstanceId();
        if (!instanceId) {
            result.outcome = LocalFirstWrites::refusedHere(kTypeDocumentNoEstablishment);
            co_return result;
        }
        changed.instanceId = QString::number(*instanceId);
    }
    // Must finish before the push, which receives the id and not `changed`: pushed earlier, the
    // old values would go out.
    co_await m_dao->insertOrUpdate(changed, false);
    // Never confirmed by the back end: the step sends it as a creation.
    result = co_await LocalFirstWrites::pushStored<TypeDocument>(*m_dao, kTable, id, isOnline());
    result.outcome = kTypeDocumentUpdateWording.apply(result.outcome);
    co_return result;
}

QCoro::Task<WriteOutcome> TypeDocumentApiService::remove(qint64 id)
{
    const std::optional<TypeDocument> stored = co_await m_dao->byIdIncludingDeleted(QVariant(id));
    // A negative id is a temporary one and settles the question without a query; for any other id
    // the DAO is asked, provided the row exists.
    bool localOnly = id < 0;
    if (!localOnly && stored)
        localOnly = co_await m_dao->isLocalOnly(id);
    // A temporary id with no row left also ends as a success, so deleting the same local type
    // twice does no harm.
    if (localOnly) {
        // Never sent: the back end has nothing to delete.
        if (stored)
            co_await m_dao->deletePermanently(QVariant(id));
        co_return WriteOutcome::savedOutcome(id, QStringLiteral("Type supprimé localement"));
    }
    if (!stored)
        co_return LocalFirstWrites::refusedHere(QStringLiteral("Type non trouvé"));
    // The mark must be in the table before the push, which reads the row to learn that it is a
    // deletion. A row marked earlier keeps its mark and is simply sent again.
    if (!stored->isDeleted.value_or(false))
        co_await m_dao->softDelete(QVariant(id));
    WriteOutcome outcome = co_await pushStoredRow(kTable, QVariant(id), isOnline());
    co_return kTypeDocumentDeletionWording.apply(outcome);
}

TableSyncConfig TypeDocumentApiService::syncConfig() const
{
    // Points into the DAO owned by this service; the configuration built on it must not be used
    // once the service is gone.
    const TypeDocumentDao *dao = m_dao.get();
    TableSyncConfig c = syncplans::pushThenRefresh(
        kTable, kResource, QStringLiteral("types de document"), &dao->table(),
        storeWith<TypeDocumentDao, TypeDocument>(dao), kStep,
        QStringLiteral("types document"), QStringLiteral("✅ SyncService: types document synchronisés"));
    c.planPush = syncplans::planned(typeDocumentPlan);
    c.serverRow = syncplans::withRowInstance;
    c.serverRowWriter = writerWith<TypeDocumentDao, TypeDocument>(dao);
    // The back end keeps the type: so does this device, marked refused.
    c.refusedDeletionRestores = true;
    // Matches the check in page(), so a list read by the step and one read for a screen are held
    // to the same shape.
    c.rows = TypeDocument::shape();
    return c;
}

} // namespace app
