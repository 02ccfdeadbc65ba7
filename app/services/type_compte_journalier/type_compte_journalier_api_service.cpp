/*
 * Serves the daily-account types from the back end when it answers and from the local table
 * otherwise, and stores each write here before sending it. getAll() tries page(), which saves what
 * the back end lists, and turns to localPage() when offline or on a failure. create() and update()
 * store the row, then push it by table and id, so a push that does not get through finds the work
 * already kept. remove() does the same with a deletion mark, except for a type the back end never
 * had. syncConfig() gives the synchronisation step the same DAO and the plan that turns a stored
 * row into a request.
 */
#include "app/services/type_compte_journalier/type_compte_journalier_api_service.h"

#include "app/data/instance_scope.h"
#include "app/database/app_database.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/type_compte_journalier_dao.h"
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

// The three texts run in this order: accepted by the back end, kept on this device, failed. Which
// one applies is known only after the push, so create() words its outcome last.
const OutcomeWording kTypeCreationWording{QStringLiteral("Créé avec succès"),
                                          QStringLiteral("Type créé localement (sera synchronisé plus tard)"),
                                          QStringLiteral("Erreur lors de la création du type")};
const OutcomeWording kTypeUpdateWording{QStringLiteral("Modifié avec succès"),
                                        QStringLiteral("Type modifié localement (sera synchronisé plus tard)"),
                                        QStringLiteral("Erreur lors de la modification du type")};
const OutcomeWording kTypeDeletionWording{QStringLiteral("Supprimé avec succès"),
                                          QStringLiteral("Type supprimé localement (sera synchronisé plus tard)"),
                                          QStringLiteral("Erreur lors de la suppression du type")};

// create() and update() both answer with this before writing a row that would have no
// establishment: the local reads select by establishment and would not find such a row again.
const QString kTypeNoEstablishment = QStringLiteral("Instance école inconnue — impossible d'enregistrer");

// A creation sends the description only when there is one; an update
// always sends it, so that a cleared description is cleared there too.
std::optional<PushPlan> typeComptePlan(const QVariantMap &row, PushKind kind)
{
    // A deletion leaves this object empty; its plan needs only the resource and the row's id.
    QJsonObject body;
    if (kind != PushKind::Deletion) {
        body.insert(QStringLiteral("nom"), syncplans::columnText(row, "nom"));
        const QString description = syncplans::columnText(row, "description");
        // With an empty description, a creation named "Cantine" carries only "nom", while an
        // update of the same row carries "nom" and an empty "description".
        if (kind == PushKind::Update || !description.isEmpty())
            body.insert(QStringLiteral("description"), description);
    }
    return syncplans::jsonPlan(kind, TypeCompteJournalierApiService::kResource, syncplans::rowId(row), body,
                               syncplans::actionLabel(kind, syncplans::columnText(row, "nom")));
}

// Expects `needle` already in lower case, since only the type's own texts are lowered here: "Can"
// would never match "Cantine", "can" does. An absent description counts as empty text.
bool typeMatchesSearch(const TypeCompteJournalier &type, const QString &needle)
{
    if (needle.isEmpty())
        return true;
    return type.nom.toLower().contains(needle) || type.description.value_or(QString()).toLower().contains(needle);
}

} // namespace

TypeCompteJournalierApiService::TypeCompteJournalierApiService(RestContext context, AppDatabase *database,
                                                               QObject *parent)
    : RestServiceBase(QStringLiteral("TypeCompteJournalierApiService"), LocalFirstWrites::policy(), std::move(context),
                      parent)
    , m_database(database ? *database : AppDatabase::instance())
{
    // Built in the body, not in the initialiser list: m_dao is declared before m_database, so an
    // initialiser would run first and use a reference not yet bound.
    m_dao = std::make_unique<TypeCompteJournalierDao>(m_database);
}

TypeCompteJournalierApiService::~TypeCompteJournalierApiService() = default;

