/*
 * Reads, edits and synchronises payment settings, with the local table standing in when the back
 * end gives no verdict. One method asks the back end for a page and stores its rows; the public
 * read wraps it and chooses between that answer and a local page by the status of the failure.
 * Creation and update commit a pending row first and then push it by id, and the sync
 * configuration supplies the plan that builds each request from the row. The two registration fee
 * reads stand apart: they go straight to the back end through a shared helper, return a result map
 * and store nothing here.
 */
#include "app/services/parametres_paiement/parametre_paiement_api_service.h"

#include "app/data/instance_scope.h"
#include "app/database/app_database.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/parametre_paiement_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/database/temporary_ids.h"
#include "app/services/rest/local_first_writes.h"
#include "app/services/rest/retry_after.h"
#include "app/services/rest/row_pusher.h"
#include "app/services/sync/sync_exchange.h"
#include "app/services/sync/sync_push_plans.h"

#include <QDebug>

#include <algorithm>
#include <exception>

namespace app {

namespace {

// The messages of one kind of write, one per outcome, as UTF-8 literals that
// `wordedPaiementOutcome` converts when it needs them.
struct PaiementWriteTexts
{
    const char *saved;
    const char *kept;
    const char *refused;
};

const PaiementWriteTexts kPaiementCreation{"Paramètre de paiement créé avec succès",
                                           "Paramètre créé localement (sera synchronisé plus tard)",
                                           "Erreur lors de la création"};
const PaiementWriteTexts kPaiementUpdate{"Paramètre de paiement modifié avec succès",
                                         "Paramètre mis à jour localement (sera synchronisé plus tard)",
                                         "Erreur lors de la mise à jour"};
const PaiementWriteTexts kPaiementDeletion{"Paramètre de paiement supprimé avec succès",
                                           "Paramètre supprimé localement (sera synchronisé plus tard)",
                                           "Erreur lors de la suppression"};

// Converts the `retry_after` entry of a failure map for `waitMessage`. None is passed on as none
// and does not become a delay of 0.
std::optional<int> paiementRetryDelay(const QVariant &value)
{
    const std::optional<qint64> seconds = daovalues::integerOrNone(value);
    if (!seconds)
        return std::nullopt;
    return int(*seconds);
}

// Adds a French text where the outcome has none. A message already present on a saved or refused
// outcome is kept, since it may be the back end's own explanation; a sign-in request is returned
// unchanged.
WriteOutcome wordedPaiementOutcome(WriteOutcome outcome, const PaiementWriteTexts &texts)
{
    switch (outcome.kind) {
    case WriteOutcome::Kind::Saved:
        if (outcome.message.trimmed().isEmpty())
            outcome.message = QString::fromUtf8(texts.saved);
        break;
    case WriteOutcome::Kind::KeptLocally:
        // The message of a kept row is replaced in both cases: by the waiting time after a 429,
        // else by the text saying that it will be sent later.
        outcome.message = outcome.status == 429 ? RetryAfter::waitMessage(outcome.retryAfter)
                                                : QString::fromUtf8(texts.kept);
        break;
    case WriteOutcome::Kind::Refused:
        if (outcome.message.trimmed().isEmpty())
            outcome.message = QString::fromUtf8(texts.refused);
        break;
    case WriteOutcome::Kind::NeedsSignIn:
        break;
    }
    return outcome;
}

// Every change carries the class (none: every class), so a class changed
// offline reaches the back end.
std::optional<PushPlan> paiementPlan(const std::function<std::optional<qint64>()> &runInstance, const QVariantMap &row,
                                     PushKind kind)
{
    const QString resource = ParametrePaiementApiService::kResource;
    // A deletion is planned from the raw row, before decoding: it needs only the id, and the name
    // as its label.
    if (kind == PushKind::Deletion)
        return syncplans::jsonPlan(kind, resource, syncplans::rowId(row), {}, syncplans::columnText(row, "nom"));
    const ParametrePaiement local = ParametrePaiementDao::fromRow(row);
    // Sends an explicit null and keeps the key. A setting moved from one class to every class
    // would otherwise look to the back end like one whose class was not mentioned.
    const auto orNull = [](const auto &value) {
        return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
    };
    QJsonObject body{{QStringLiteral("nom"), local.nom},
                     {QStringLiteral("montant"), local.montant},
                     {QStringLiteral("classe_id"), orNull(local.classeId)}};
    if (local.description && !local.description->isEmpty())
        body.insert(QStringLiteral("description"), *local.description);
    if (kind == PushKind::Creation) {
        // The establishment of the row comes first, then that of the run. `runInstance` may be an
        // empty function, and calling one throws, so it is tested before the call.
        std::optional<qint64> instanceId = local.instanceId;
        if (!instanceId && runInstance)
            instanceId = runInstance();
        // With no establishment from either source there is no plan. The reason is logged and this
        // function leaves the row as it is.
        if (!instanceId) {
            SyncExchange::log(QStringLiteral("⚠️ SyncService: Échec create param %1 - %2")
                                  .arg(local.nom, QStringLiteral("Instance école inconnue — impossible d'enregistrer")));
            return std::nullopt;
        }
        body.insert(QStringLiteral("annee_id"), orNull(local.anneeId));
    }
    return syncplans::jsonPlan(kind, resource, syncplans::rowId(row), body, local.nom);
}

QCoro::Task<std::optional<PushPlan>> planPaiementPush(std::function<std::optional<qint64>()> runInstance,
                                                      QVariantMap row, PushKind kind)
{
    // The plan itself awaits nothing; this wrapper only gives it the task form that `planPush` is
    // used with. Its parameters are by value, so they live in the coroutine frame until the task
    // has run.
    co_return paiementPlan(runInstance, row, kind);
}

} // namespace

// Without a database the service and its DAO work on the shared `AppDatabase` instance.
ParametrePaiementApiService::ParametrePaiementApiService(RestContext context, AppDatabase *database, QObject *parent)
    : RestServiceBase(QStringLiteral("ParametrePaiementApiService"), LocalFirstWrites::policy(), std::move(context),
                      parent)
    , m_database(database ? *database : AppDatabase::instance())
{
    m_dao = std::make_unique<ParametrePaiementDao>(m_database);
}

ParametrePaiementApiService::~ParametrePaiementApiService() = default;

QCoro::Task<ParametrePaiementApiService *> ParametrePaiementApiService::onInit()
{
    // Only the first call reaches `client()`; later ones return the service straight away.
    if (!m_initialized) {
        m_initialized = true;
        client();
    }
    co_return this;
}

ParametrePaiementApiService &ParametrePaiementApiService::ensureRegistered()
{
    return LocalFirstWrites::registered<ParametrePaiementApiService>();
}

QCoro::Task<RestResult<Page<ParametrePaiement>>> ParametrePaiementApiService::page(ListQuery query)
{
    // Resolved once, so that the request, the default for rows without an establishment and the
    // clearing of the year's rows agree on the same one.
    const auto instanceId = resolveInstanceId(query.instanceId);
    if (!isOnline()) {
        RestResult<Page<ParametrePaiement>> offline;
        offline.failure = WriteOutcome::keptOutcome().toResultMap();
        co_return offline;
    }
    // Unlike the tuition service, this read does not send pending rows first, so a change still
    // waiting here may be absent from the back end's page.
    QUrlQuery url = listQuery(query.page, query.pageSize, query.search);
    if (instanceId)
        url.addQueryItem(QStringLiteral("instance_id"), QString::number(*instanceId));
    if (query.anneeId)
        url.addQueryItem(QStringLiteral("annee_id"), QString::number(*query.anneeId));
    // Trimmed for the test and for the value alike, so a name made of blanks adds no filter.
    if (!query.nom.trimmed().isEmpty())
        url.addQueryItem(QStringLiteral("nom"), query.nom.trimmed());
    HttpRequest request = HttpRequest::get(kResource, url);
    RestResult<ApiEnvelope> answer =
        co_await exchange(std::move(request), QStringLiteral("la récupération des paramètres de paiement"));
    RestResult<Page<ParametrePaiement>> out = LocalFirstWrites::failureOf<Page<ParametrePaiement>>(answer);
    if (!answer.ok()) {
        // Two statuses get a clearer text. A 403 is reworded only if its message starts with
        // "Erreur lors de"; one that already gives a specific reason is kept.
        const int status = out.failure.value(QStringLiteral("status_code")).toInt();
        if (status == 429)
            out.failure.insert(QStringLiteral("message"),
                               RetryAfter::waitMessage(paiementRetryDelay(out.failure.value(QStringLiteral("retry_after")))));
        else if (status == 403 && out.failure.value(QStringLiteral("message")).toString().startsWith(QStringLiteral("Erreur lors de")))
            out.failure.insert(QStringLiteral("message"), QStringLiteral("Accès refusé à cette école"));
        co_return out;
    }
    // A page that does not read is refused whole: nothing of it is stored.
    if (auto refused = refusedPage(*answer.value, RowShape(), QStringLiteral("les paramètres de paiement"))) {
        out.failure = *refused;
        co_return out;
    }
    Page<ParametrePaiement> page;
    // Entries that are not objects are skipped, and a row that throws while decoding is logged and
    // left out. In both cases the rest of the page survives.
    for (const QJsonValue &item : answer.value->data().toArray()) {
        if (!item.isObject())
            continue;
        try {
            ParametrePaiement parametre = ParametrePaiement::fromJson(item.toObject());
            // The requested establishment is filled in before the row is stored, since `localPage`
            // reads the table by establishment.
            if (!parametre.instanceId)
                parametre.instanceId = instanceId;
            page.items.append(parametre);
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("⚠️ ParametrePaiementApiService: ligne illisible - ") +
                                      QString::fromUtf8(e.what());
        }
    }
    // An answer without pagination data counts as a single complete page, with last page 1 and the
    // decoded rows as its total. It can therefore qualify as the whole year below.
    const auto pagination = answer.value->pagination();
    page.page = pagination ? pagination->currentPage : query.page;
    page.lastPage = pagination ? pagination->lastPage : 1;
    page.perPage = pagination ? pagination->perPage : query.pageSize;
    page.total = pagination ? pagination->total : page.items.size();
    // Only the year's whole list stands for it.
    const bool wholeYear = query.anneeId && instanceId && query.page == 1 && page.lastPage <= 1 &&
        query.search.trimmed().isEmpty() && query.nom.trimmed().isEmpty();
    // A failure while storing is logged and does not reach the caller, who still gets the page
    // that was read.
    try {
        // The synced rows of the year go first, so that settings no longer on the back end
        // disappear from the local list as well.
        if (wholeYear)
            co_await m_dao->deleteSyncedByAnnee(*query.anneeId, *instanceId);
        SqliteConnection *db = co_await m_database.database();
        // No await stands between opening the unit and `commit()`, which keeps other coroutines of
        // this thread off the connection during the transaction.
        UnitOfWork unit(*db);
        // A row without an id is shown in the page but not stored, as nothing would tie it to the
        // same setting at the next read.
        for (const ParametrePaiement &parametre : std::as_const(page.items))
            if (parametre.id)
                m_dao->insertOrUpdateOn(unit.db(), parametre, true, true);
        unit.commit();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("⚠️ ParametrePaiementApiService: cache non écrit - ") +
                                  QString::fromUtf8(e.what());
    }
    out.value = std::move(page);
    co_return out;
}

QCoro::Task<Page<ParametrePaiement>> ParametrePaiementApiService::localPage(ListQuery query)
{
    const auto instanceId = resolveInstanceId(query.instanceId);
    // Values below 1 are raised to 1, so the division below never meets 0 and the offset is never
    // negative.
    const int size = std::max(1, query.pageSize);
    const int number = std::max(1, query.page);
    Page<ParametrePaiement> page;
    page.page = number;
    page.perPage = size;
    // The DAO narrows by year and establishment only. The filters and the paging work on the whole
    // list in memory, and the rows keep the order the DAO gave them.
    const QList<ParametrePaiement> rows = co_await m_dao->getAllParametres(query.anneeId, instanceId);
    const QString search = query.search.trimmed().toLower();
    const QString nom = query.nom.trimmed();
    QList<ParametrePaiement> kept;
    for (const ParametrePaiement &row : rows) {
        // A row is dropped only when neither its name nor its description contains the text,
        // ignoring case. A missing description counts as empty.
        if (!search.isEmpty() && !row.nom.toLower().contains(search) &&
            !row.description.value_or(QString()).toLower().contains(search))
            continue;
        // This filter wants the whole name with the same case: "Inscription" does not find
        // "Inscription 2". Creation and update trim names before storing them, which matches the
        // trimmed filter.
        if (!nom.isEmpty() && row.nom != nom)
            continue;
        kept.append(row);
    }
    // Counted after filtering, with the last page rounded up: 45 rows by 20 give (45 + 19) / 20 =
    // 3, and an empty list still has one page.
    page.total = kept.size();
    page.lastPage = kept.isEmpty() ? 1 : int((kept.size() + size - 1) / size);
    // Page 3 of 20 starts at row 40 and holds the last five of 45. A page past the end has no
    // items but still reports the correct total.
    const qsizetype start = qsizetype(number - 1) * size;
    if (start < kept.size())
        page.items = kept.mid(start, size);
    co_return page;
}

QCoro::Task<RestResult<Page<ParametrePaiement>>> ParametrePaiementApiService::getParametresPaiement(ListQuery query)
{
    RestResult<Page<ParametrePaiement>> server = co_await page(query);
    if (server.ok())
        co_return server;
    // A failure without a status reads as 0 here. So 0 and anything from 500 up lead to the local
    // page, while a 403 or 429 goes back to the caller with its message.
    const int status = server.failure.value(QStringLiteral("status_code")).toInt();
    // An answer of the back end below 500 is its word: no local page.
    const bool answered = status > 0 && status < 500;
    if (answered)
        co_return server;
    // A fresh result is used, so the failure of the back end is dropped and the caller sees only
    // the local page.
    RestResult<Page<ParametrePaiement>> local;
    local.value = co_await localPage(query);
    co_return local;
}

QCoro::Task<WriteResult<ParametrePaiement>> ParametrePaiementApiService::createParametrePaiement(Values values)
{
    WriteResult<ParametrePaiement> result;
    const auto instanceId = resolveInstanceId(values.instanceId);
    // Refused before anything is stored: a row without an establishment could not be planned as a
    // creation later.
    if (!instanceId) {
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Instance école inconnue — impossible d'enregistrer"));
        co_return result;
    }
    ParametrePaiement parametre;
    parametre.nom = values.nom.trimmed();
    parametre.montant = values.montant;
    parametre.description = values.description;
    parametre.anneeId = values.anneeId;
    parametre.classeId = values.classeId;
    // The name follows the id. Without a class the setting applies to every class, and a name left
    // beside it would show a class it is not tied to.
    parametre.classeNom = values.classeId ? values.classeNom : std::nullopt;
    parametre.instanceId = instanceId;
    parametre.createdAt = PreciseDateTime::now();
    parametre.updatedAt = parametre.createdAt;
    SqliteConnection *db = co_await m_database.database();
    qint64 id = 0;
    {
        // The temporary id and the row that uses it belong to one unit, and the block closes it
        // before the push. `pushStored` gets nothing but the id, so the row has to be committed by
        // then.
        UnitOfWork unit(*db);
        id = TemporaryIds::take(unit.db());
        parametre.id = id;
        m_dao->insertOrUpdateOn(unit.db(), parametre, false);
        unit.commit();
    }
    // The setting is stored by now, so what follows decides only how the outcome is reported and
    // whether the row still waits.
    result = co_await pushStored(id);
    result.outcome = wordedPaiementOutcome(result.outcome, kPaiementCreation);
    co_return result;
}

QCoro::Task<WriteResult<ParametrePaiement>> ParametrePaiementApiService::updateParametrePaiement(qint64 id, Values values,
                                                                                                 bool setClasseId)
{
    WriteResult<ParametrePaiement> result;
    // Finds deleted rows as well, because an edit can bring one back; only an id the table does
    // not know is refused.
    const std::optional<ParametrePaiement> stored = co_await m_dao->byIdIncludingDeleted(QVariant(id));
    if (!stored) {
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Paramètre de paiement non trouvé"));
        co_return result;
    }
    ParametrePaiement parametre = *stored;
    // Name and amount are overwritten each time, so a caller has to pass both even when changing
    // something else. For the description and the year, none means unchanged.
    parametre.nom = values.nom.trimmed();
    parametre.montant = values.montant;
    if (values.description)
        parametre.description = values.description;
    // None is a real value for the class, meaning every class, so it cannot also mean unchanged.
    // The separate flag tells the two apart; without it the stored class and its name stay.
    if (setClasseId) {
        parametre.classeId = values.classeId;
        parametre.classeNom = values.classeId ? values.classeNom : std::nullopt;
    }
    if (values.anneeId)
        parametre.anneeId = values.anneeId;
    // Fills the gap for a row stored without an establishment, which its creation would otherwise
    // have to take from the sync run.
    if (!parametre.instanceId)
        parametre.instanceId = resolveInstanceId();
    // Editing a deleted setting makes it live again: without this line the row would be written
    // back still marked deleted.
    parametre.isDeleted = false;
    parametre.updatedAt = PreciseDateTime::now();
    SqliteConnection *db = co_await m_database.database();
    {
        UnitOfWork unit(*db);
        m_dao->insertOrUpdateOn(unit.db(), parametre, false);
        unit.commit();
    }
    result = co_await pushStored(id);
    result.outcome = wordedPaiementOutcome(result.outcome, kPaiementUpdate);
    co_return result;
}

QCoro::Task<WriteOutcome> ParametrePaiementApiService::deleteParametrePaiement(qint64 id)
{
    LocalFirstWrites::DeletionTexts texts;
    texts.notFound = QStringLiteral("Paramètre non trouvé");
    texts.removedHere = QStringLiteral("Paramètre de paiement supprimé localement");
    texts.findsDeleted = true;
    // Goes with `refusedDeletionRestores` in `syncConfig`, so a setting whose deletion is refused
    // stays on the device.
    texts.refusalKeptOnRow = true;
    WriteOutcome outcome = co_await LocalFirstWrites::deleteStored(*this, *m_dao, kTable, id, texts);
    // A setting removed only on this device also comes back as saved. Its text sets it apart, and
    // it is returned without further wording.
    if (outcome.saved() && outcome.message == texts.removedHere)
        co_return outcome;
    co_return wordedPaiementOutcome(outcome, kPaiementDeletion);
}

// Last step of both creation and update. It expects the row to be committed under `id` and passes
// on the connection state read at this moment.
QCoro::Task<WriteResult<ParametrePaiement>> ParametrePaiementApiService::pushStored(qint64 id)
{
    const bool online = isOnline();
    WriteResult<ParametrePaiement> result =
        co_await LocalFirstWrites::pushStored<ParametrePaiement>(*m_dao, kTable, id, online);
    co_return result;
}

// Gives a map and no typed result: `success` with `data` and `montant`, or a failure with a
// message to show. `feeRead` does the work for this read and the next one.
QCoro::Task<QVariantMap> ParametrePaiementApiService::getFraisInscription(std::optional<qint64> anneeId,
                                                                          std::optional<qint64> instanceId)
{
    co_return co_await feeRead(kResource + QStringLiteral("/frais-inscription"), QStringLiteral("getFraisInscription"),
                               QStringLiteral("Erreur lors de la récupération des frais d'inscription"), anneeId,
                               instanceId);
}

QCoro::Task<QVariantMap> ParametrePaiementApiService::getFraisReinscription(std::optional<qint64> anneeId,
                                                                            std::optional<qint64> instanceId)
{
    co_return co_await feeRead(kResource + QStringLiteral("/frais-reinscription"),
                               QStringLiteral("getFraisReinscription"),
                               QStringLiteral("Erreur lors de la récupération des frais de réinscription"), anneeId,
                               instanceId);
}

// `action` names the call for `mapError`, and `fallback` is the text shown when the back end gives
// none. The strings are taken by value so that they last across the await.
QCoro::Task<QVariantMap> ParametrePaiementApiService::feeRead(QString path, QString action, QString fallback,
                                                              std::optional<qint64> anneeId,
                                                              std::optional<qint64> instanceId)
{
    QUrlQuery url;
    // Both filters go out only when the caller gives them; the establishment of the session is not
    // filled in here, as it is in `page`.
    if (instanceId)
        url.addQueryItem(QStringLiteral("instance_id"), QString::number(*instanceId));
    if (anneeId)
        url.addQueryItem(QStringLiteral("annee_id"), QString::number(*anneeId));
    HttpRequest request = HttpRequest::get(path, url);
    const HttpResult result = co_await send(std::move(request));
    if (!result.ok()) {
        QVariantMap failure = mapError(result.error(), action);
        // The order of the conditions below matters: the status must be above 0 before the
        // response is dereferenced. The fallback text is used only if an answer below 500 has
        // neither `errors` nor a message of its own.
        const int status = failure.value(QStringLiteral("status_code")).toInt();
        if (status == 429)
            failure.insert(QStringLiteral("message"),
                           RetryAfter::waitMessage(paiementRetryDelay(failure.value(QStringLiteral("retry_after")))));
        else if (status > 0 && status < 500 && !failure.contains(QStringLiteral("errors")) &&
                 ApiEnvelope::fromResponse(*result.error().response).message().isEmpty())
            failure.insert(QStringLiteral("message"), fallback);
        co_return failure;
    }
    const ApiEnvelope envelope = ApiEnvelope::fromResponse(result.response());
    // A request that succeeded over HTTP can still report a failure in its body, so the envelope
    // is checked separately.
    if (!envelope.succeeded())
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"), envelope.message().isEmpty() ? fallback : envelope.message()}};
    // `montant` is read from the top level of the body, beside `data`. If the key is absent, the
    // map holds an empty `QVariant` under that name.
    co_return QVariantMap{{QStringLiteral("success"), true},
                          {QStringLiteral("data"), envelope.data().toVariant()},
                          {QStringLiteral("montant"), envelope.body().value(QStringLiteral("montant")).toVariant()}};
}

TableSyncConfig ParametrePaiementApiService::syncConfig(std::function<std::optional<qint64>()> runInstance) const
{
    // The DAO is passed as a plain pointer and stays owned by the service, so the configuration is
    // usable only while the service lives. Unlike the tuition one, it sets no tests of its own for
    // duplicate or missing settings.
    TableSyncConfig c = daoTableConfig<ParametrePaiementDao, ParametrePaiement>(
        m_dao.get(), QStringLiteral("parametres_paiement"), kResource, QStringLiteral("paramètres de paiement"));
    // `runInstance` is copied into the lambda, and from there into each task, so the caller's
    // function need not outlive this call.
    c.planPush = [runInstance](QVariantMap row, PushKind kind) {
        return planPaiementPush(runInstance, std::move(row), kind);
    };
    // An update answered 404 (the back end lost it) creates it again.
    c.progressAtStart = 50;
    c.progressAtEnd = 85;
    // The back end keeps a setting whose deletion it refused: so does this
    // device, marked refused.
    c.refusedDeletionRestores = true;
    return c;
}

} // namespace app
