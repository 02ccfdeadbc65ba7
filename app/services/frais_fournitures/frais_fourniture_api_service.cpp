/*
 * Fetches, caches, writes and plans the syncing of supplies fees held both by a REST back end and
 * in a local SQLite table. A write is first committed to the table as pending, then sent by its id
 * through `pushStored`, and its outcome gets a text fitting the operation. An online list is
 * checked as a whole, stored, and handed back with the sync status of each stored row. The online
 * list does not turn to the table by itself: the caller has to ask `localPage` for that. The
 * module switch goes straight to the back end, and just the value seen in the last list is held in
 * memory.
 */
#include "app/services/frais_fournitures/frais_fourniture_api_service.h"

#include "app/data/instance_scope.h"
#include "app/database/app_database.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/frais_fourniture_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/database/temporary_ids.h"
#include "app/services/rest/local_first_writes.h"
#include "app/services/rest/retry_after.h"
#include "app/services/rest/row_pusher.h"
#include "app/services/sync/sync_exchange.h"
#include "app/services/sync/sync_push_plans.h"
#include "app/utils/json_reader.h"

#include <QDebug>

#include <algorithm>
#include <exception>

namespace app {

namespace {

// The texts one kind of write can end with. `wordedFournitureOutcome` picks one by the outcome's
// kind. The pointers refer to string literals, so nothing here is owned or freed, and they are
// read as UTF-8 when turned into a `QString`.
struct FournitureWriteTexts
{
    const char *saved;
    const char *kept;
    const char *refused;
};

const FournitureWriteTexts kFournitureCreation{"Frais de fourniture créé",
                                               "Frais enregistré localement (sera synchronisé plus tard)",
                                               "Erreur lors de la création"};
const FournitureWriteTexts kFournitureUpdate{"Frais de fourniture modifié",
                                             "Frais mis à jour localement (sera synchronisé plus tard)",
                                             "Erreur lors de la mise à jour"};
const FournitureWriteTexts kFournitureDeletion{"Supprimé", "Frais supprimé localement (sera synchronisé plus tard)",
                                               "Erreur lors de la suppression"};

// Gives `RetryAfter::waitMessage` its optional delay from an entry of a failure map. A value that
// does not read as an integer becomes no delay rather than zero.
std::optional<int> fournitureRetryDelay(const QVariant &value)
{
    const std::optional<qint64> seconds = daovalues::integerOrNone(value);
    if (!seconds)
        return std::nullopt;
    return int(*seconds);
}

// Changes the message alone: kind, status and delay pass through as they came. The outcome is
// taken by value, so the caller has to use the returned copy.
WriteOutcome wordedFournitureOutcome(WriteOutcome outcome, const FournitureWriteTexts &texts)
{
    switch (outcome.kind) {
    case WriteOutcome::Kind::Saved:
        // A message already there wins over the stock text. One made of blanks counts as empty.
        if (outcome.message.trimmed().isEmpty())
            outcome.message = QString::fromUtf8(texts.saved);
        break;
    case WriteOutcome::Kind::KeptLocally:
        // Unlike the saved and refused cases, this one replaces whatever message came in. With
        // status 429 the user is told about the wait instead of the plain "kept" text.
        outcome.message = outcome.status == 429 ? RetryAfter::waitMessage(outcome.retryAfter)
                                                : QString::fromUtf8(texts.kept);
        break;
    case WriteOutcome::Kind::Refused:
        if (outcome.message.trimmed().isEmpty())
            outcome.message = QString::fromUtf8(texts.refused);
        break;
    // Left as it came, even when the message is empty.
    case WriteOutcome::Kind::NeedsSignIn:
        break;
    }
    return outcome;
}

// Builds the request for one stored row. No plan means the row is not sent this time, which
// happens only for a creation with no known establishment. A deletion returns early with an empty
// body, so that check never holds it back.
std::optional<PushPlan> fourniturePlan(const std::function<std::optional<qint64>()> &runInstance,
                                       const QVariantMap &row, PushKind kind)
{
    const QString resource = FraisFournitureApiService::kResource;
    if (kind == PushKind::Deletion)
        return syncplans::jsonPlan(kind, resource, syncplans::rowId(row), {}, syncplans::columnText(row, "nom"));
    const FraisFourniture local = FraisFournitureDao::fromRow(row);
    // Without an establishment a new fee cannot be recorded: it waits.
    if (kind == PushKind::Creation && !local.instanceId && !(runInstance && runInstance()))
        return std::nullopt;
    // The body does not name the establishment: the check above only requires that one be known,
    // from the row or from the run. A row with nom " Cahier ", montant 5000, statut true and no
    // year gives nom "Cahier", montant 5000, statut true and annee_id null.
    QJsonObject body{{QStringLiteral("nom"), local.nom.trimmed()},
                     {QStringLiteral("montant"), local.montant},
                     {QStringLiteral("statut"), local.statut}};
    // A fee without a year sends an explicit null instead of leaving the key out, so the body has
    // the same keys for creations and updates.
    if (local.anneeId)
        body.insert(QStringLiteral("annee_id"), *local.anneeId);
    else
        body.insert(QStringLiteral("annee_id"), QJsonValue(QJsonValue::Null));
    return syncplans::jsonPlan(kind, resource, syncplans::rowId(row), body, local.nom);
}

// Gives the plan the task form that `planPush` returns. The parameters are values, so the
// coroutine frame owns its own copies and does not depend on the caller's variables.
QCoro::Task<std::optional<PushPlan>> planFourniturePush(std::function<std::optional<qint64>()> runInstance,
                                                        QVariantMap row, PushKind kind)
{
    co_return fourniturePlan(runInstance, row, kind);
}

// The switch inside `data`, else at the top of the answer.
bool fournitureModuleFlagOf(const ApiEnvelope &envelope, bool fallback)
{
    const QJsonValue data = envelope.data();
    QVariant value;
    // When `data` is an object, the top of the answer is not looked at, even if the object lacks
    // the key. The fallback then decides.
    if (data.isObject())
        value = data.toObject().value(QStringLiteral("is_frais_fourniture")).toVariant();
    else
        value = envelope.body().value(QStringLiteral("is_frais_fourniture")).toVariant();
    // A missing or unreadable switch gives the caller's fallback: false when reading the setting,
    // the requested value when changing it.
    return json::triState(value).value_or(fallback);
}

} // namespace

// A null `database` means the shared instance. The service keeps a reference and not a copy, so
// the database has to outlive it.
FraisFournitureApiService::FraisFournitureApiService(RestContext context, AppDatabase *database, QObject *parent)
    : RestServiceBase(QStringLiteral("FraisFournitureApiService"), LocalFirstWrites::policy(), std::move(context), parent)
    , m_database(database ? *database : AppDatabase::instance())
{
    // Made in the body because `m_dao` is declared before `m_database`: in the initializer list it
    // would be built from a reference not yet bound.
    m_dao = std::make_unique<FraisFournitureDao>(m_database);
}

// Defined here because the header only forward-declares the DAO, and destroying the `unique_ptr`
// needs the complete type.
FraisFournitureApiService::~FraisFournitureApiService() = default;

QCoro::Task<FraisFournitureApiService *> FraisFournitureApiService::onInit()
{
    // The flag makes later calls do nothing but return the service.
    if (!m_initialized) {
        m_initialized = true;
        client();
    }
    co_return this;
}

FraisFournitureApiService &FraisFournitureApiService::ensureRegistered()
{
    return LocalFirstWrites::registered<FraisFournitureApiService>();
}

// Asks the back end for one page, stores it, then returns it. Offline, failed and unreadable
// answers come back in `failure`, before anything is written to the table.
QCoro::Task<RestResult<Page<FraisFourniture>>> FraisFournitureApiService::page(ListQuery query)
{
    if (!isOnline()) {
        RestResult<Page<FraisFourniture>> offline;
        offline.failure = WriteOutcome::keptOutcome().toResultMap();
        co_return offline;
    }
    QUrlQuery url = listQuery(query.page, query.pageSize, query.search);
    // The filter has three states: unset sends no parameter, while false is sent as "false" and is
    // not the same as no filter.
    if (query.statut)
        url.addQueryItem(QStringLiteral("statut"), *query.statut ? QStringLiteral("true") : QStringLiteral("false"));
    if (query.anneeId)
        url.addQueryItem(QStringLiteral("annee_id"), QString::number(*query.anneeId));
    HttpRequest request = HttpRequest::get(kResource, url);
    RestResult<ApiEnvelope> answer =
        co_await exchange(std::move(request), QStringLiteral("la récupération des frais de fournitures"));
    RestResult<Page<FraisFourniture>> out = LocalFirstWrites::failureOf<Page<FraisFourniture>>(answer);
    if (!answer.ok()) {
        // The map already holds the failure. For a 429 only its message is replaced, using the
        // delay found under `retry_after`.
        if (out.failure.value(QStringLiteral("status_code")).toInt() == 429)
            out.failure.insert(QStringLiteral("message"),
                               RetryAfter::waitMessage(fournitureRetryDelay(out.failure.value(QStringLiteral("retry_after")))));
        co_return out;
    }
    // A page that does not read is refused whole: nothing of it is stored.
    if (auto refused = refusedPage(*answer.value, RowShape(), QStringLiteral("les frais de fournitures"))) {
        out.failure = *refused;
        co_return out;
    }
    // The switch is read beside `data`, which is the array of fees here. A missing switch counts
    // as off, so `lastModuleFlag` has a value after every accepted list.
    m_lastModuleFlag =
        json::triState(answer.value->body().value(QStringLiteral("is_frais_fourniture")).toVariant()).value_or(false);
    // Fees that name no establishment take the current one, which is also what `localPage` filters
    // the table by.
    const auto instanceId = resolveInstanceId();
    QList<FraisFourniture> read;
    for (const QJsonValue &item : answer.value->data().toArray()) {
        if (!item.isObject())
            continue;
        FraisFourniture frais = FraisFourniture::fromJson(item.toObject());
        if (!frais.instanceId)
            frais.instanceId = instanceId;
        read.append(frais);
    }
    // Failing to store the page is only logged: the fees are already in `read`, so the caller
    // still gets them.
    try {
        SqliteConnection *db = co_await m_database.database();
        UnitOfWork unit(*db);
        // A fee without an id is still returned to the caller but has no key to be stored under.
        for (const FraisFourniture &frais : std::as_const(read))
            if (frais.id)
                m_dao->insertOrUpdateOn(unit.db(), frais, true, true);
        unit.commit();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("⚠️ FraisFournitureApiService: cache non écrit - ") +
                                  QString::fromUtf8(e.what());
    }
    Page<FraisFourniture> page;
    for (FraisFourniture frais : std::as_const(read)) {
        // The fee as the back end has it, with the state of its local row.
        if (frais.id) {
            // Read after the store, so it tells the state the row is in now. An id with no local
            // status counts as synced.
            const std::optional<QString> status = co_await m_dao->syncStatus(QVariant(*frais.id));
            frais.syncStatus = status.value_or(QStringLiteral("synced"));
        }
        page.items.append(frais);
    }
    // Without pagination details the answer is taken as the only page: 12 fees give a total of 12
    // and a last page of 1, with the page number and size the caller asked for.
    const auto pagination = answer.value->pagination();
    page.page = pagination ? pagination->currentPage : query.page;
    page.lastPage = pagination ? pagination->lastPage : 1;
    page.perPage = pagination ? pagination->perPage : query.pageSize;
    page.total = pagination ? pagination->total : page.items.size();
    out.value = std::move(page);
    co_return out;
}

// Answers from the table alone. The DAO filters by year, establishment and status, while the name
// search and the cut into pages happen in memory, so the totals count the fees that match the
// search.
QCoro::Task<Page<FraisFourniture>> FraisFournitureApiService::localPage(ListQuery query)
{
    // Both values are raised to at least 1: a size of 0 would divide by zero below, and a page of
    // 0 would give a negative start.
    const int size = std::max(1, query.pageSize);
    const int number = std::max(1, query.page);
    Page<FraisFourniture> page;
    page.page = number;
    page.perPage = size;
    const QList<FraisFourniture> rows = co_await m_dao->getAll(query.anneeId, resolveInstanceId(), query.statut);
    const QString search = query.search.trimmed().toLower();
    QList<FraisFourniture> kept;
    for (const FraisFourniture &row : rows)
        if (search.isEmpty() || row.nom.toLower().contains(search))
            kept.append(row);
    page.total = kept.size();
    // Rounds up: 101 fees at 50 a page give (101 + 49) / 50 = 3 pages, and 100 give 2. An empty
    // list still has one page.
    page.lastPage = kept.isEmpty() ? 1 : int((kept.size() + size - 1) / size);
    // The product is computed in `qsizetype` so that a large page number does not overflow an int.
    // Page 3 of 50 starts at 100; a start past the end leaves the items empty but keeps the
    // totals.
    const qsizetype start = qsizetype(number - 1) * size;
    if (start < kept.size())
        page.items = kept.mid(start, size);
    co_return page;
}

// Stores the fee before sending it, so a failed or offline push does not lose what was typed.
// Without an establishment it is refused before anything is written.
QCoro::Task<WriteResult<FraisFourniture>> FraisFournitureApiService::create(Values values)
{
    WriteResult<FraisFourniture> result;
    const auto instanceId = resolveInstanceId(values.instanceId);
    if (!instanceId) {
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Instance école inconnue — impossible d'enregistrer"));
        co_return result;
    }
    FraisFourniture frais;
    frais.nom = values.nom.trimmed();
    frais.montant = values.montant;
    frais.statut = values.statut;
    frais.anneeId = values.anneeId;
    frais.anneeLabel = values.anneeLabel;
    frais.instanceId = instanceId;
    frais.syncStatus = QStringLiteral("pending");
    frais.createdAt = PreciseDateTime::now();
    frais.updatedAt = frais.createdAt;
    // Awaited before the unit of work opens: no suspension point then lies between its opening and
    // its commit.
    SqliteConnection *db = co_await m_database.database();
    qint64 id = 0;
    {
        UnitOfWork unit(*db);
        // The id is taken in the same unit of work as the insert, so both are committed together.
        id = TemporaryIds::take(unit.db());
        frais.id = id;
        m_dao->insertOrUpdateOn(unit.db(), frais, false);
        unit.commit();
    }
    // The push gets nothing but the id, so the row has to be committed before this call.
    result = co_await pushStored(id);
    result.outcome = wordedFournitureOutcome(result.outcome, kFournitureCreation);
    co_return result;
}

// Edits the stored row and sends it again. Deleted rows are found too, and an edit brings such a
// fee back.
QCoro::Task<WriteResult<FraisFourniture>> FraisFournitureApiService::update(qint64 id, Values values)
{
    WriteResult<FraisFourniture> result;
    const std::optional<FraisFourniture> stored = co_await m_dao->byIdIncludingDeleted(QVariant(id));
    if (!stored) {
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Frais non trouvé"));
        co_return result;
    }
    FraisFourniture frais = *stored;
    frais.nom = values.nom.trimmed();
    frais.montant = values.montant;
    frais.statut = values.statut;
    // An absent year or label means "leave as stored", so an update cannot clear either of them.
    if (values.anneeId)
        frais.anneeId = values.anneeId;
    if (values.anneeLabel)
        frais.anneeLabel = values.anneeLabel;
    if (!frais.instanceId)
        frais.instanceId = resolveInstanceId();
    frais.isDeleted = false;
    frais.syncStatus = QStringLiteral("pending");
    frais.updatedAt = PreciseDateTime::now();
    SqliteConnection *db = co_await m_database.database();
    {
        UnitOfWork unit(*db);
        m_dao->insertOrUpdateOn(unit.db(), frais, false);
        unit.commit();
    }
    result = co_await pushStored(id);
    result.outcome = wordedFournitureOutcome(result.outcome, kFournitureUpdate);
    co_return result;
}

// The shared deletion does the work. This method supplies its texts and words the outcome where
// needed.
QCoro::Task<WriteOutcome> FraisFournitureApiService::remove(qint64 id)
{
    LocalFirstWrites::DeletionTexts texts;
    texts.notFound = QStringLiteral("Frais non trouvé");
    texts.removedHere = QStringLiteral("Frais de fourniture supprimé localement");
    texts.findsDeleted = true;
    texts.refusalKeptOnRow = true;
    WriteOutcome outcome = co_await LocalFirstWrites::deleteStored(*this, *m_dao, kTable, id, texts);
    // A deletion that ended on this device already has its own text and goes back as it is.
    if (outcome.saved() && outcome.message == texts.removedHere)
        co_return outcome;
    co_return wordedFournitureOutcome(outcome, kFournitureDeletion);
}

// The connection state is read once and handed on, so the whole push works from one answer.
QCoro::Task<WriteResult<FraisFourniture>> FraisFournitureApiService::pushStored(qint64 id)
{
    const bool online = isOnline();
    WriteResult<FraisFourniture> result =
        co_await LocalFirstWrites::pushStored<FraisFourniture>(*m_dao, kTable, id, online);
    co_return result;
}

QCoro::Task<RestResult<bool>> FraisFournitureApiService::getModuleSetting()
{
    RestResult<bool> out;
    if (!isOnline()) {
        out.failure = {{QStringLiteral("success"), false},
                       {QStringLiteral("message"), QStringLiteral("Hors ligne")},
                       {QStringLiteral("fromCache"), true}};
        co_return out;
    }
    HttpRequest request = HttpRequest::get(kModuleSetting);
    RestResult<ApiEnvelope> answer = co_await exchange(std::move(request), QStringLiteral("la lecture du module"));
    if (!answer.ok()) {
        out.failure = answer.failure;
        out.error = answer.error;
        co_return out;
    }
    // An answer without the switch reads as off.
    out.value = fournitureModuleFlagOf(*answer.value, false);
    co_return out;
}

QCoro::Task<RestResult<FraisFournitureApiService::ModuleSwitch>> FraisFournitureApiService::updateModuleSetting(
    bool enabled)
{
    RestResult<ModuleSwitch> out;
    if (!isOnline()) {
        out.failure = {{QStringLiteral("success"), false},
                       {QStringLiteral("message"), QStringLiteral("Connexion requise pour modifier ce paramètre")}};
        co_return out;
    }
    const QJsonObject body{{QStringLiteral("is_frais_fourniture"), enabled}};
    HttpRequest request = HttpRequest::put(kModuleSetting, body);
    RestResult<ApiEnvelope> answer = co_await exchange(std::move(request), QStringLiteral("la mise à jour du module"));
    if (!answer.ok()) {
        out.failure = answer.failure;
        out.error = answer.error;
        const QString message = out.failure.value(QStringLiteral("message")).toString();
        // An empty or generic "Erreur lors de" message gives way to a text about this action. A
        // more specific message is kept.
        if (message.isEmpty() || message.startsWith(QStringLiteral("Erreur lors de")))
            out.failure.insert(QStringLiteral("message"), QStringLiteral("Échec de la mise à jour"));
        co_return out;
    }
    ModuleSwitch now;
    // When the answer does not repeat the switch, the requested value is taken as accepted.
    now.enabled = fournitureModuleFlagOf(*answer.value, enabled);
    now.message = answer.value->message();
    // The text follows the resulting state, not the request: asking for true and getting false
    // back says "désactivés".
    if (now.message.isEmpty())
        now.message = now.enabled ? QStringLiteral("Frais de fournitures activés")
                                  : QStringLiteral("Frais de fournitures désactivés");
    out.value = now;
    co_return out;
}

// `runInstance` may be empty; `fourniturePlan` tests it before calling it, and a creation with no
// establishment then waits. The DAO is passed as a raw pointer and stays owned by this service.
TableSyncConfig FraisFournitureApiService::syncConfig(std::function<std::optional<qint64>()> runInstance) const
{
    TableSyncConfig c = daoTableConfig<FraisFournitureDao, FraisFourniture>(
        m_dao.get(), QStringLiteral("frais_fournitures"), kResource, QStringLiteral("frais de fournitures"));
    // The lambda calls a free coroutine instead of being one itself. A coroutine lambda would
    // reach `runInstance` through the lambda object, which may be gone when the coroutine resumes;
    // here the function is copied into the frame.
    c.planPush = [runInstance](QVariantMap row, PushKind kind) {
        return planFourniturePush(runInstance, std::move(row), kind);
    };
    c.phaseStatuses = false;
    // The back end keeps a setting whose deletion it refused: so does this
    // device, marked refused.
    c.refusedDeletionRestores = true;
    return c;
}

} // namespace app