QCoro::Task<TypeCompteJournalierApiService *> TypeCompteJournalierApiService::onInit()
{
    // The flag is set before client() is called, so a second call, even one made during the first,
    // goes straight to the return.
    if (!m_initialized) {
        m_initialized = true;
        client();
    }
    co_return this;
}

TypeCompteJournalierApiService &TypeCompteJournalierApiService::ensureRegistered()
{
    return LocalFirstWrites::registered<TypeCompteJournalierApiService>();
}

QCoro::Task<RestResult<Page<TypeCompteJournalier>>> TypeCompteJournalierApiService::page(ListQuery query)
{
    RestResult<Page<TypeCompteJournalier>> out;
    // Offline is reported as a failure with the "kept" outcome, not as an empty page, so a caller
    // can tell "could not ask" from "nothing there".
    if (!isOnline()) {
        out.failure = WriteOutcome::keptOutcome().toResultMap();
        co_return out;
    }
    // Sizes and page numbers below 1 are raised to 1: a page size of 0 asks for one row and page
    // -3 asks for the first page.
    const int size = std::max(1, query.pageSize);
    const int pageNumber = std::max(1, query.page);
    HttpRequest request = HttpRequest::get(kResource, listQuery(pageNumber, size, query.search));
    RestResult<ApiEnvelope> answer =
        co_await exchange(std::move(request), QStringLiteral("le chargement des types de compte"));
    out = LocalFirstWrites::failureOf<Page<TypeCompteJournalier>>(answer);
    if (!answer.ok())
        co_return out;
    // A page that does not read is refused whole: nothing of it is stored.
    if (auto refused = refusedPage(*answer.value, TypeCompteJournalier::shape(), QStringLiteral("les types de compte journalier"))) {
        out.failure = *refused;
        co_return out;
    }
    Page<TypeCompteJournalier> page;
    // Ids the back end has just listed. The merge below uses them to avoid showing a type twice,
    // once from the answer and once from the local table.
    QSet<QString> listed;
    for (const QJsonValue &item : answer.value->data().toArray()) {
        if (!item.isObject())
            continue;
        const TypeCompteJournalier type = TypeCompteJournalier::fromJson(item.toObject());
        page.items.append(type);
        if (type.id)
            listed.insert(*type.id);
        // A type whose id is absent or does not parse still appears in the page, but is not
        // stored, as the local row is found by that id.
        if (!daovalues::parseId(type.id))
            continue;
        // A failed save is logged and the loop goes on: the type is already in the page, so one
        // bad row costs neither the display nor the saving of the rows after it.
        try {
            co_await m_dao->insertOrUpdate(type, true, true);
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("⚠️ TypeCompteJournalierApiService: sauvegarde locale échouée - ") +
                                      QString::fromUtf8(e.what());
        }
    }
    // Without a pagination block the answer counts as a single page holding what it lists. A
    // reported last page of 0 becomes 1.
    const auto pagination = answer.value->pagination();
    page.page = pagination ? pagination->currentPage : pageNumber;
    page.lastPage = pagination ? std::max(1, pagination->lastPage) : 1;
    page.perPage = pagination ? pagination->perPage : size;
    // Counted before the local rows are put in front, so the total stays the back end's. With 30
    // types listed and 2 waiting here, the first page holds 32 items while the total does not
    // include the 2.
    page.total = pagination ? pagination->total : page.items.size();
    if (page.page <= 1) {
        // The local work the back end does not list yet heads the first
        // page only; later pages are the back end's alone.
        const auto instanceId = currentUserInstanceId();
        QList<TypeCompteJournalier> local;
        // Without a known establishment the list stays empty: local rows of no particular
        // establishment must not mix with the back end's page.
        if (instanceId) {
            local = co_await m_dao->pending(false, instanceId);
            const auto refused = co_await m_dao->table().refusedRows(false, instanceId);
            for (const QVariantMap &row : refused)
                local.append(TypeCompteJournalierDao::fromRow(row));
        }
        const QString needle = query.search.trimmed().toLower();
        // A type whose id the back end listed is left out here, so the version from the answer is
        // the one shown. The search is applied again because these rows did not go through the
        // back end's own filter.
        QList<TypeCompteJournalier> head;
        for (const TypeCompteJournalier &type : std::as_const(local))
            if (type.id && !listed.contains(*type.id) && typeMatchesSearch(type, needle))
                head.append(type);
        page.items = head + page.items;
    }
    out.value = std::move(page);
    co_return out;
}

