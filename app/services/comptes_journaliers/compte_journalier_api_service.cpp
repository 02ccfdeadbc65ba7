/*
 * Serves daily accounts from two sources: the back end's paged list, whose readable rows are
 * copied into the local table as they pass, and that table alone when the application is offline
 * or the request fails. Writes run the other way: the row is saved or marked in the local table
 * first, then pushed by table and id, so the push starts from what was stored and not from the
 * caller's payload. The account DAO is the state shared by both paths, and most local reads are
 * limited to the current user's instance. The synchronisation set up at the end uses the same
 * request body builder and the same row shape as the direct calls.
 */
#include "app/services/comptes_journaliers/compte_journalier_api_service.h"

#include "app/data/instance_scope.h"
#include "app/database/app_database.h"
#include "app/database/daos/compte_journalier_dao.h"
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
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <exception>

namespace app {

namespace {

// The texts stand in the order success, kept locally, failure; the two wordings below follow the
// same order.
const OutcomeWording kCompteCreationWording{QStringLiteral("Créé avec succès"),
                                            QStringLiteral("Compte créé localement (sera synchronisé plus tard)"),
                                            QStringLiteral("Erreur lors de la création du compte")};
const OutcomeWording kCompteUpdateWording{QStringLiteral("Modifié avec succès"),
                                          QStringLiteral("Compte modifié localement (sera synchronisé plus tard)"),
                                          QStringLiteral("Erreur lors de la modification du compte")};
const OutcomeWording kCompteDeletionWording{QStringLiteral("Supprimé avec succès"),
                                            QStringLiteral("Compte supprimé localement (sera synchronisé plus tard)"),
                                            QStringLiteral("Erreur lors de la suppression du compte")};

// Payloads carry numbers either as text or as numeric variants, and both are accepted. Missing,
// null and unreadable values all give nullopt, which fromPayload takes as "not given" and so
// leaves the stored value alone.
std::optional<qint64> payloadInteger(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QString)
        return daovalues::parseId(value.toString().trimmed());
    // A failed conversion returns 0, so without this flag an unreadable value would pass for the
    // id 0.
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

// Missing and null are the same here, but an empty string is a value: it can blank a stored
// account number, while null leaves it as it was.
std::optional<QString> payloadText(const QVariantMap &payload, const char *key)
{
    const QVariant value = payload.value(QLatin1String(key));
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

// The linked external accounts a payload names: whole objects, or ids with
// the default one.
QList<ApiExterneCompte> payloadApiExternes(const QVariantMap &payload)
{
    QList<ApiExterneCompte> out;
    QVariant linked = payload.value(QStringLiteral("api_externes"));
    // The second spelling is also tried when the first key is present but null.
    if (!linked.isValid() || linked.isNull())
        linked = payload.value(QStringLiteral("apiExternes"));
    // A list of objects wins over the id list even when it is empty, which is how a payload clears
    // the links. Items that are not maps are dropped.
    if (linked.typeId() == QMetaType::QVariantList) {
        for (const QVariant &item : linked.toList())
            if (item.typeId() == QMetaType::QVariantMap)
                out.append(ApiExterneCompte::fromMap(item.toMap()));
        return out;
    }
    const QVariant ids = payload.value(QStringLiteral("api_externe_ids"));
    if (ids.typeId() != QMetaType::QVariantList)
        return out;
    const auto defaultId = payloadInteger(payload.value(QStringLiteral("default_api_externe_id")));
    for (const QVariant &item : ids.toList()) {
        ApiExterneCompte compte;
        compte.id = payloadInteger(item);
        compte.nom = compte.id ? QStringLiteral("API #%1").arg(*compte.id) : QString();
        // The test on defaultId comes first because two empty optionals compare equal: without it,
        // an unreadable id would become the default whenever no default was given. With ids 3 and
        // 7 and default 7, "API #3" is not the default and "API #7" is.
        compte.isDefault = defaultId && compte.id == defaultId;
        out.append(compte);
    }
    return out;
}

// Turns a stored row into the request that sends it. A deletion needs only the row's id, so its
// body is empty; the other kinds carry the full account, not just the changed fields.
std::optional<PushPlan> comptePlan(const QVariantMap &row, PushKind kind)
{
    const QJsonObject body =
        kind == PushKind::Deletion ? QJsonObject() : CompteJournalierApiService::postBody(CompteJournalierDao::fromRow(row));
    return syncplans::jsonPlan(kind, CompteJournalierApiService::kResource, syncplans::rowId(row), body,
                               syncplans::actionLabel(kind, syncplans::columnText(row, "nom_compte")));
}

// The needle must arrive trimmed and in lower case, since only the account's side is lowered here.
// An empty needle matches every account.
bool compteMatchesSearch(const CompteJournalier &compte, const QString &needle, bool withType)
{
    if (needle.isEmpty())
        return true;
    if (compte.nomCompte.toLower().contains(needle) || compte.numeroCompte.value_or(QString()).toLower().contains(needle))
        return true;
    return withType && compte.typeCompteJournalierNom.value_or(QString()).toLower().contains(needle);
}

} // namespace

// A null database means the shared instance. The service keeps a reference, so a database passed
// in has to outlive it.
CompteJournalierApiService::CompteJournalierApiService(RestContext context, AppDatabase *database, QObject *parent)
    : RestServiceBase(QStringLiteral("CompteJournalierApiService"), LocalFirstWrites::policy(), std::move(context),
                      parent)
    , m_database(database ? *database : AppDatabase::instance())
{
    // The DAOs are built in the body because m_database is declared after them in the class: in
    // the initializer list they would be built before the reference is bound.
    m_dao = std::make_unique<CompteJournalierDao>(m_database);
    m_typeDao = std::make_unique<TypeCompteJournalierDao>(m_database);
}

// Defined here, where the DAO headers are included: the class header only forward-declares them,
// and unique_ptr needs the complete types to destroy them.
CompteJournalierApiService::~CompteJournalierApiService() = default;

QCoro::Task<CompteJournalierApiService *> CompteJournalierApiService::onInit()
{
    // The flag makes repeated calls harmless: client() is called on the first one only.
    if (!m_initialized) {
        m_initialized = true;
        client();
    }
    co_return this;
}

CompteJournalierApiService &CompteJournalierApiService::ensureRegistered()
{
    return LocalFirstWrites::registered<CompteJournalierApiService>();
}

QCoro::Task<RestResult<Page<CompteJournalier>>> CompteJournalierApiService::page(ListQuery query)
{
    RestResult<Page<CompteJournalier>> out;
    // Being offline is reported as a failure with no page; falling back to the local table is left
    // to the caller, as getAll does.
    if (!isOnline()) {
        out.failure = WriteOutcome::keptOutcome().toResultMap();
        co_return out;
    }
    const int size = std::max(1, query.pageSize);
    const int pageNumber = std::max(1, query.page);
    HttpRequest request = HttpRequest::get(kResource, listQuery(pageNumber, size, query.search));
    request.withTimeout(std::chrono::seconds(6));
    RestResult<ApiEnvelope> answer =
        co_await exchange(std::move(request), QStringLiteral("le chargement des comptes journaliers"));
    // The failure is copied before the test, so the early return already carries it. The value is
    // set only at the very end, once the page is complete.
    out = LocalFirstWrites::failureOf<Page<CompteJournalier>>(answer);
    if (!answer.ok())
        co_return out;
    // A page that does not read is refused whole: nothing of it is stored.
    if (auto refused = refusedPage(*answer.value, CompteJournalier::shape(), QStringLiteral("les comptes journaliers"))) {
        out.failure = *refused;
        co_return out;
    }
    Page<CompteJournalier> page;
    // Ids the back end listed, used below so that an account also waiting here is not shown twice.
    QSet<QString> listed;
    for (const QJsonValue &item : answer.value->data().toArray()) {
        if (!item.isObject())
            continue;
        CompteJournalier compte;
        try {
            compte = CompteJournalier::fromJson(item.toObject());
        } catch (const std::exception &) {
            // One account that does not parse is skipped without losing the rest of the page.
            continue;
        }
        // Added before the local save, so a failed save costs the offline copy but not the
        // display.
        page.items.append(compte);
        if (compte.id)
            listed.insert(*compte.id);
        // Only an account whose id reads as an integer is stored; the others are shown but not
        // kept.
        if (!daovalues::parseId(compte.id))
            continue;
        try {
            co_await m_dao->insertOrUpdate(compte, true, true);
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("⚠️ CompteJournalierApiService: sauvegarde locale échouée - ") +
                                      QString::fromUtf8(e.what());
        }
    }
    // Without pagination data the answer counts as a single page, with its item count as the
    // total. These figures are set before the local accounts are added, so those are not counted:
    // 30 listed accounts and 2 waiting here give 32 items under an unchanged total.
    const auto pagination = answer.value->pagination();
    page.page = pagination ? pagination->currentPage : pageNumber;
    page.lastPage = pagination ? std::max(1, pagination->lastPage) : 1;
    page.perPage = pagination ? pagination->perPage : size;
    page.total = pagination ? pagination->total : page.items.size();
    // The number tested is the one the back end answered with, when it gives one, not the one
    // requested.
    if (page.page <= 1) {
        // Local work heads the first page only: a later page never repeats it.
        const auto instanceId = currentUserInstanceId();
        QList<CompteJournalier> local;
        if (instanceId) {
            local = co_await m_dao->pending(false, instanceId);
            const auto refused = co_await m_dao->table().refusedRows(false, instanceId);
            for (const QVariantMap &row : refused)
                local.append(CompteJournalierDao::fromRow(row));
        }
        const QString needle = query.search.trimmed().toLower();
        QList<CompteJournalier> head;
        // An account changed here that the back end also lists keeps its place and content from
        // the back end's list. The search covers name and number only, without the type's name.
        for (const CompteJournalier &compte : std::as_const(local))
            if (compte.id && !listed.contains(*compte.id) && compteMatchesSearch(compte, needle, false))
                head.append(compte);
        page.items = head + page.items;
    }
    out.value = std::move(page);
    co_return out;
}

// Loads the whole instance, then filters, orders and slices in memory, so the total and the last
// page describe the filtered list.
QCoro::Task<Page<CompteJournalier>> CompteJournalierApiService::localPage(ListQuery query)
{
    const int size = std::max(1, query.pageSize);
    const int pageNumber = std::max(1, query.page);
    Page<CompteJournalier> page;
    page.page = pageNumber;
    page.perPage = size;
    page.lastPage = 1;
    const auto instanceId = currentUserInstanceId();
    // Without a known instance the page is empty with a last page of 1, rather than showing
    // another instance's accounts.
    if (!instanceId)
        co_return page;
    const QList<CompteJournalier> all = co_await m_dao->ofInstance(instanceId);
    const QString needle = query.search.trimmed().toLower();
    QList<CompteJournalier> kept;
    for (const CompteJournalier &compte : all)
        if (compteMatchesSearch(compte, needle, true))
            kept.append(compte);
    // Reversed before slicing, so descending order applies to the whole list and not within one
    // page.
    if (query.descending)
        std::reverse(kept.begin(), kept.end());
    page.total = kept.size();
    // Division rounded up: 61 accounts at 30 per page give (61 + 29) / 30 = 3. An empty list would
    // give 0 and is raised to 1, and the upper bound keeps the cast to int in range.
    page.lastPage = int(std::clamp<qint64>((page.total + size - 1) / size, 1, 999999));
    // Page 3 at 30 per page starts at 60. The product is computed in 64 bits so a large page
    // number cannot overflow an int. A start past the end leaves the items empty but keeps the
    // total.
    const qint64 start = qint64(size) * (pageNumber - 1);
    if (start < page.total)
        page.items = kept.mid(start, size);
    co_return page;
}

QCoro::Task<QVariantMap> CompteJournalierApiService::getAll(int pageNumber, int perPage, QString search)
{
    ListQuery query;
    query.page = pageNumber;
    query.pageSize = perPage;
    query.search = search;
    // Stays empty both when offline and when the request fails, so the single fallback below
    // covers the two cases.
    std::optional<Page<CompteJournalier>> read;
    if (isOnline()) {
        RestResult<Page<CompteJournalier>> server = co_await page(query);
        if (server.ok())
            read = std::move(*server.value);
    }
    if (!read)
        read = co_await localPage(query);
    QVariantList data;
    for (const CompteJournalier &compte : std::as_const(read->items))
        data << compte.toMap();
    co_return QVariantMap{{QStringLiteral("success"), true},
                          {QStringLiteral("data"), data},
                          {QStringLiteral("current_page"), read->page},
                          {QStringLiteral("last_page"), std::max(1, read->lastPage)},
                          {QStringLiteral("per_page"), read->perPage},
                          {QStringLiteral("total"), read->total}};
}

// Computed from local rows only, with no request; without a known instance the figures are those
// of an empty list.
QCoro::Task<CompteJournalierStatistics> CompteJournalierApiService::statistics()
{
    const auto instanceId = currentUserInstanceId();
    QList<CompteJournalier> all;
    if (instanceId)
        all = co_await m_dao->ofInstance(instanceId);
    co_return CompteJournalierStatistics::of(all);
}

// Starts from the stored account when there is one and overwrites only what the payload gives, so
// a partial payload is enough for an update. The id and instance always come from the arguments,
// never from the payload.
CompteJournalier CompteJournalierApiService::fromPayload(const QVariantMap &payload, const QString &id,
                                                         std::optional<qint64> instanceId,
                                                         const std::optional<CompteJournalier> &existing)
{
    CompteJournalier compte;
    if (existing)
        compte = *existing;
    compte.id = id;
    compte.instanceId = instanceId;
    // Dropping the deletion mark is what brings a deleted account back when it is updated.
    compte.isDeleted = std::nullopt;
    if (const auto typeId = payloadInteger(payload.value(QStringLiteral("type_compte_journalier_id"))))
        compte.typeCompteJournalierId = typeId;
    if (const auto nom = payloadText(payload, "nom_compte"))
        compte.nomCompte = *nom;
    if (const auto numero = payloadText(payload, "numero_compte"))
        compte.numeroCompte = numero;
    if (const auto solde = payloadText(payload, "montant_solde"))
        compte.montantSolde = solde;
    if (const auto methode = payloadText(payload, "methode_paiement"))
        compte.methodePaiement = methode;
    // A payload naming its links replaces them, an empty list clearing
    // them; one without the keys keeps the stored links.
    const bool namesLinks = payload.contains(QStringLiteral("api_externes")) ||
                            payload.contains(QStringLiteral("apiExternes")) ||
                            payload.contains(QStringLiteral("api_externe_ids"));
    // Only the presence of a key counts, so a null link list clears the links unless another of
    // these keys holds a list. For the other fields null keeps the stored value.
    if (namesLinks)
        compte.apiExternes = payloadApiExternes(payload);
    if (const auto annee = payloadInteger(payload.value(QStringLiteral("annee_id"))))
        compte.anneeId = annee;
    // Covers both a new account without a balance and a payload that blanks it: the stored balance
    // is never empty.
    if (!compte.montantSolde || compte.montantSolde->isEmpty())
        compte.montantSolde = QStringLiteral("0");
    // The creation time is set once; an update keeps the stored one.
    if (!existing)
        compte.createdAt = PreciseDateTime::now();
    compte.updatedAt = PreciseDateTime::now();
    return compte;
}

// Unknown number, type, payment method and default link are sent as explicit nulls, and the link
// ids as a full list, so the body states the account's whole content.
QJsonObject CompteJournalierApiService::postBody(const CompteJournalier &compte)
{
    QJsonArray ids;
    for (qint64 linkedId : compte.apiExterneIds())
        ids.append(linkedId);
    const auto defaultId = compte.defaultApiExterneId();
    auto textOrNull = [](const std::optional<QString> &text) { return text ? QJsonValue(*text) : QJsonValue(); };
    QJsonObject body{
        {QStringLiteral("nom_compte"), compte.nomCompte},
        {QStringLiteral("numero_compte"), textOrNull(compte.numeroCompte)},
        {QStringLiteral("montant_solde"), compte.montantSolde.value_or(QStringLiteral("0"))},
        {QStringLiteral("type_compte_journalier_id"),
         compte.typeCompteJournalierId ? QJsonValue(*compte.typeCompteJournalierId) : QJsonValue()},
        {QStringLiteral("methode_paiement"), textOrNull(compte.methodePaiement)},
        {QStringLiteral("api_externe_ids"), ids},
        {QStringLiteral("default_api_externe_id"), defaultId ? QJsonValue(*defaultId) : QJsonValue()},
    };
    // Unlike the fields above, an unknown year is left out of the body instead of being sent as
    // null.
    if (compte.anneeId)
        body.insert(QStringLiteral("annee_id"), *compte.anneeId);
    return body;
}

// Looks the name up in the local types table; no type id, or a type not stored here, gives
// nullopt.
QCoro::Task<std::optional<QString>> CompteJournalierApiService::typeNom(std::optional<qint64> typeId) const
{
    if (!typeId)
        co_return std::nullopt;
    const std::optional<TypeCompteJournalier> type = co_await m_typeDao->byId(QVariant(*typeId));
    if (!type)
        co_return std::nullopt;
    co_return type->nom;
}

QCoro::Task<WriteResult<CompteJournalier>> CompteJournalierApiService::create(QVariantMap payload,
                                                                              std::optional<qint64> reuseLocalId)
{
    WriteResult<CompteJournalier> result;
    const auto instanceId = currentUserInstanceId();
    if (!instanceId) {
        result.outcome =
            LocalFirstWrites::refusedHere(QStringLiteral("Instance école inconnue — impossible d'enregistrer"));
        co_return result;
    }
    // The id is left empty for now, because it is taken inside the unit of work below, together
    // with the write.
    CompteJournalier compte = fromPayload(payload, QString(), instanceId, std::nullopt);
    const std::optional<QString> nom = co_await typeNom(compte.typeCompteJournalierId);
    compte = compte.copyWith(nom);
    SqliteConnection *db = co_await m_database.database();
    qint64 id = 0;
    // Taking the id and writing the row share one unit of work, and commit() comes after both, so
    // an exception from either skips it. Nothing is awaited while the unit is open; keep it so, or
    // other coroutines could run in the middle of it.
    try {
        UnitOfWork unit(*db);
        // A caller that passes reuseLocalId writes over that row again instead of adding a second
        // account under a new temporary id.
        id = reuseLocalId ? *reuseLocalId : TemporaryIds::take(unit.db());
        compte.id = QString::number(id);
        m_dao->insertOrUpdateOn(unit.db(), compte, false);
        unit.commit();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("❌ CompteJournalierApiService: ") + QString::fromUtf8(e.what());
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Impossible d'enregistrer le compte localement"));
        co_return result;
    }
    // Reached only once the row is committed, since the push finds it by id. Offline, the row is
    // already safe in the table for a later synchronisation.
    result = co_await LocalFirstWrites::pushStored<CompteJournalier>(*m_dao, kTable, id, isOnline());
    result.outcome = kCompteCreationWording.apply(result.outcome);
    co_return result;
}

QCoro::Task<WriteResult<CompteJournalier>> CompteJournalierApiService::update(qint64 id, QVariantMap payload)
{
    WriteResult<CompteJournalier> result;
    // Deleted rows are included so that an update can reach one and revive it; only an id with no
    // row at all is refused.
    const std::optional<CompteJournalier> existing = co_await m_dao->byIdIncludingDeleted(QVariant(id));
    if (!existing) {
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Compte non trouvé localement"));
        co_return result;
    }
    std::optional<qint64> instanceId = existing->instanceId;
    // The account keeps the instance it was stored with; the current user's is used only when the
    // row has none.
    if (!instanceId)
        instanceId = currentUserInstanceId();
    CompteJournalier compte = fromPayload(payload, QString::number(id), instanceId, existing);
    const std::optional<QString> nom = co_await typeNom(compte.typeCompteJournalierId);
    compte = compte.copyWith(nom);
    // The write makes a deleted account live again; never confirmed by the
    // back end, it goes out as a creation.
    co_await m_dao->insertOrUpdate(compte, false);
    result = co_await LocalFirstWrites::pushStored<CompteJournalier>(*m_dao, kTable, id, isOnline());
    result.outcome = kCompteUpdateWording.apply(result.outcome);
    co_return result;
}

// Takes one of three ways: a row the back end never had is erased here, an unknown one is refused,
// and any other is marked deleted and then pushed.
QCoro::Task<WriteOutcome> CompteJournalierApiService::remove(qint64 id)
{
    const std::optional<CompteJournalier> stored = co_await m_dao->byIdIncludingDeleted(QVariant(id));
    // Negative ids count as local without asking the DAO. A non-negative id is checked only when
    // its row exists.
    bool localOnly = id < 0;
    if (!localOnly && stored)
        localOnly = co_await m_dao->isLocalOnly(id);
    // A local id whose row is already gone still reports success, so removing it twice does no
    // harm: -4 without a row succeeds, while 12 without a row is refused below.
    if (localOnly) {
        if (stored)
            co_await m_dao->deletePermanently(QVariant(id));
        co_return WriteOutcome::savedOutcome(id, QStringLiteral("Compte supprimé localement"));
    }
    if (!stored)
        co_return LocalFirstWrites::refusedHere(QStringLiteral("Compte non trouvé"));
    // A row already marked is not marked again, but the push still runs, so calling this once more
    // retries the deletion.
    if (!stored->isDeleted.value_or(false))
        co_await m_dao->softDelete(QVariant(id));
    WriteOutcome outcome = co_await pushStoredRow(kTable, QVariant(id), isOnline());
    co_return kCompteDeletionWording.apply(outcome);
}

// The configuration is built from raw pointers to the DAO this service owns, so the service has to
// outlive its use.
TableSyncConfig CompteJournalierApiService::syncConfig() const
{
    const CompteJournalierDao *dao = m_dao.get();
    TableSyncConfig c = syncplans::pushThenRefresh(
        kTable, kResource, QStringLiteral("comptes journaliers"), &dao->table(),
        storeWith<CompteJournalierDao, CompteJournalier>(dao), kStep, QStringLiteral("comptes journaliers"),
        QStringLiteral("✅ SyncService: comptes journaliers synchronisés"));
    // Rows waiting to go out become requests through comptePlan, and so through postBody.
    c.planPush = syncplans::planned(comptePlan);
    c.serverRow = syncplans::withRowInstance;
    c.serverRowWriter = writerWith<CompteJournalierDao, CompteJournalier>(dao);
    c.refusedDeletionRestores = true;
    // The same shape that page() checks its answers against, so both reads apply one definition of
    // an account row.
    c.rows = CompteJournalier::shape();
    return c;
}

} // namespace app
