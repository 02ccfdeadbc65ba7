/*
 * Lists, reads, saves, deletes and tests the external API accounts of an establishment, storing
 * writes locally before they are sent. create() and update() store the row, then pushed() hands it
 * to the row pusher, whose request is described by apiExternePlan(); remove() marks the row
 * deleted and pushes it the same way. While online, page() and getById() ask the back end and
 * refresh the local table with its answer. The lists, getById() and the writes return records
 * through withoutSecrets(), which replaces the credentials with two flags.
 */
#include "app/services/api_externes/api_externe_api_service.h"

#include "app/data/instance_scope.h"
#include "app/database/app_database.h"
#include "app/database/daos/api_externe_dao.h"
#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/database/temporary_ids.h"
#include "app/services/http/http_client.h"
#include "app/services/rest/local_first_writes.h"
#include "app/services/rest/outcome_wording.h"
#include "app/services/rest/row_pusher.h"
#include "app/services/sync/sync_push_plans.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <exception>

namespace app {

namespace {

// The three texts stand in the order saved on the back end, kept here for later, failed; the two
// wordings below follow the same order.
const OutcomeWording kApiExterneCreation{QStringLiteral("API externe créée avec succès"),
                                         QStringLiteral("API externe créée localement (sera synchronisée plus tard)"),
                                         QStringLiteral("Erreur lors de la création de l'API externe")};
const OutcomeWording kApiExterneUpdate{QStringLiteral("API externe modifiée avec succès"),
                                       QStringLiteral("API externe modifiée localement (sera synchronisée plus tard)"),
                                       QStringLiteral("Erreur lors de la modification de l'API externe")};
const OutcomeWording kApiExterneDeletion{QStringLiteral("API externe supprimée avec succès"),
                                         QStringLiteral("API externe supprimée localement (sera synchronisée plus tard)"),
                                         QStringLiteral("Erreur lors de la suppression de l'API externe")};

const QString kApiExterneNotFound = QStringLiteral("API externe non trouvée");
const QString kApiExterneNoEstablishment = QStringLiteral("Instance école inconnue — impossible d'enregistrer");

// Gives a failure found here the same map shape as a refused write, so callers read both alike.
// Status 0 means that no HTTP status belongs to it.
QVariantMap apiExterneFailure(const QString &message)
{
    return WriteOutcome::refusedOutcome(0, message).toResultMap();
}

// The needle must already be trimmed and in lower case, as both callers make it; only the
// account's own texts are lowered here. An empty needle keeps every account.
bool apiExterneMatches(const ApiExterne &account, const QString &needle)
{
    if (needle.isEmpty())
        return true;
    return account.nom.toLower().contains(needle) || account.url.toLower().contains(needle);
}

// A blank credential field counts as not typed, so a form left empty does not pass for a new
// credential. Spaces around a typed one are cut.
std::optional<QString> typedAnew(const std::optional<QString> &value)
{
    if (!value || value->trimmed().isEmpty())
        return std::nullopt;
    return value->trimmed();
}

// The back end keeps the credentials; a copy it sends is not kept here, so
// the only credentials a row holds are those typed here and not yet sent.
ApiExterne apiExterneServerCopy(const QJsonObject &json)
{
    ApiExterne record = ApiExterne::fromJson(json);
    record.token.reset();
    record.secretKey.reset();
    return record;
}

QCoro::Task<void> storeApiExterneServerRow(const ApiExterneDao *dao, QJsonObject json, bool fromServer)
{
    // The second argument is true for what the back end sent and false for a local edit still to
    // be pushed, as in update().
    co_await dao->insertOrUpdate(apiExterneServerCopy(json), true, fromServer);
}

QCoro::Task<ServerRowWrite> apiExterneServerWrite(const ApiExterneDao *dao, QJsonObject json)
{
    const ApiExterne record = apiExterneServerCopy(json);
    // Fetching the key may suspend, so it is done before the writer is returned. The writer itself
    // awaits nothing and can run inside a transaction already open on the connection it is given.
    // It captures the DAO as a plain pointer, which must outlive it.
    const std::optional<QByteArray> key = co_await dao->keyFor(record);
    co_return [dao, record, key](SqliteConnection &db) { dao->insertOrUpdateOn(db, record, true, false, key); };
}

// A creation sends the optional fields that hold something; an update
// sends every field the row holds, so that a cleared one is cleared there
// too. Credentials travel only while the row holds some: typed here and
// not yet accepted.
QCoro::Task<std::optional<PushPlan>> apiExternePlan(const ApiExterneDao *dao, QVariantMap row, PushKind kind)
{
    const qint64 id = syncplans::rowId(row);
    const QString label = syncplans::actionLabel(kind, syncplans::columnText(row, "nom"));
    // A deletion needs only the id and the label, so it is planned before the record and its
    // credentials are read: a credential that cannot be opened does not hold it back.
    if (kind == PushKind::Deletion)
        co_return syncplans::jsonPlan(kind, ApiExterneApiService::kResource, id, {}, label);
    const std::optional<ApiExterne> record = co_await dao->byIdIncludingDeleted(id);
    // Giving no plan means that nothing is sent for this row now.
    if (!record)
        co_return std::nullopt;
    // A stored credential that cannot be opened now (no key) is not lost by
    // sending the row without it: the row waits.
    for (const char *column : {"token", "secret_key"}) {
        // The raw column tells whether something is stored, the record whether it could be opened.
        // Stored but not opened is the case that waits; an empty column goes on, and the body then
        // simply names no credential.
        const bool stored = !syncplans::columnText(row, column).isEmpty();
        const std::optional<QString> &clear = QLatin1String(column) == QLatin1String("token") ? record->token
                                                                                               : record->secretKey;
        if (stored && (!clear || clear->isEmpty()))
            co_return std::nullopt;
    }
    const bool creation = kind == PushKind::Creation;
    QJsonObject body{{QStringLiteral("nom"), record->nom}, {QStringLiteral("url"), record->url}};
    // A field without a value is left out in both cases; an empty text is left out of a creation
    // but sent by an update. With a timeout of "", a creation has no "timeout" key while an update
    // sends "timeout":"" to clear it.
    const auto put = [&body, creation](const char *key, const std::optional<QString> &value) {
        if (value && (!creation || !value->isEmpty()))
            body.insert(QLatin1String(key), *value);
    };
    put("type", record->type);
    put("method", record->method);
    put("port_api", record->portApi);
    put("timeout", record->timeout);
    // Tested apart from put(), because an empty credential must not travel even in an update: the
    // row not holding one does not mean that the back end should forget its own.
    if (record->token && !record->token->isEmpty())
        body.insert(QStringLiteral("token"), *record->token);
    if (record->secretKey && !record->secretKey->isEmpty())
        body.insert(QStringLiteral("secret_key"), *record->secretKey);
    co_return syncplans::jsonPlan(kind, ApiExterneApiService::kResource, id, body, label);
}

} // namespace

// A null database means the application's shared one. The service keeps a reference, so a database
// given here must outlive it.
ApiExterneApiService::ApiExterneApiService(RestContext context, AppDatabase *database, QObject *parent)
    : RestServiceBase(QStringLiteral("ApiExterneApiService"), LocalFirstWrites::policy(), std::move(context), parent)
    , m_database(database ? *database : AppDatabase::instance())
{
    m_dao = std::make_unique<ApiExterneDao>(m_database);
}

ApiExterneApiService::~ApiExterneApiService() = default;

QCoro::Task<ApiExterneApiService *> ApiExterneApiService::onInit()
{
    // The flag is set before client() is called, so a later call returns the service without
    // preparing the client again.
    if (!m_initialized) {
        m_initialized = true;
        client();
    }
    co_return this;
}

ApiExterneApiService &ApiExterneApiService::ensureRegistered()
{
    return LocalFirstWrites::registered<ApiExterneApiService>();
}

// The flags are worked out before the credentials are dropped, since afterwards nothing would tell
// that there were any. They are optional: one already set is kept, even when false, because the
// back end may have answered for a credential that this copy does not hold.
ApiExterne ApiExterneApiService::withoutSecrets(ApiExterne record)
{
    if (!record.hasToken)
        record.hasToken = record.token && !record.token->isEmpty();
    if (!record.hasSecretKey)
        record.hasSecretKey = record.secretKey && !record.secretKey->isEmpty();
    record.token.reset();
    record.secretKey.reset();
    return record;
}

QCoro::Task<RestResult<Page<ApiExterne>>> ApiExterneApiService::page(ListQuery query)
{
    RestResult<Page<ApiExterne>> out;
    // Offline, the failure is a kept outcome and not a refusal; getAll() then turns to the local
    // table.
    if (!isOnline()) {
        out.failure = WriteOutcome::keptOutcome().toResultMap();
        co_return out;
    }
    try {
        // Sizes and page numbers below 1 are raised to 1, so a query of page 0 asks for the first
        // page.
        const int size = std::max(1, query.pageSize);
        const int pageNumber = std::max(1, query.page);
        QUrlQuery url = listQuery(pageNumber, size, query.search);
        url.addQueryItem(QStringLiteral("sort_field"), QStringLiteral("created_at"));
        url.addQueryItem(QStringLiteral("sort_direction"), QStringLiteral("desc"));
        RestResult<ApiEnvelope> answer =
            co_await exchange(HttpRequest::get(kResource, url), QStringLiteral("le chargement des API externes"));
        out = LocalFirstWrites::failureOf<Page<ApiExterne>>(answer);
        if (!answer.ok())
            co_return out;
        // A page that does not read is refused whole: nothing of it is stored.
        if (auto refused = refusedPage(*answer.value, ApiExterne::shape(), QStringLiteral("les API externes"))) {
            out.failure = *refused;
            co_return out;
        }
        const QJsonValue data = answer.value->data();
        // Missing or null data passes as an empty page; an object or a plain value where a list
        // belongs is refused.
        if (!data.isArray() && !data.isUndefined() && !data.isNull()) {
            out.failure = apiExterneFailure(QStringLiteral("Réponse inattendue du serveur"));
            co_return out;
        }
        Page<ApiExterne> page;
        // The ids the back end listed, kept as text, so that the local rows added further down do
        // not show an account twice.
        QSet<QString> listed;
        for (const QJsonValue &item : data.toArray()) {
            if (!item.isObject())
                continue;
            const ApiExterne account = ApiExterne::fromJson(item.toObject());
            page.items.append(withoutSecrets(account));
            if (account.id)
                listed.insert(*account.id);
            // An account whose id does not read as a number is shown but not stored, as the local
            // table is keyed by numeric ids.
            if (!daovalues::parseId(account.id))
                continue;
            // Each row has its own try: one that cannot be stored is logged, and the page is still
            // shown in full.
            try {
                co_await m_dao->insertOrUpdate(apiExterneServerCopy(item.toObject()), true, true);
            } catch (const std::exception &e) {
                qDebug().noquote() << QStringLiteral("⚠️ ApiExterneApiService: sauvegarde locale échouée - ") +
                                          QString::fromUtf8(e.what());
            }
        }
        // Without pagination the answer counts as the whole list: 7 accounts give a total of 7 and
        // a last page of 1.
        const auto pagination = answer.value->pagination();
        page.page = pagination ? pagination->currentPage : pageNumber;
        page.lastPage = pagination ? std::max(1, pagination->lastPage) : 1;
        page.perPage = pagination ? pagination->perPage : size;
        page.total = pagination ? pagination->total : page.items.size();
        if (page.page <= 1) {
            // Waiting or refused accounts the back end does not list yet
            // head the first page, so they can be seen and mended.
            const auto instanceId = currentUserInstanceId();
            QList<QVariantMap> rows;
            // Without an establishment no local row is added, so the rows of another one cannot
            // slip in.
            if (instanceId) {
                rows = co_await m_dao->table().pendingRows(false, instanceId);
                rows += co_await m_dao->table().refusedRows(false, instanceId);
            }
            const QString needle = query.search.trimmed().toLower();
            QList<ApiExterne> head;
            for (const QVariantMap &row : std::as_const(rows)) {
                ApiExterne local = ApiExterneDao::fromRow(row);
                // Read from the raw columns, so the flag says that a credential is stored even if
                // it could not be opened. withoutSecrets() then leaves the flag as set here.
                local.hasToken = !row.value(QStringLiteral("token")).toString().isEmpty();
                local.hasSecretKey = !row.value(QStringLiteral("secret_key")).toString().isEmpty();
                if (local.id && !listed.contains(*local.id) && apiExterneMatches(local, needle))
                    head.append(withoutSecrets(local));
            }
            // Put in front after the counts were taken: the first page can hold more items than
            // its size, and these rows are not part of the total.
            page.items = head + page.items;
        }
        out.value = std::move(page);
    } catch (const std::exception &e) {
        // The value is cleared along with setting the failure, so a caller never gets both.
        out.value.reset();
        out.failure = apiExterneFailure(QStringLiteral("Erreur lors du chargement: ") + QString::fromUtf8(e.what()));
    }
    co_return out;
}

QCoro::Task<Page<ApiExterne>> ApiExterneApiService::localPage(ListQuery query)
{
    const int size = std::max(1, query.pageSize);
    const int pageNumber = std::max(1, query.page);
    Page<ApiExterne> page;
    page.page = pageNumber;
    page.perPage = size;
    // Set before the early returns below, so that a missing establishment or a failed read still
    // gives a valid, empty single page.
    page.lastPage = 1;
    const auto instanceId = currentUserInstanceId();
    if (!instanceId)
        co_return page;
    QList<ApiExterne> all;
    try {
        all = co_await m_dao->ofInstance(instanceId);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("⚠️ ApiExterneApiService: lecture locale échouée - ") +
                                  QString::fromUtf8(e.what());
        co_return page;
    }
    const QString needle = query.search.trimmed().toLower();
    QList<ApiExterne> kept;
    for (const ApiExterne &account : std::as_const(all))
        if (apiExterneMatches(account, needle))
            kept.append(withoutSecrets(account));
    page.total = kept.size();
    // Rounds up: 25 accounts by 10 give (25 + 9) / 10 = 3 pages. With none the division gives 0,
    // which is raised to 1.
    page.lastPage = int(std::clamp<qint64>((page.total + size - 1) / size, 1, 999999));
    // Computed in 64 bits, since a large page number times the size could overflow an int. Page 3
    // by 10 starts at 20; with 25 accounts it holds 5, and page 4 starts at 30 and stays empty.
    const qint64 start = qint64(size) * (pageNumber - 1);
    if (start < page.total)
        page.items = kept.mid(start, size);
    co_return page;
}

// Any failure of the back end's page, a refusal included, falls back on the local list, so the
// caller gets a page but not the reason.
QCoro::Task<Page<ApiExterne>> ApiExterneApiService::getAll(ListQuery query)
{
    if (isOnline()) {
        RestResult<Page<ApiExterne>> server = co_await page(query);
        if (server.ok())
            co_return *server.value;
    }
    co_return co_await localPage(query);
}

// A failed read is logged and looks like a missing row to the caller.
QCoro::Task<std::optional<ApiExterne>> ApiExterneApiService::storedRecord(qint64 id) const
{
    std::optional<ApiExterne> stored;
    try {
        stored = co_await m_dao->byId(id);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("⚠️ ApiExterneApiService: lecture locale échouée - ") +
                                  QString::fromUtf8(e.what());
    }
    co_return stored;
}

QCoro::Task<RestResult<ApiExterne>> ApiExterneApiService::getById(qint64 id)
{
    RestResult<ApiExterne> out;
    const std::optional<ApiExterne> stored = co_await storedRecord(id);
    // Negative ids are the temporary ones given to accounts created here, so the back end cannot
    // be asked about them.
    bool waiting = id < 0;
    if (stored && !waiting) {
        const auto status = co_await m_dao->syncStatus(id);
        // A stored row without a status counts as waiting: only "synced" lets the back end's copy
        // take its place.
        waiting = status.value_or(QString()) != QLatin1String("synced");
    }
    // Work not yet on the back end is what the user last saved.
    if (!isOnline() || waiting) {
        if (stored)
            out.value = withoutSecrets(*stored);
        else
            out.failure = apiExterneFailure(kApiExterneNotFound);
        co_return out;
    }
    try {
        RestResult<ApiEnvelope> answer = co_await exchange(HttpRequest::get(itemPath(kResource, id)),
                                                           QStringLiteral("le chargement de l'API externe"));
        // The answer is shown even when storing it fails; that failure is only logged.
        if (answer.ok() && answer.value->data().isObject()) {
            const QJsonObject data = answer.value->data().toObject();
            try {
                co_await m_dao->insertOrUpdate(apiExterneServerCopy(data), true, true);
            } catch (const std::exception &e) {
                qDebug().noquote() << QStringLiteral("⚠️ ApiExterneApiService: sauvegarde locale échouée - ") +
                                          QString::fromUtf8(e.what());
            }
            out.value = withoutSecrets(ApiExterne::fromJson(data));
            co_return out;
        }
        // On a refusal or an unreadable answer, the local copy is preferred to an error.
        if (stored) {
            out.value = withoutSecrets(*stored);
            co_return out;
        }
        // An answer that succeeded without an object means there is no such account; otherwise the
        // failure that exchange() gave is passed on.
        out.failure = answer.ok() ? apiExterneFailure(kApiExterneNotFound) : answer.failure;
        out.error = answer.error;
    } catch (const std::exception &e) {
        out.value.reset();
        out.failure = apiExterneFailure(QString::fromUtf8(e.what()));
    }
    co_return out;
}

QCoro::Task<RestResult<QList<ApiExterne>>> ApiExterneApiService::getByType()
{
    RestResult<QList<ApiExterne>> out;
    try {
        if (!isOnline()) {
            // Offline, the filter on the payment type is applied here to the establishment's
            // stored rows; online, the back end applies it and its answer is not stored.
            QList<ApiExterne> payment;
            const QList<ApiExterne> all = co_await m_dao->ofInstance(currentUserInstanceId());
            for (const ApiExterne &account : all)
                if (account.type.value_or(QString()) == kPaymentType)
                    payment.append(withoutSecrets(account));
            out.value = payment;
            co_return out;
        }
        QUrlQuery url;
        url.addQueryItem(QStringLiteral("type"), kPaymentType);
        RestResult<ApiEnvelope> answer = co_await exchange(HttpRequest::get(kResource + QStringLiteral("/by-type"), url),
                                                           QStringLiteral("le chargement des API de paiement"));
        out.failure = answer.failure;
        out.error = answer.error;
        if (!answer.ok())
            co_return out;
        if (!answer.value->data().isArray()) {
            out.failure = apiExterneFailure(QStringLiteral("Réponse inattendue du serveur"));
            co_return out;
        }
        QList<ApiExterne> payment;
        for (const QJsonValue &item : answer.value->data().toArray())
            if (item.isObject())
                payment.append(withoutSecrets(ApiExterne::fromJson(item.toObject())));
        out.value = payment;
    } catch (const std::exception &e) {
        out.value.reset();
        out.failure = apiExterneFailure(QString::fromUtf8(e.what()));
    }
    co_return out;
}

QCoro::Task<WriteResult<ApiExterne>> ApiExterneApiService::pushed(qint64 id, bool tokenTyped, bool secretTyped)
{
    WriteResult<ApiExterne> result;
    result.outcome = co_await pushStoredRow(kTable, QVariant(id), isOnline());
    // A creation can change the row's id: one stored as -3 and confirmed as 41 must be read again
    // under 41. Without an id in the outcome, the row kept its own.
    const qint64 keptId = result.outcome.id.isValid() ? result.outcome.id.toLongLong() : id;
    // Deleted rows are included, because update() accepts them too and its caller still expects
    // the record.
    const std::optional<ApiExterne> stored = co_await m_dao->byIdIncludingDeleted(keptId);
    if (stored) {
        result.record = withoutSecrets(*stored);
        // Once the back end took them, the row no longer holds them.
        if (!result.outcome.refused()) {
            // The flags therefore also count what was typed in this write; without that, an
            // account just given a token would look as if it had none. A refused write adds
            // nothing to what the row shows.
            result.record->hasToken = result.record->hasToken.value_or(false) || tokenTyped;
            result.record->hasSecretKey = result.record->hasSecretKey.value_or(false) || secretTyped;
        }
    }
    co_return result;
}

QCoro::Task<WriteResult<ApiExterne>> ApiExterneApiService::create(Fields fields, std::optional<qint64> reuseLocalId)
{
    WriteResult<ApiExterne> result;
    const auto instanceId = currentUserInstanceId();
    // Checked before anything is stored: an account without an establishment would be missing from
    // the lists, which are read by establishment.
    if (!instanceId) {
        result.outcome = LocalFirstWrites::refusedHere(kApiExterneNoEstablishment);
        co_return result;
    }
    ApiExterne account;
    account.nom = fields.nom;
    account.url = fields.url;
    account.type = fields.type;
    account.method = fields.method;
    account.portApi = fields.portApi;
    account.timeout = fields.timeout;
    // Creation and update clean credentials the same way, so a blank field stores none.
    account.token = typedAnew(fields.token);
    account.secretKey = typedAnew(fields.secretKey);
    account.instanceId = QString::number(*instanceId);
    account.createdAt = PreciseDateTime::now();
    account.updatedAt = account.createdAt;
    qint64 id = 0;
    try {
        // The key first: nothing is awaited once the transaction is open.
        const std::optional<QByteArray> key = co_await m_dao->keyFor(account);
        SqliteConnection *db = co_await m_database.database();
        // The id is taken and the row written in one transaction: if either throws before
        // commit(), nothing is stored and the creation is refused.
        UnitOfWork unit(*db);
        // A caller that retries a creation passes the id of its earlier local row, which is then
        // written again instead of a second account being added.
        id = reuseLocalId ? *reuseLocalId : TemporaryIds::take(unit.db());
        account.id = QString::number(id);
        // The id ends the text, so two accounts created in the same millisecond still differ.
        account.uuid = QStringLiteral("api-ext-%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(id);
        m_dao->insertOrUpdateOn(unit.db(), account, false, false, key);
        unit.commit();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("❌ ApiExterneApiService: ") + QString::fromUtf8(e.what());
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Impossible d'enregistrer l'API externe localement"));
        co_return result;
    }
    // From here on the row is stored, so an exception no longer means a lost creation: the outcome
    // becomes kept, and the row waits for a later push.
    try {
        result = co_await pushed(id, account.token.has_value(), account.secretKey.has_value());
    } catch (const std::exception &e) {
        result.outcome = WriteOutcome::keptOutcome(QString::fromUtf8(e.what()));
    }
    result.outcome = kApiExterneCreation.apply(result.outcome);
    co_return result;
}

QCoro::Task<WriteResult<ApiExterne>> ApiExterneApiService::update(qint64 id, Fields fields)
{
    WriteResult<ApiExterne> result;
    try {
        // Deleted rows are found as well; a missing one is refused here, since there is nothing to
        // apply the changes to.
        const std::optional<ApiExterne> stored = co_await m_dao->byIdIncludingDeleted(id);
        if (!stored) {
            result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("API externe non trouvée localement"));
            co_return result;
        }
        ApiExterne::Changes changes;
        changes.type = fields.type;
        changes.method = fields.method;
        changes.portApi = fields.portApi;
        changes.timeout = fields.timeout;
        changes.token = typedAnew(fields.token);
        changes.secretKey = typedAnew(fields.secretKey);
        ApiExterne changed = stored->copyWith(fields.nom, fields.url, PreciseDateTime::now(), changes);
        // A stored row that names no establishment takes the current user's; one that names its
        // own keeps it.
        if (!changed.instanceId) {
            const auto instanceId = currentUserInstanceId();
            if (!instanceId) {
                result.outcome = LocalFirstWrites::refusedHere(kApiExterneNoEstablishment);
                co_return result;
            }
            changed.instanceId = QString::number(*instanceId);
        }
        // Stored as not synced, which marks the row for the push below and for later runs.
        co_await m_dao->insertOrUpdate(changed, false);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("❌ ApiExterneApiService: ") + QString::fromUtf8(e.what());
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Impossible d'enregistrer l'API externe localement"));
        co_return result;
    }
    // Worked out from the form and not from the stored row, which may still hold an older
    // credential waiting to be sent.
    const bool tokenTyped = typedAnew(fields.token).has_value();
    const bool secretTyped = typedAnew(fields.secretKey).has_value();
    try {
        // Never confirmed by the back end: the step sends it as a creation.
        result = co_await pushed(id, tokenTyped, secretTyped);
    } catch (const std::exception &e) {
        result.outcome = WriteOutcome::keptOutcome(QString::fromUtf8(e.what()));
    }
    result.outcome = kApiExterneUpdate.apply(result.outcome);
    co_return result;
}

QCoro::Task<WriteOutcome> ApiExterneApiService::remove(qint64 id)
{
    try {
        // Deleted rows are included, so that a deletion still waiting can be sent again by a
        // second call.
        const std::optional<QVariantMap> row = co_await m_dao->table().rowById(id, true);
        // A negative id was never sent. A positive one may also be unknown to the back end, which
        // the DAO tells from its row.
        bool localOnly = id < 0;
        if (!localOnly && row)
            localOnly = co_await m_dao->isLocalOnly(id);
        // Comes before the missing-row test on purpose: removing a temporary id whose row is
        // already gone counts as done, while a missing positive id is refused.
        if (localOnly) {
            // Never sent: the back end has nothing to delete.
            if (row)
                co_await m_dao->deletePermanently(QVariant(id));
            co_return WriteOutcome::savedOutcome(id, QStringLiteral("API externe supprimée localement"));
        }
        if (!row)
            co_return LocalFirstWrites::refusedHere(kApiExterneNotFound);
        // A row already marked deleted is not marked again, only pushed once more.
        if (daovalues::integerOrNone(row->value(QStringLiteral("is_deleted"))) != 1)
            co_await m_dao->softDelete(QVariant(id));
        // The row stays in the table, marked deleted, until the push is settled; offline, the mark
        // is what a later run goes by.
        WriteOutcome outcome = co_await pushStoredRow(kTable, QVariant(id), isOnline());
        co_return kApiExterneDeletion.apply(outcome);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("❌ ApiExterneApiService: ") + QString::fromUtf8(e.what());
        co_return LocalFirstWrites::refusedHere(QStringLiteral("Erreur lors de la suppression de l'API externe"));
    }
}

QCoro::Task<ApiTestResult> ApiExterneApiService::testConnection(qint64 id)
{
    if (!isOnline())
        co_return ApiTestResult::failure(QStringLiteral("Connexion Internet requise pour tester l'API"));
    // The test runs on the back end, which does not know an account that still has a temporary id.
    if (id <= 0)
        co_return ApiTestResult::failure(
            QStringLiteral("API externe pas encore synchronisée : le test sera possible après son envoi"));
    try {
        const QString path = itemPath(kResource, id) + QStringLiteral("/test");
        const HttpResult answer = co_await send(HttpRequest::post(path));
        if (!answer.ok()) {
            const QVariantMap failure = mapError(answer.error(), QStringLiteral("le test de connexion"));
            // The mapped failure may carry no status, in which case the response's own is used.
            // With no response at all it stays 0.
            int status = failure.value(QStringLiteral("status_code")).toInt();
            if (status == 0 && answer.error().response)
                status = answer.error().status();
            co_return ApiTestResult::failure(failure.value(QStringLiteral("message")).toString(), status);
        }
        // The raw body is read here, not the usual envelope, because the test's result is the
        // whole object.
        const QJsonDocument body = QJsonDocument::fromJson(answer.response().body);
        if (!body.isObject())
            co_return ApiTestResult::failure(QStringLiteral("Réponse du serveur illisible"),
                                             answer.response().status);
        co_return ApiTestResult::fromJson(body.object(), QStringLiteral("Test terminé"));
    } catch (const std::exception &e) {
        co_return ApiTestResult::failure(QString::fromUtf8(e.what()));
    }
}

TableSyncConfig ApiExterneApiService::syncConfig() const
{
    // The functions below capture this plain pointer, so the configuration must not be used after
    // the service is gone.
    const ApiExterneDao *dao = m_dao.get();
    TableSyncConfig c = syncplans::pushThenRefresh(
        kTable, kResource, QStringLiteral("api externes"), &dao->table(),
        [dao](QJsonObject json, bool fromServer) { return storeApiExterneServerRow(dao, std::move(json), fromServer); },
        kStep, QString(), QStringLiteral("✅ SyncService: api_externes synchronisées"));
    // Pushes made by a screen's write and by a synchronisation run thus share one plan, with the
    // same rule for credentials that cannot be opened.
    c.planPush = [dao](QVariantMap row, PushKind kind) { return apiExternePlan(dao, std::move(row), kind); };
    // The same order as page() asks for, newest first.
    c.refresh.first().query = {{QStringLiteral("sort_field"), QStringLiteral("created_at")},
                               {QStringLiteral("sort_direction"), QStringLiteral("desc")}};
    c.outcomeNoun = QStringLiteral("api_externe");
    c.serverRow = syncplans::withRowInstance;
    // The list is asked for the run's establishment: a row naming none is
    // its own, and stays in its lists.
    c.pullNamesInstance = true;
    // Used where a back-end row must be written inside a transaction that is already open; the
    // storing function given above awaits its own write instead.
    c.serverRowWriter = [dao](QJsonObject json) { return apiExterneServerWrite(dao, std::move(json)); };
    // The back end keeps the account: so does this device, marked refused.
    c.refusedDeletionRestores = true;
    // The same shape that page() checks, so a run and a screen accept the same rows.
    c.rows = ApiExterne::shape();
    return c;
}

} // namespace app
