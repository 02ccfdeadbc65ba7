/*
 * Serves lists of subjects and carries their creations, renames and deletions to the back end,
 * with the local table behind both. A read asks the back end and stores what it returns; when that
 * fails, getMatieres() answers from the table. A write first commits the row locally, then pushes
 * it by its id and words the outcome for the screen. The push requests are planned by
 * matierePlan(), which syncConfig() hands to the synchronisation step. Since the row is committed
 * before the push, being offline delays a write rather than losing it.
 */
#include "app/services/matieres/matiere_api_service.h"
#include "app/data/instance_scope.h"


#include "app/database/app_database.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/matiere_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/database/temporary_ids.h"
#include "app/services/rest/local_first_writes.h"
#include "app/services/rest/row_pusher.h"
#include "app/services/sync/sync_exchange.h"
#include "app/services/sync/sync_push_plans.h"

#include <QDebug>
#include <QUuid>

#include <algorithm>
#include <exception>

namespace app {

namespace {

// The words of one kind of write, used where the back end gave none.
struct MatiereWriteTexts
{
    // Plain UTF-8 literals, converted with fromUtf8 when a text is needed, so the constants below
    // build no QString at start-up.
    const char *saved;
    const char *kept;
    const char *refused;
};

const MatiereWriteTexts kCreationTexts{"Matière créée avec succès",
                                       "Matière créée localement (sera synchronisée plus tard)",
                                       "Erreur lors de la création"};
const MatiereWriteTexts kUpdateTexts{"Matière modifiée avec succès",
                                     "Matière modifiée localement (sera synchronisée plus tard)",
                                     "Erreur lors de la modification"};
const MatiereWriteTexts kDeletionTexts{"Matière supprimée avec succès",
                                       "Matière supprimée localement (sera synchronisée plus tard)",
                                       "Erreur lors de la suppression"};

// A kept write always says it waits; a saved or refused one keeps the back
// end's message when it gave one.
WriteOutcome wordedMatiereOutcome(WriteOutcome outcome, const MatiereWriteTexts &texts)
{
    switch (outcome.kind) {
    case WriteOutcome::Kind::Saved:
        if (outcome.message.trimmed().isEmpty())
            outcome.message = QString::fromUtf8(texts.saved);
        break;
    case WriteOutcome::Kind::KeptLocally:
        outcome.message = QString::fromUtf8(texts.kept);
        break;
    case WriteOutcome::Kind::Refused:
        if (outcome.message.trimmed().isEmpty())
            outcome.message = QString::fromUtf8(texts.refused);
        break;
    // Passed on with its message untouched, as none of the three texts fits a missing sign-in.
    case WriteOutcome::Kind::NeedsSignIn:
        break;
    }
    return outcome;
}

// A creation names its establishment; an update sends the name only. A 401
// to a write is its answer (the row waits for a new sign-in): only the
// list is refreshed and asked again.
std::optional<PushPlan> matierePlan(const QVariantMap &row, PushKind kind)
{
    // A deletion keeps this body empty: the row id given to the plan is what designates the
    // subject.
    QJsonObject body;
    if (kind != PushKind::Deletion)
        body.insert(QStringLiteral("nom"), syncplans::columnText(row, "nom"));
    // A row without an establishment leaves the field out rather than sending a null one.
    if (kind == PushKind::Creation && !row.value(QStringLiteral("instance_id")).isNull())
        body.insert(QStringLiteral("instance_id"), SyncExchange::idOf(row.value(QStringLiteral("instance_id"))));
    PushPlan plan = syncplans::jsonPlan(kind, MatiereApiService::kResource, syncplans::rowId(row), body,
                                        syncplans::columnText(row, "nom"));
    plan.request.withRefreshOn401(false);
    return plan;
}

// Gives the plan the coroutine form that planPush expects. The row is taken by value so that the
// coroutine frame owns it.
QCoro::Task<std::optional<PushPlan>> planMatierePush(QVariantMap row, PushKind kind)
{
    co_return matierePlan(row, kind);
}

} // namespace

MatiereApiService::MatiereApiService(RestContext context, AppDatabase *database, QObject *parent)
    : RestServiceBase(QStringLiteral("MatiereApiService"), LocalFirstWrites::policy(), std::move(context), parent)
    , m_database(database ? *database : AppDatabase::instance())
{
    // Built in the body, not in the initialiser list: m_dao is declared before m_database and
    // would be initialised while that reference is still unbound.
    m_dao = std::make_unique<MatiereDao>(m_database);
}

// Defined where MatiereDao is a complete type, which the unique_ptr needs to delete it.
MatiereApiService::~MatiereApiService() = default;

QCoro::Task<MatiereApiService *> MatiereApiService::onInit()
{
    if (!m_initialized) {
        // Set before client() is called, so a second call skips the block.
        m_initialized = true;
        client();
    }
    co_return this;
}

MatiereApiService &MatiereApiService::ensureRegistered()
{
    return LocalFirstWrites::registered<MatiereApiService>();
}

// The session wins over the caller: with 4 in the session and 9 given, the write goes to 4. The
// given value counts only when the session names none. Reads do the opposite, as page() and
// localPage() prefer the establishment of the query.
std::optional<qint64> MatiereApiService::establishment(std::optional<qint64> given) const
{
    if (const auto session = resolveInstanceId())
        return session;
    return given;
}

QCoro::Task<RestResult<Page<Matiere>>> MatiereApiService::page(ListQuery query)
{
    const auto instanceId = query.instanceId ? query.instanceId : resolveInstanceId();
    if (!isOnline()) {
        // Not usable: nothing is asked, the local page answers.
        qDebug().noquote() << QStringLiteral("📱 MatiereApiService: Mode offline - Lecture depuis SQLite");
        RestResult<Page<Matiere>> offline;
        // Being offline is reported as a failure, so a caller that wants the local rows must use
        // localPage() or go through getMatieres().
        offline.failure = WriteOutcome::keptOutcome().toResultMap();
        co_return offline;
    }
    if (!query.skipPendingSync) {
        // Counted first so that the usual case, with nothing waiting, goes straight to the list.
        // The push is awaited before the request is built, so the answer can already contain the
        // rows just sent.
        const qint64 waiting = co_await m_dao->countUnsynced();
        if (waiting > 0) {
            qDebug().noquote() << QStringLiteral("🔄 MatiereApiService: %1 matière(s) locale(s) à synchroniser avant "
                                                 "affichage")
                                      .arg(waiting);
            co_await syncPendingLocalMatieres();
        }
    }
    QUrlQuery url = listQuery(query.page, query.pageSize, query.search);
    // An empty sort field falls back to "nom", the default of ListQuery.
    LocalFirstWrites::addListFilters(url, query.sortField.isEmpty() ? QStringLiteral("nom") : query.sortField,
                                     query.descending, QString(), instanceId);
    HttpRequest request = HttpRequest::get(kResource, url);
    RestResult<ApiEnvelope> answer =
        co_await exchange(std::move(request), QStringLiteral("la récupération des matières"));
    // Carries the failure over to the result type of this method, so the early return below hands
    // it to the caller.
    RestResult<Page<Matiere>> out = LocalFirstWrites::failureOf<Page<Matiere>>(answer);
    if (!answer.ok())
        co_return out;
    // A page that does not read is refused whole: nothing of it is stored.
    if (auto refused = refusedPage(*answer.value, RowShape(), QStringLiteral("les matières"))) {
        out.failure = *refused;
        co_return out;
    }
    Page<Matiere> page;
    // Elements that are not objects are passed over without failing the page.
    for (const QJsonValue &item : answer.value->data().toArray()) {
        if (!item.isObject())
            continue;
        Matiere matiere = Matiere::fromJson(item.toObject());
        // The back end may leave the establishment out of a row. It takes the one asked for,
        // because localPage() looks subjects up by establishment.
        if (!matiere.instanceId && instanceId)
            matiere.instanceId = instanceId;
        // Added to the page before the storage checks, so a subject that cannot be stored is still
        // shown.
        page.items.append(matiere);
        // A row without an id would be added again at every read.
        if (!daovalues::parseId(matiere.id))
            continue;
        // The try is inside the loop: a row that fails to store is logged, and the following ones
        // are still stored and returned.
        try {
            co_await m_dao->insertOrUpdate(matiere, true, true);
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("⚠️ MatiereApiService: Erreur lors de la sauvegarde locale - ") +
                                      QString::fromUtf8(e.what());
        }
    }
    const auto pagination = answer.value->pagination();
    // Without a pagination block, the page and size asked for are echoed back as the only page.
    page.page = pagination ? pagination->currentPage : query.page;
    page.lastPage = pagination ? pagination->lastPage : 1;
    page.perPage = pagination ? pagination->perPage : query.pageSize;
    page.total = pagination ? pagination->total : 0;
    out.value = std::move(page);
    co_return out;
}

QCoro::Task<Page<Matiere>> MatiereApiService::localPage(ListQuery query)
{
    const auto instanceId = query.instanceId ? query.instanceId : resolveInstanceId();
    // At least 1, because the size divides the total further down.
    const int size = std::max(1, query.pageSize);
    Page<Matiere> page;
    page.page = query.page;
    page.perPage = size;
    // The page and size are already filled in, so the caller gets a well-formed empty page.
    if (!instanceId)
        co_return page;
    const QString search = query.search.trimmed();
    // Left unset for a blank search, which means no filter rather than a search for an empty name.
    std::optional<QString> searched;
    if (!search.isEmpty())
        searched = search;
    const QString direction = query.descending ? QStringLiteral("desc") : QStringLiteral("asc");
    Page<Matiere> local = co_await m_dao->queryMatieresPage(*instanceId, std::max(1, query.page), size, searched,
                                                            direction, query.sortField);
    local.page = query.page;
    local.perPage = size;
    // Rounds up: 61 rows by 30 give (61 + 29) / 30 = 3 pages. An empty table still counts one
    // page.
    local.lastPage = local.total == 0 ? 1 : int((local.total + size - 1) / size);
    co_return local;
}

QCoro::Task<Page<Matiere>> MatiereApiService::getMatieres(ListQuery query)
{
    if (isOnline()) {
        // The query is copied, not moved, because localPage() needs it again when the back end
        // fails.
        RestResult<Page<Matiere>> server = co_await page(query);
        if (server.ok())
            co_return *server.value;
        qDebug().noquote() << QStringLiteral("⚠️ MatiereApiService: Erreur API, fallback sur SQLite - ") +
                                  server.failure.value(QStringLiteral("message")).toString();
    }
    Page<Matiere> local = co_await localPage(query);
    co_return local;
}

// Stores the subject under a temporary id, then pushes it. The outcome tells whether it was saved,
// kept here or refused. Without an establishment it stops before anything is written.
QCoro::Task<WriteResult<Matiere>> MatiereApiService::createMatiere(std::optional<qint64> instanceId, QString nom)
{
    WriteResult<Matiere> result;
    const auto establishmentId = establishment(instanceId);
    if (!establishmentId) {
        result.outcome = LocalFirstWrites::refusedHere(LocalFirstWrites::kNoEstablishment);
        co_return result;
    }
    SqliteConnection *db = co_await m_database.database();
    // Declared outside the block because the push needs it after the transaction has ended.
    qint64 id = 0;
    {
        // The id and the row in one transaction, which ends before any wait.
        UnitOfWork unit(*db);
        id = TemporaryIds::take(unit.db());
        Matiere matiere;
        matiere.id = QString::number(id);
        matiere.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        matiere.nom = nom.trimmed();
        matiere.instanceId = establishmentId;
        matiere.createdAt = PreciseDateTime::now();
        // Both dates come from one reading of the clock, so a new subject has equal creation and
        // update times.
        matiere.updatedAt = matiere.createdAt;
        // The last argument marks a change made here, still to be sent; ensureLocalMatiere()
        // passes true for a row that comes from the back end.
        m_dao->insertOrUpdateOn(unit.db(), matiere, false);
        unit.commit();
    }
    // Only after the commit: a push that fails or waits leaves the row in the table for a later
    // run.
    result = co_await pushStored(id);
    result.outcome = wordedMatiereOutcome(result.outcome, kCreationTexts);
    co_return result;
}

// Finds the subject in the table, then at the back end, and as a last resort makes a placeholder
// from its id. Each empty return fills `refusal`, so callers can return it as it is.
QCoro::Task<std::optional<Matiere>> MatiereApiService::ensureLocalMatiere(qint64 id, WriteOutcome &refusal)
{
    // Deleted rows are included, so that renaming one finds it instead of creating a placeholder
    // over it.
    std::optional<Matiere> stored = co_await m_dao->byIdIncludingDeleted(QVariant(id));
    if (stored) {
        if (stored->instanceId)
            co_return stored;
        // A row written without an establishment would never be sent: it
        // joins the current one.
        const auto current = establishment();
        if (!current) {
            refusal = LocalFirstWrites::refusedHere(LocalFirstWrites::kNoEstablishment);
            co_return std::nullopt;
        }
        // Changes only the returned copy. The caller writes it: updateMatiere() with the whole
        // row, deleteMatiere() with its own column update.
        stored->instanceId = current;
        co_return stored;
    }
    // Negative ids are temporary and known to this device alone, so without a row there is nobody
    // left to ask.
    if (id <= 0) {
        refusal = LocalFirstWrites::refusedHere(QStringLiteral("Matière non trouvée localement"));
        co_return std::nullopt;
    }
    const auto current = establishment();
    if (!current) {
        refusal = LocalFirstWrites::refusedHere(LocalFirstWrites::kNoEstablishment);
        co_return std::nullopt;
    }
    std::optional<Matiere> known;
    if (isOnline()) {
        RestResult<Matiere> server = co_await get<Matiere>(kResource, id, QStringLiteral("la récupération de la matière"));
        // An answer under another id is not accepted, since it would be stored and then edited in
        // place of the subject asked for.
        if (server.ok() && daovalues::parseId(server.value->id) == id)
            known = *server.value;
        else
            qDebug().noquote() << QStringLiteral("⚠️ MatiereApiService: hydratation locale échouée - ") +
                                      server.failure.value(QStringLiteral("message")).toString();
    }
    // Reached offline, and also online when the read failed or returned another id.
    if (!known) {
        // Known by its id only: the back end's subject, named as it will be.
        Matiere placeholder;
        placeholder.id = QString::number(id);
        known = placeholder;
    }
    if (!known->instanceId)
        known->instanceId = current;
    // Stored as the back end's, so that the change made next goes out as an
    // update of that subject.
    co_await m_dao->insertOrUpdate(*known, true);
    co_return known;
}

// Renames through the same path as a creation: make sure of a row, commit it as a pending change,
// push it by id. A refusal from ensureLocalMatiere() is returned as it is, without the wording
// step.
QCoro::Task<WriteResult<Matiere>> MatiereApiService::updateMatiere(qint64 id, QString nom)
{
    WriteResult<Matiere> result;
    WriteOutcome refusal;
    const std::optional<Matiere> stored = co_await ensureLocalMatiere(id, refusal);
    if (!stored) {
        result.outcome = refusal;
        co_return result;
    }
    // The name is trimmed as in createMatiere(), and the new update time replaces the stored one.
    const Matiere matiere = stored->copyWith(std::nullopt, nom.trimmed(), PreciseDateTime::now());
    SqliteConnection *db = co_await m_database.database();
    {
        UnitOfWork unit(*db);
        // The write makes the subject live again: the push renames it.
        m_dao->insertOrUpdateOn(unit.db(), matiere, false);
        unit.commit();
    }
    result = co_await pushStored(id);
    result.outcome = wordedMatiereOutcome(result.outcome, kUpdateTexts);
    co_return result;
}

// Takes one of two routes. A subject the back end has never seen is erased from the table at once;
// another is marked deleted and pending, then its deletion is pushed. The row therefore stays
// until the back end has answered.
QCoro::Task<WriteOutcome> MatiereApiService::deleteMatiere(qint64 id)
{
    WriteOutcome refusal;
    std::optional<Matiere> stored;
    // A temporary id is looked up directly: it needs neither the back end nor an establishment, so
    // it can be removed even when the session names none.
    if (id < 0) {
        stored = co_await m_dao->byIdIncludingDeleted(QVariant(id));
        if (!stored)
            co_return LocalFirstWrites::refusedHere(QStringLiteral("Matière non trouvée localement"));
    } else {
        stored = co_await ensureLocalMatiere(id, refusal);
        if (!stored)
            co_return refusal;
    }
    // Asked of the table rather than judged from the sign of the id.
    const bool localOnly = co_await m_dao->isLocalOnly(id);
    if (localOnly) {
        // Never sent: the back end has nothing to delete.
        co_await m_dao->deletePermanently(QVariant(id));
        co_return WriteOutcome::savedOutcome(id, QStringLiteral("Matière supprimée localement"));
    }
    SqliteConnection *db = co_await m_database.database();
    {
        // Both updates share one transaction, so the row is not left marked for deletion without
        // the establishment it needs to be sent.
        UnitOfWork unit(*db);
        // A subject stored without an establishment takes the current one.
        if (stored->instanceId)
            SyncedTable::updateRow(unit.db(), kTable, {{QStringLiteral("instance_id"), *stored->instanceId}}, QVariant(id));
        // Only these columns change; the name stays, and matierePlan() still reads it for the plan
        // of the deletion.
        SyncedTable::updateRow(unit.db(), kTable,
                               {{QStringLiteral("is_deleted"), 1},
                                {QStringLiteral("sync_status"), QStringLiteral("pending")},
                                {QStringLiteral("updated_at"), daovalues::nowText()}},
                               QVariant(id));
        unit.commit();
    }
    const bool online = isOnline();
    WriteOutcome outcome = co_await pushStoredRow(kTable, QVariant(id), online);
    // A 404 to a deletion counts as saved, since the subject is gone either way. The message is
    // set before the wording step, which keeps a text that is not empty.
    if (outcome.saved() && outcome.status == 404)
        outcome.message = QStringLiteral("Matière déjà absente sur le serveur");
    co_return wordedMatiereOutcome(outcome, kDeletionTexts);
}

// The last step shared by createMatiere() and updateMatiere(). It passes the id, not the record,
// so the row must be committed before the call.
QCoro::Task<WriteResult<Matiere>> MatiereApiService::pushStored(qint64 id)
{
    const bool online = isOnline();
    WriteResult<Matiere> result = co_await LocalFirstWrites::pushStored<Matiere>(*m_dao, kTable, id, online);
    co_return result;
}

// Pushes the waiting rows of the current establishment one after the other. page() awaits it
// before asking for a list, and failures are logged here instead of reaching that caller.
QCoro::Task<void> MatiereApiService::syncPendingLocalMatieres()
{
    if (m_pushing || !isOnline())
        co_return;
    // No wait lies between the test and this line, so two calls on the same thread cannot both get
    // past it.
    m_pushing = true;
    // The service can be destroyed while a push is awaited. The pointer then turns null, and it is
    // tested before each row and before the flag is cleared.
    QPointer<MatiereApiService> self(this);
    try {
        const auto instanceId = establishment();
        QList<Matiere> waiting;
        // Without an establishment the list stays empty and the loop does nothing.
        if (instanceId) {
            // Another user's changes wait for them.
            waiting = co_await m_dao->pending(true, instanceId, WaitingAuthor::signedIn());
            waiting += co_await m_dao->pending(false, instanceId, WaitingAuthor::signedIn());
        }
        for (const Matiere &matiere : std::as_const(waiting)) {
            if (!self)
                co_return;
            const auto id = daovalues::parseId(matiere.id);
            // An id that cannot be read, or 0, designates no row and is skipped without stopping
            // the others.
            if (!id || *id == 0)
                continue;
            const QVariant rowId(*id);
            // The outcome is not looked at: a refused subject does not hold back the next ones.
            co_await pushStoredRow(kTable, rowId, true);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("❌ MatiereApiService: sync pending échoué - ") + QString::fromUtf8(e.what());
    }
    // Placed after the catch so that the flag is cleared after a failure too; left set, it would
    // block every later pass.
    if (self)
        m_pushing = false;
}

// Describes the table to the synchronisation step: the shared part comes from daoTableConfig, and
// the lines after it set what is particular to subjects. The DAO is passed as a plain pointer and
// stays owned by this service.
TableSyncConfig MatiereApiService::syncConfig() const
{
    TableSyncConfig c = daoTableConfig<MatiereDao, Matiere>(m_dao.get(), QStringLiteral("matieres"), kResource,
                                                            QStringLiteral("matières"));
    c.pullFirst = true;
    // The same order as the default list, by ascending name.
    c.pullQuery = {{QStringLiteral("sort_field"), QStringLiteral("nom")},
                   {QStringLiteral("sort_direction"), QStringLiteral("asc")}};
    c.pullLeavesPendingRows = false;
    c.stopsRun = true;
    c.progressAtStart = 99;
    // Captures nothing: the plan is made from the row and the kind of write alone.
    c.planPush = [](QVariantMap row, PushKind kind) { return planMatierePush(std::move(row), kind); };
    c.serverRow = syncplans::withRowInstance;
    // The name is taken: the back end's subject of that name is this one.
    c.alreadyExists = &SyncExchange::alreadyThere;
    // The back end keeps the subject: so does this device, marked refused.
    c.refusedDeletionRestores = true;
    return c;
}

} // namespace app