QCoro::Task<Page<TypeCompteJournalier>> TypeCompteJournalierApiService::localPage(ListQuery query)
{
    const int size = std::max(1, query.pageSize);
    const int pageNumber = std::max(1, query.page);
    Page<TypeCompteJournalier> page;
    page.page = pageNumber;
    page.perPage = size;
    page.lastPage = 1;
    const auto instanceId = currentUserInstanceId();
    // With no establishment the answer is an empty page, page 1 of 1 at the lowest, and the table
    // is not read.
    if (!instanceId)
        co_return page;
    const QList<TypeCompteJournalier> all = co_await m_dao->ofInstance(instanceId);
    const QString needle = query.search.trimmed().toLower();
    QList<TypeCompteJournalier> kept;
    for (const TypeCompteJournalier &type : all)
        if (typeMatchesSearch(type, needle))
            kept.append(type);
    // The rows come by name, so reversing the whole filtered list gives the descending order. It
    // has to happen before the cut; reversing after it would only turn each page round.
    if (query.descending)
        std::reverse(kept.begin(), kept.end());
    page.total = kept.size();
    // Rounds up: 61 types at 30 a page give (61 + 29) / 30 = 3 pages. An empty list gives 0, which
    // the clamp raises to 1.
    page.lastPage = int(std::clamp<qint64>((page.total + size - 1) / size, 1, 999999));
    // Computed in 64 bits because size times page can pass the range of int. Page 3 of 61 types
    // starts at 60 and holds one; page 4 starts at 90, beyond the end, and stays empty.
    const qint64 start = qint64(size) * (pageNumber - 1);
    if (start < page.total)
        page.items = kept.mid(start, size);
    co_return page;
}

QCoro::Task<Page<TypeCompteJournalier>> TypeCompteJournalierApiService::getAll(ListQuery query)
{
    // The reason for a failure is dropped here; a caller that must show it has to call page()
    // itself.
    if (isOnline()) {
        RestResult<Page<TypeCompteJournalier>> server = co_await page(query);
        if (server.ok())
            co_return *server.value;
    }
    co_return co_await localPage(query);
}

QCoro::Task<WriteResult<TypeCompteJournalier>> TypeCompteJournalierApiService::create(
    QString nom, QString description, std::optional<qint64> reuseLocalId)
{
    WriteResult<TypeCompteJournalier> result;
    const auto instanceId = currentUserInstanceId();
    if (!instanceId) {
        result.outcome = LocalFirstWrites::refusedHere(kTypeNoEstablishment);
        co_return result;
    }
    // Awaited before the transaction opens, so that nothing inside the block below suspends while
    // it is open.
    SqliteConnection *db = co_await m_database.database();
    qint64 id = 0;
    try {
        // The id and the row in one transaction, which ends before any wait.
        UnitOfWork unit(*db);
        // Passing `reuseLocalId` rewrites the row already stored under that id instead of taking a
        // new one, so a repeated attempt does not leave two rows.
        id = reuseLocalId ? *reuseLocalId : TemporaryIds::take(unit.db());
        TypeCompteJournalier type;
        type.id = QString::number(id);
        type.nom = nom;
        type.description = description;
        type.instanceId = QString::number(*instanceId);
        type.createdAt = PreciseDateTime::now();
        type.updatedAt = type.createdAt;
        m_dao->insertOrUpdateOn(unit.db(), type, false);
        unit.commit();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("❌ TypeCompteJournalierApiService: ") + QString::fromUtf8(e.what());
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Impossible d'enregistrer le type localement"));
        co_return result;
    }
    // The push gets only the table and the id, so it works from the committed row, not from
    // `type`.
    result = co_await LocalFirstWrites::pushStored<TypeCompteJournalier>(*m_dao, kTable, id, isOnline());
    result.outcome = kTypeCreationWording.apply(result.outcome);
    co_return result;
}

