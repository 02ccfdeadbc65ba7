/*
 * Keeps the tuition settings of classes readable and editable with or without the back end. Reads
 * ask the back end when online, store the rows it returned and fall back to a filtered, sorted
 * page of the local table. Writes check their input, commit a pending row, and only then hand its
 * id to the push. The helpers for amounts and discounts serve both the form writes and the push
 * plan, so a stored row and its request body carry the same text. The sync configuration ties this
 * together: it supplies the plan that turns a pending row into a request and the tests that
 * recognise a duplicate or missing setting.
 */
#include "app/services/parametres_frais_scolarite/parametre_frais_scolarite_api_service.h"

#include "app/data/instance_scope.h"
#include "app/data/models/classe.h"
#include "app/database/app_database.h"
#include "app/database/daos/classe_dao.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/parametre_frais_scolarite_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/database/temporary_ids.h"
#include "app/services/rest/local_first_writes.h"
#include "app/services/rest/retry_after.h"
#include "app/services/rest/row_pusher.h"
#include "app/services/sync/sync_exchange.h"
#include "app/services/sync/sync_push_plans.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <exception>

namespace app {

namespace {

// The messages of one kind of write, one per outcome. They are UTF-8 literals, so they have to be
// read through `QString::fromUtf8` for the accents to survive.
struct TuitionWriteTexts
{
    const char *saved;
    const char *kept;
    const char *refused;
};

const TuitionWriteTexts kTuitionCreation{"Paramètre créé avec succès",
                                         "Paramètre créé localement (sera synchronisé plus tard)",
                                         "Erreur lors de la création"};
const TuitionWriteTexts kTuitionUpdate{"Paramètre mis à jour avec succès",
                                       "Paramètre mis à jour localement (sera synchronisé plus tard)",
                                       "Erreur lors de la mise à jour"};
const TuitionWriteTexts kTuitionDeletion{"Paramètre supprimé avec succès",
                                         "Paramètre supprimé localement (sera synchronisé plus tard)",
                                         "Erreur lors de la suppression"};

// Gives an outcome its French text without hiding what the back end said: on a saved or refused
// outcome a non-blank message stays and only a blank one is filled in. `NeedsSignIn` passes
// through untouched.
WriteOutcome wordedTuitionOutcome(WriteOutcome outcome, const TuitionWriteTexts &texts)
{
    switch (outcome.kind) {
    case WriteOutcome::Kind::Saved:
        if (outcome.message.trimmed().isEmpty())
            outcome.message = QString::fromUtf8(texts.saved);
        break;
    case WriteOutcome::Kind::KeptLocally:
        // A kept row gets a new message in both cases. After a 429 the user learns how long to
        // wait, otherwise that the change is stored here and will be sent later.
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

// Drops whatever `QChar::isSpace` accepts, which includes the no-break spaces used between
// thousands: "150 000" becomes "150000".
QString tuitionWithoutSpaces(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            out.append(c);
    return out;
}

// A plan whose total is below one franc is no plan.
QList<qint64> usableTuitionTranches(const QList<qint64> &given)
{
    // Only the sum is judged: {0, 0} adds up to 0 and becomes an empty list, while {50000, 0} is
    // kept whole, its zero included. An empty list stays empty.
    qint64 sum = 0;
    for (qint64 amount : given)
        sum += amount;
    return sum < 1 ? QList<qint64>() : given;
}

// Reads the `retry_after` entry of a failure map. None stays none, so that `waitMessage` can tell
// an unknown delay from a delay of 0.
std::optional<int> tuitionRetryDelay(const QVariant &value)
{
    const std::optional<qint64> seconds = daovalues::integerOrNone(value);
    if (!seconds)
        return std::nullopt;
    return int(*seconds);
}

// An empty list gives an empty array, not null. The push body needs this to send a cleared list,
// and `normalisedTuitionColumns` tests for it.
QJsonArray tuitionTranchesJson(const QList<qint64> &tranches)
{
    QJsonArray array;
    for (qint64 amount : tranches)
        array.append(amount);
    return array;
}

// The local row as it goes out: amounts normalised.
QVariantMap normalisedTuitionColumns(const ParametreFraisScolarite &setting)
{
    const QJsonArray tranches = tuitionTranchesJson(setting.montantsTranches);
    // The instalments win over the stored amount: "90 000" with {50000, 25000} is written as
    // "75000". An empty list becomes an empty `QVariant` instead of the text "[]"; any other is
    // stored as compact JSON such as [50000,25000].
    return {{QStringLiteral("montant"),
             ParametreFraisScolariteApiService::annualAmount(setting.montant, setting.montantsTranches)},
            {QStringLiteral("remise_annuelle"), ParametreFraisScolariteApiService::discountText(setting.remiseAnnuelle)},
            {QStringLiteral("remise_famille"), ParametreFraisScolariteApiService::discountText(setting.remiseFamille)},
            {QStringLiteral("remise_normale"), ParametreFraisScolariteApiService::discountText(setting.remiseNormale)},
            {QStringLiteral("montants_tranches"),
             tranches.isEmpty() ? QVariant()
                                : QVariant(QString::fromUtf8(QJsonDocument(tranches).toJson(QJsonDocument::Compact)))}};
}

// Names the row in its push plan: "Frais de scolarité 6e A" when the row carries a class name,
// "Frais de scolarité classe 12" when that name is blank.
QString tuitionLabel(const QVariantMap &row)
{
    const QString nom = row.value(QStringLiteral("classe_nom")).toString().trimmed();
    return QStringLiteral("Frais de scolarité ") +
        (nom.isEmpty() ? QStringLiteral("classe ") + row.value(QStringLiteral("classe_id")).toString() : nom);
}

// "A setting exists already for this class and year".
bool tuitionSettingExists(const SyncExchange::Answer &answer)
{
    if (answer.status != 422)
        return false;
    // A 422 can stand for other validation errors too, so the text decides. The raw answer and its
    // parsed message are searched together in lower case, with and without accents and in English.
    const QString text = (answer.serverText + QLatin1Char('\n') + answer.message()).toLower();
    return text.contains(QStringLiteral("existe déjà")) || text.contains(QStringLiteral("existe deja")) ||
        text.contains(QStringLiteral("already exists"));
}

// The text test applies whatever the status, so an answer other than 404 that says "non trouvé"
// also counts as a missing setting.
bool tuitionSettingMissing(const SyncExchange::Answer &answer)
{
    return answer.status == 404 || answer.message().toLower().contains(QStringLiteral("non trouvé"));
}

// A new setting goes only once its class is known to the back end. Every
// change carries the whole instalment list (an emptied one too), so the
// back end's copy is the row's.
QCoro::Task<std::optional<PushPlan>> planTuitionPush(std::function<std::optional<qint64>()> runInstance,
                                                      const ParametreFraisScolariteDao *dao,
                                                      const ClasseDao *classeDao, QVariantMap row, PushKind kind)
{
    // `row` and `runInstance` are taken by value, so they live in the coroutine frame across the
    // awaits below. The two DAOs are borrowed pointers and must outlive the task.
    const QString resource = ParametreFraisScolariteApiService::kResource;
    const qint64 id = syncplans::rowId(row);
    const QString label = tuitionLabel(row);
    // A deletion needs only the id. It is planned before the row is decoded and goes through none
    // of the class and establishment checks.
    if (kind == PushKind::Deletion)
        co_return syncplans::jsonPlan(kind, resource, id, {}, label);
    const ParametreFraisScolarite local = ParametreFraisScolariteDao::fromRow(row);
    // Read from the row as it is now: the classes step of this run may have
    // given it the class's server id.
    const qint64 classeId = local.classeId.value_or(0);
    QJsonObject body{
        {QStringLiteral("classe_id"), classeId},
        {QStringLiteral("montant"), ParametreFraisScolariteApiService::annualAmount(local.montant, local.montantsTranches)},
        {QStringLiteral("remise_annuelle"), ParametreFraisScolariteApiService::discountText(local.remiseAnnuelle)},
        {QStringLiteral("remise_famille"), ParametreFraisScolariteApiService::discountText(local.remiseFamille)},
        {QStringLiteral("remise_normale"), ParametreFraisScolariteApiService::discountText(local.remiseNormale)},
        {QStringLiteral("montants_tranches"), tuitionTranchesJson(local.montantsTranches)}};
    if (kind == PushKind::Creation) {
        // Catches a row without a class (0 through `value_or`) as well as negative ids. Each early
        // return of this branch comes before the row update further down, so a setting held back
        // is left as it was.
        if (classeId <= 0) {
            SyncExchange::log(QStringLiteral("⚠️ SyncService: Frais local=%1 sans classe_id valide — skip").arg(id));
            co_return std::nullopt;
        }
        // A class that exists only on this device has an id the back end cannot resolve. The
        // setting has to wait until the class itself has been sent.
        const bool classeLocalOnly = co_await classeDao->isLocalOnly(classeId);
        if (classeLocalOnly) {
            SyncExchange::log(QStringLiteral("⚠️ SyncService: Frais local=%1 référence une classe locale non sync (%2) — skip")
                                  .arg(id)
                                  .arg(classeId));
            co_return std::nullopt;
        }
        // The row's own establishment comes first and the run's is only a substitute.
        // `runInstance` is empty by default and calling an empty `std::function` throws, hence the
        // test before the call.
        std::optional<qint64> instanceId = local.instanceId;
        if (!instanceId && runInstance)
            instanceId = runInstance();
        if (!instanceId) {
            SyncExchange::log(QStringLiteral("⚠️ SyncService: Échec push frais scolarité local=%1 - %2")
                                  .arg(id)
                                  .arg(QStringLiteral("Instance école inconnue — impossible d'enregistrer")));
            co_return std::nullopt;
        }
        body.insert(QStringLiteral("instance_id"), *instanceId);
        // A setting without a year leaves the key out of the body; it does not send null.
        if (local.anneeId)
            body.insert(QStringLiteral("annee_id"), *local.anneeId);
    }
    // Writes the normalised amounts back to the row, so the local copy reads the same as the
    // request about to leave. This is reached by updates, and by creations that passed the checks
    // above.
    if (id != 0) {
        SqliteConnection *db = co_await dao->table().owner().database();
        SyncedTable::updateRow(*db, dao->table().config().table, normalisedTuitionColumns(local), id);
    }
    co_return syncplans::jsonPlan(kind, resource, id, body, label);
}

// The class as the list shows it, read from the local classes.
QCoro::Task<std::optional<frais_scolarite::ClasseInfo>> localClasseInfo(const ClasseDao *classes,
                                                                       std::optional<qint64> classeId)
{
    // Gives none without an id or when the class is not in the local table. Deleted classes are
    // accepted, so a setting can still show the name of a class that was removed.
    if (!classeId)
        co_return std::nullopt;
    const std::optional<Classe> classe = co_await classes->byIdIncludingDeleted(QVariant(*classeId));
    if (!classe)
        co_return std::nullopt;
    co_return frais_scolarite::ClasseInfo{*classeId, classe->nom, classe->cycle};
}

} // namespace

// Without a database the service works on the shared `AppDatabase` instance. A database passed in
// is held by reference and must outlive the service.
ParametreFraisScolariteApiService::ParametreFraisScolariteApiService(RestContext context, AppDatabase *database,
                                                                     QObject *parent)
    : RestServiceBase(QStringLiteral("ParametreFraisScolariteApiService"), LocalFirstWrites::policy(),
                      std::move(context), parent)
    , m_database(database ? *database : AppDatabase::instance())
{
    // The DAOs are built in the body and not in the initialiser list because `m_database` is
    // declared after them: in the list, the reference would not be bound yet when they need it.
    m_dao = std::make_unique<ParametreFraisScolariteDao>(m_database);
    m_classeDao = std::make_unique<ClasseDao>(m_database);
}

// Defaulted here because destroying the `unique_ptr` members needs the complete DAO types, which
// the header only declares.
ParametreFraisScolariteApiService::~ParametreFraisScolariteApiService() = default;

QCoro::Task<ParametreFraisScolariteApiService *> ParametreFraisScolariteApiService::onInit()
{
    if (!m_initialized) {
        // Set before `client()` is called, so a second call to `onInit` skips the block.
        m_initialized = true;
        client();
    }
    co_return this;
}

ParametreFraisScolariteApiService &ParametreFraisScolariteApiService::ensureRegistered()
{
    return LocalFirstWrites::registered<ParametreFraisScolariteApiService>();
}

QString ParametreFraisScolariteApiService::annualAmount(const QString &montant, const QList<qint64> &tranches)
{
    // With instalments `montant` is ignored: {50000, 25000} gives "75000" whatever the text says.
    // Without them the text is returned with its spaces removed, so an empty amount stays empty.
    if (tranches.isEmpty())
        return tuitionWithoutSpaces(montant);
    qint64 sum = 0;
    for (qint64 amount : tranches)
        sum += amount;
    return QString::number(sum);
}

QString ParametreFraisScolariteApiService::discountText(const std::optional<QString> &value)
{
    // None and blank text both end up empty here and become "0"; "5 000" becomes "5000".
    const QString text = tuitionWithoutSpaces(value.value_or(QString())).trimmed();
    return text.isEmpty() ? QStringLiteral("0") : text;
}

QCoro::Task<RestResult<Page<ParametreFraisScolarite>>> ParametreFraisScolariteApiService::page(ListQuery query)
{
    // Resolved once, so that the request filter, the default given to rows without an
    // establishment and the clearing of the year's rows all use the same value.
    const auto instanceId = resolveInstanceId(query.instanceId);
    // Offline, the caller gets a failure and no local rows. Turning to the local table is left to
    // `getParametresFraisScolarite`.
    if (!isOnline()) {
        RestResult<Page<ParametreFraisScolarite>> offline;
        offline.failure = WriteOutcome::keptOutcome().toResultMap();
        co_return offline;
    }
    // Sending the pending rows first lets the page asked for below already contain them. The count
    // avoids starting a sync step when nothing waits.
    if (!query.skipPendingSync) {
        const qint64 waiting = co_await m_dao->countUnsynced();
        if (waiting > 0)
            co_await syncPendingLocalParametresFrais();
    }
    QUrlQuery url = listQuery(query.page, query.pageSize, query.search);
    if (query.classeId)
        url.addQueryItem(QStringLiteral("classe_id"), QString::number(*query.classeId));
    if (query.anneeId)
        url.addQueryItem(QStringLiteral("annee_id"), QString::number(*query.anneeId));
    if (instanceId)
        url.addQueryItem(QStringLiteral("instance_id"), QString::number(*instanceId));
    // The direction goes out only with a field, so `descending`, true by default, has no effect on
    // a request that names none.
    if (!query.sortField.isEmpty()) {
        url.addQueryItem(QStringLiteral("sort_field"), query.sortField);
        url.addQueryItem(QStringLiteral("sort_direction"), query.descending ? QStringLiteral("desc") : QStringLiteral("asc"));
    }
    HttpRequest request = HttpRequest::get(kResource, url);
    RestResult<ApiEnvelope> answer =
        co_await exchange(std::move(request), QStringLiteral("la récupération des paramètres de frais"));
    RestResult<Page<ParametreFraisScolarite>> out = LocalFirstWrites::failureOf<Page<ParametreFraisScolarite>>(answer);
    if (!answer.ok()) {
        // For a 429 the message is replaced by one built from `retry_after`; other failures go
        // back as they came.
        if (out.failure.value(QStringLiteral("status_code")).toInt() == 429)
            out.failure.insert(QStringLiteral("message"),
                               RetryAfter::waitMessage(tuitionRetryDelay(out.failure.value(QStringLiteral("retry_after")))));
        co_return out;
    }
    // A page that does not read is refused whole: nothing of it is stored.
    if (auto refused = refusedPage(*answer.value, RowShape(), QStringLiteral("les paramètres de frais"))) {
        out.failure = *refused;
        co_return out;
    }
    Page<ParametreFraisScolarite> page;
    // `page.items` takes each row that decodes, for display. This list takes only those whose id
    // parses, because the others have no id to be stored under.
    QList<ParametreFraisScolarite> readable;
    for (const QJsonValue &item : answer.value->data().toArray()) {
        if (!item.isObject())
            continue;
        // Catching inside the loop means that a row which fails to decode costs only itself; the
        // rest of the page is still shown and stored.
        try {
            ParametreFraisScolarite setting = ParametreFraisScolarite::fromJson(item.toObject());
            // A row sent without an establishment takes the one asked for, since `localPage` later
            // reads the table by establishment.
            if (!setting.instanceId)
                setting.instanceId = instanceId;
            page.items.append(setting);
            if (daovalues::parseId(setting.id.value_or(QString())))
                readable.append(setting);
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("⚠️ ParametreFraisScolariteApiService: ligne illisible - ") +
                                      QString::fromUtf8(e.what());
        }
    }
    // Without pagination data the answer counts as one complete page: the last page is 1 and the
    // total is the number of decoded rows. The test for a whole year below depends on this.
    const auto pagination = answer.value->pagination();
    page.page = pagination ? pagination->currentPage : query.page;
    page.lastPage = pagination ? pagination->lastPage : 1;
    page.perPage = pagination ? pagination->perPage : query.pageSize;
    page.total = pagination ? pagination->total : page.items.size();
    // Only the year's whole list may stand for it: a later page, a search
    // or a class filter shows part of it, and the rows it leaves out stay.
    const bool wholeYear = query.anneeId && instanceId && query.page == 1 && page.lastPage <= 1 &&
        query.search.trimmed().isEmpty() && !query.classeId;
    // Storing is secondary to answering. A failure in this block is logged and the page already
    // decoded is returned all the same.
    try {
        // Clearing the synced rows of the year first is what makes settings deleted on the back
        // end disappear here; inserting alone would leave them in the list.
        if (wholeYear)
            co_await m_dao->deleteSyncedByAnnee(*query.anneeId, *instanceId);
        SqliteConnection *db = co_await m_database.database();
        // Nothing is awaited between opening the unit and `commit()`, so no other coroutine of
        // this thread can use the connection in the middle of the transaction. Keep it that way
        // when adding steps.
        UnitOfWork unit(*db);
        for (const ParametreFraisScolarite &setting : std::as_const(readable))
            m_dao->insertOrUpdateOn(unit.db(), setting, true, true);
        unit.commit();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("⚠️ ParametreFraisScolariteApiService: cache non écrit - ") +
                                  QString::fromUtf8(e.what());
    }
    out.value = std::move(page);
    co_return out;
}

QCoro::Task<Page<ParametreFraisScolarite>> ParametreFraisScolariteApiService::localPage(ListQuery query)
{
    const auto instanceId = resolveInstanceId(query.instanceId);
    // Raising both values to at least 1 keeps the division for the last page valid and the start
    // offset from going negative.
    const int size = std::max(1, query.pageSize);
    const int number = std::max(1, query.page);
    Page<ParametreFraisScolarite> page;
    page.page = number;
    page.perPage = size;
    // Only the year and the establishment are left to the DAO. Class filter, search, order and
    // paging are done in memory on the whole list, which is why `total` can be exact.
    QList<ParametreFraisScolarite> rows = co_await m_dao->getAllParametres(query.anneeId, instanceId);
    const QString search = query.search.trimmed().toLower();
    QList<ParametreFraisScolarite> kept;
    for (const ParametreFraisScolarite &row : std::as_const(rows)) {
        // The row's class is optional: one without a class never equals the requested id and is
        // dropped as soon as a class is asked for.
        if (query.classeId && row.classeId != query.classeId)
            continue;
        // A row stays if the text occurs in its stored amount or in its class name, ignoring case.
        // Without class information only the amount can match.
        if (!search.isEmpty()) {
            const QString classe = row.classe ? row.classe->nom.toLower() : QString();
            if (!row.montant.toLower().contains(search) && !classe.contains(search))
                continue;
        }
        kept.append(row);
    }
    const QString field = query.sortField;
    // Amounts are compared as numbers, because as text "90000" would come after "150000"; a text
    // that is no number counts as 0. Class names follow the locale, so accented letters sort where
    // a reader expects them.
    const auto before = [&field](const ParametreFraisScolarite &a, const ParametreFraisScolarite &b) {
        if (field == QLatin1String("montant"))
            return tuitionWithoutSpaces(a.montant).toDouble() < tuitionWithoutSpaces(b.montant).toDouble();
        if (field == QLatin1String("classe")) {
            const QString an = a.classe ? a.classe->nom : QString();
            const QString bn = b.classe ? b.classe->nom : QString();
            return QString::localeAwareCompare(an, bn) < 0;
        }
        return a.createdAt < b.createdAt;
    };
    // The list is sorted ascending and then reversed as a whole, so with `descending` the rows
    // that compare equal also come out in the opposite of their order from the DAO.
    std::stable_sort(kept.begin(), kept.end(), before);
    if (query.descending)
        std::reverse(kept.begin(), kept.end());
    // Counted after filtering. The last page rounds up: 61 rows by 30 give (61 + 29) / 30 = 3, and
    // an empty list still has one page.
    page.total = kept.size();
    page.lastPage = kept.isEmpty() ? 1 : int((kept.size() + size - 1) / size);
    // Worked out in `qsizetype` so that a large page number does not overflow an int. Page 3 of 30
    // starts at row 60; past the end `items` stays empty while the total remains correct.
    const qsizetype start = qsizetype(number - 1) * size;
    if (start < kept.size())
        page.items = kept.mid(start, size);
    co_return page;
}

QCoro::Task<Page<ParametreFraisScolarite>> ParametreFraisScolariteApiService::getParametresFraisScolarite(ListQuery query)
{
    // Any failure of the online read leads to the local page, a refusal by the back end included.
    // The caller gets a plain page and is not told where it came from.
    if (isOnline()) {
        RestResult<Page<ParametreFraisScolarite>> server = co_await page(query);
        if (server.ok())
            co_return *server.value;
    }
    Page<ParametreFraisScolarite> local = co_await localPage(query);
    co_return local;
}

QCoro::Task<WriteResult<ParametreFraisScolarite>> ParametreFraisScolariteApiService::createParametreFraisScolarite(
    Values values)
{
    WriteResult<ParametreFraisScolarite> result;
    // Both checks come before anything is stored, so a refusal at this point leaves no row behind.
    const auto instanceId = resolveInstanceId(values.instanceId);
    if (!instanceId) {
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Instance école inconnue — impossible d'enregistrer"));
        co_return result;
    }
    // Only none and 0 are turned down. The id of a class still known only to this device has to
    // pass: `planTuitionPush` holds the setting back until the class has been sent.
    if (!values.classeId || *values.classeId == 0) {
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Classe requise"));
        co_return result;
    }
    const std::optional<frais_scolarite::ClasseInfo> classe = co_await localClasseInfo(m_classeDao.get(), values.classeId);
    const QList<qint64> tranches = values.montantsTranches.value_or(QList<qint64>());
    ParametreFraisScolarite setting;
    // The list must be filtered before the amount is computed. With {0, 0} and "80 000" the list
    // is emptied first and the amount becomes "80000"; summing the raw list would give "0".
    setting.montantsTranches = usableTuitionTranches(tranches);
    setting.montant = annualAmount(values.montant, setting.montantsTranches);
    setting.remiseAnnuelle = discountText(values.remiseAnnuelle);
    setting.remiseFamille = discountText(values.remiseFamille);
    setting.remiseNormale = discountText(values.remiseNormale);
    setting.anneeId = values.anneeId;
    setting.classeId = values.classeId;
    setting.instanceId = instanceId;
    setting.classe = classe;
    setting.createdAt = PreciseDateTime::now();
    setting.updatedAt = setting.createdAt;
    SqliteConnection *db = co_await m_database.database();
    qint64 id = 0;
    {
        // The temporary id is taken in the same unit that stores the row. The block closes the
        // unit before `pushStored`, which receives only the id and so depends on the committed
        // row.
        UnitOfWork unit(*db);
        id = TemporaryIds::take(unit.db());
        setting.id = QString::number(id);
        // The `false` marks a local change, where rows read from the back end are stored with
        // `true`: the setting is pending until it has been sent.
        m_dao->insertOrUpdateOn(unit.db(), setting, false);
        unit.commit();
    }
    result = co_await pushStored(id);
    result.outcome = wordedTuitionOutcome(result.outcome, kTuitionCreation);
    co_return result;
}

QCoro::Task<WriteResult<ParametreFraisScolarite>> ParametreFraisScolariteApiService::updateParametreFraisScolarite(
    qint64 id, Values values)
{
    WriteResult<ParametreFraisScolarite> result;
    // Deleted rows are looked up too, since an edit may bring one back; only an id unknown to the
    // table is refused.
    const std::optional<ParametreFraisScolarite> stored = co_await m_dao->byIdIncludingDeleted(QVariant(id));
    if (!stored) {
        result.outcome = LocalFirstWrites::refusedHere(QStringLiteral("Paramètre non trouvé localement"));
        co_return result;
    }
    // Starting from the stored row lets fields given as none keep their value. The amount is
    // different: it is a plain text and is worked out again on each update.
    ParametreFraisScolarite setting = *stored;
    if (values.montantsTranches) {
        // A list that is empty or sums to 0 clears the instalments, and the amount then comes from
        // `values.montant`.
        setting.montantsTranches = usableTuitionTranches(*values.montantsTranches);
        setting.montant = annualAmount(values.montant, setting.montantsTranches);
    } else {
        // No list was given, so the stored one stays. If it holds instalments, their sum remains
        // the amount and `values.montant` is ignored.
        setting.montant = annualAmount(values.montant, setting.montantsTranches);
    }
    if (values.remiseAnnuelle)
        setting.remiseAnnuelle = discountText(values.remiseAnnuelle);
    if (values.remiseFamille)
        setting.remiseFamille = discountText(values.remiseFamille);
    if (values.remiseNormale)
        setting.remiseNormale = discountText(values.remiseNormale);
    // The class information is read again only when the id changes, so that the name follows the
    // class. None leaves the class alone; it does not remove it.
    if (values.classeId && *values.classeId != setting.classeId.value_or(0)) {
        setting.classeId = values.classeId;
        setting.classe = co_await localClasseInfo(m_classeDao.get(), values.classeId);
    }
    if (values.anneeId)
        setting.anneeId = values.anneeId;
    // A row stored without an establishment gets one now, because a creation cannot be planned
    // without it.
    if (!setting.instanceId)
        setting.instanceId = resolveInstanceId();
    setting.updatedAt = PreciseDateTime::now();
    SqliteConnection *db = co_await m_database.database();
    {
        // The write makes a deleted setting live again.
        UnitOfWork unit(*db);
        m_dao->insertOrUpdateOn(unit.db(), setting, false);
        unit.commit();
    }
    result = co_await pushStored(id);
    result.outcome = wordedTuitionOutcome(result.outcome, kTuitionUpdate);
    co_return result;
}

QCoro::Task<WriteOutcome> ParametreFraisScolariteApiService::deleteParametreFraisScolarite(qint64 id)
{
    LocalFirstWrites::DeletionTexts texts;
    texts.notFound = QStringLiteral("Paramètre non trouvé");
    texts.removedHere = QStringLiteral("Paramètre supprimé localement");
    // Goes with `refusedDeletionRestores` in `syncConfig`: a setting whose deletion is refused
    // stays on the device, marked refused.
    texts.refusalKeptOnRow = true;
    WriteOutcome outcome = co_await LocalFirstWrites::deleteStored(*this, *m_dao, kTable, id, texts);
    // Removing a setting that was never sent also counts as saved, so its text is what tells it
    // apart from a deletion the back end confirmed. It is returned with that text.
    if (outcome.saved() && outcome.message == texts.removedHere)
        co_return outcome;
    co_return wordedTuitionOutcome(outcome, kTuitionDeletion);
}

// Shared last step of creation and update. The row must already be committed under `id`; the
// connection state is read once and handed on with it.
QCoro::Task<WriteResult<ParametreFraisScolarite>> ParametreFraisScolariteApiService::pushStored(qint64 id)
{
    const bool online = isOnline();
    WriteResult<ParametreFraisScolarite> result =
        co_await LocalFirstWrites::pushStored<ParametreFraisScolarite>(*m_dao, kTable, id, online);
    co_return result;
}

QCoro::Task<void> ParametreFraisScolariteApiService::syncPendingLocalParametresFrais()
{
    // Without a current pusher or a connection the call ends quietly and the rows stay pending for
    // a later run.
    RowPusher *pusher = RowPusher::current();
    if (!pusher || !isOnline())
        co_return;
    // A step that did not run is only logged, so `page` goes on to ask the back end even though
    // the pending rows were not sent.
    const bool ran = co_await pusher->runStep(kStep);
    if (!ran)
        qDebug().noquote() << QStringLiteral("⚠️ ParametreFraisScolariteApiService: envoi des paramètres en attente "
                                             "non lancé");
}

TableSyncConfig ParametreFraisScolariteApiService::syncConfig(std::function<std::optional<qint64>()> runInstance) const
{
    // The plan below captures these as plain pointers while ownership stays with the service, so
    // the configuration must not be used after the service is destroyed.
    const ParametreFraisScolariteDao *dao = m_dao.get();
    const ClasseDao *classeDao = m_classeDao.get();
    TableSyncConfig c = daoTableConfig<ParametreFraisScolariteDao, ParametreFraisScolarite>(
        dao, QStringLiteral("parametres_frais_scolarite"), kResource, QStringLiteral("paramètres de frais de scolarité"));
    // The lambda only forwards its arguments and is no coroutine itself. The task it returns holds
    // its own copies, so it does not depend on the lambda staying alive.
    c.planPush = [runInstance, dao, classeDao](QVariantMap row, PushKind kind) {
        return planTuitionPush(runInstance, dao, classeDao, std::move(row), kind);
    };
    c.pullPageSize = 30;
    c.pullLeavesPendingRows = false;
    // Recognises the answer after which an update is sent again as a creation.
    c.missingOnServer = tuitionSettingMissing;
    // The server's setting of the class and year is taken over and the
    // local amounts go to it.
    c.alreadyExists = tuitionSettingExists;
    c.failuresEscape = true;
    c.stopsRun = true;
    c.progressAtStart = 99;
    // The back end keeps a setting whose deletion it refused: so does this
    // device, marked refused.
    c.refusedDeletionRestores = true;
    return c;
}

} // namespace app