QCoro::Task<WriteResult<TypeCompteJournalier>> TypeCompteJournalierApiService::update(
    qint64 id, QString nom, std::optional<QString> description)
{
    WriteResult<TypeCompteJournalier> result;
    const std::optional<TypeCompteJournalier> stored = co_await m_dao->byIdIncludingDeleted(QVariant(id));
    if (!stored) {
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Type non trouvé localement"));
        co_return result;
    }
    // An absent description keeps the stored one, but an empty string is a value: it clears the
    // text here, and the update plan then sends the empty description.
    TypeCompteJournalier changed = stored->copyWith(nom, description, PreciseDateTime::now());
    // A stored row without an establishment takes the current user's; one that has its own keeps
    // it, whoever edits it.
    if (!changed.instanceId) {
        const auto instanceId = currentUserInstanceId();
        if (!instanceId) {
            result.outcome = LocalFirstWrites::refusedHere(kTypeNoEstablishment);
            co_return result;
        }
        changed.instanceId = QString::number(*instanceId);
    }
    co_await m_dao->insertOrUpdate(changed, false);
    // Never confirmed by the back end: the step sends it as a creation.
    result = co_await LocalFirstWrites::pushStored<TypeCompteJournalier>(*m_dao, kTable, id, isOnline());
    result.outcome = kTypeUpdateWording.apply(result.outcome);
    co_return result;
}

QCoro::Task<WriteOutcome> TypeCompteJournalierApiService::remove(qint64 id)
{
    const std::optional<TypeCompteJournalier> stored = co_await m_dao->byIdIncludingDeleted(QVariant(id));
    // Temporary ids are negative, so -5 is known to be local without a query. A positive id needs
    // the stored row, and the DAO then says whether the back end ever had it.
    bool localOnly = id < 0;
    if (!localOnly && stored)
        localOnly = co_await m_dao->isLocalOnly(id);
    if (localOnly) {
        // Never sent: the back end has nothing to delete.
        if (stored)
            co_await m_dao->deletePermanently(QVariant(id));
        co_return WriteOutcome::savedOutcome(id, QStringLiteral("Type supprimé localement"));
    }
    if (!stored)
        co_return LocalFirstWrites::refusedHere(QStringLiteral("Type non trouvé"));
    // A row already marked deleted is not marked again, but its deletion is still pushed below, so
    // calling remove() again retries a deletion that did not get through.
    if (!stored->isDeleted.value_or(false))
        co_await m_dao->softDelete(QVariant(id));
    WriteOutcome outcome = co_await pushStoredRow(kTable, QVariant(id), isOnline());
    co_return kTypeDeletionWording.apply(outcome);
}

TableSyncConfig TypeCompteJournalierApiService::syncConfig() const
{
    // The configuration is given raw pointers to the DAO this service owns, so the service must
    // outlive every use of what is returned.
    const TypeCompteJournalierDao *dao = m_dao.get();
    TableSyncConfig c = syncplans::pushThenRefresh(
        kTable, kResource, QStringLiteral("types de compte journalier"), &dao->table(),
        storeWith<TypeCompteJournalierDao, TypeCompteJournalier>(dao), kStep,
        QStringLiteral("types compte journalier"), QStringLiteral("✅ SyncService: types compte journalier synchronisés"));
    c.planPush = syncplans::planned(typeComptePlan);
    c.serverRow = syncplans::withRowInstance;
    c.serverRowWriter = writerWith<TypeCompteJournalierDao, TypeCompteJournalier>(dao);
    // The back end keeps the type: so does this device, marked refused.
    c.refusedDeletionRestores = true;
    // The same shape page() checks its answer against, so both ways of reading the list hold rows
    // to one description.
    c.rows = TypeCompteJournalier::shape();
    return c;
}

} // namespace app
