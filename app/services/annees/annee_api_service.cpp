/*
 * Reads, edits and synchronises school years between the back end and a local table. A write goes
 * into the local row first and is then pushed by id; the outcome of that push decides the message
 * and the year handed back, and a push without a verdict leaves the local change to be sent later.
 * Reads ask the back end when there is a connection and a token, and store the years they receive.
 * The configuration built at the end gives the sync step the same parsing and formatting, plus a
 * set of listed ids that its callbacks share.
 */
#include "app/services/annees/annee_api_service.h"

#include "app/core/service_registry.h"
#include "app/data/instance_scope.h"
#include "app/database/app_database.h"
#include "app/database/daos/annee_dao.h"
#include "app/database/temporary_ids.h"
#include "app/services/http/token_source.h"
#include "app/services/rest/page_check.h"
#include "app/services/rest/row_pusher.h"
#include "app/services/session/jwt_api_service.h"
#include "app/utils/json_reader.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <QSet>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace app {

namespace {

const QString kNoEstablishmentText = QStringLiteral("Aucun établissement sélectionné");

void logAnneeLine(const QString &line)
{
    qDebug().noquote() << line;
}

RestPolicy anneePolicy()
{
    RestPolicy policy;
    policy.receiveTimeout = std::chrono::milliseconds(10000);
    return policy;
}

// Reads a count sent either as a JSON number or as text, so 3 and " 3 " agree. Null, a boolean, a
// missing key or a value that the json helpers cannot turn into an integer gives the fallback.
qint64 anneeWholeNumberOr(const QJsonValue &value, qint64 fallback)
{
    if (value.isDouble())
        return json::wholeReal(value.toDouble()).value_or(fallback);
    if (value.isString())
        return json::parseIntegerText(value.toString().trimmed()).value_or(fallback);
    return fallback;
}

// Ids are held as text here, so the number 12 and the string "12" end up equal. A string is
// returned untouched, even when empty, so having an id does not yet mean having a usable one.
std::optional<QString> anneeIdText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        if (const auto whole = json::wholeReal(value.toDouble()))
            return QString::number(*whole);
    return std::nullopt;
}

// The typed description wins unless it is blank; the `nom` column stands in for it.
QString anneeRowLabel(const QVariantMap &row)
{
    const QString description = row.value(QStringLiteral("description")).toString().trimmed();
    return description.isEmpty() ? row.value(QStringLiteral("nom")).toString() : description;
}

// Rebuilds the name from the two year columns, so "2024" and "2025" give "2024-2025" whatever
// spaces were typed around the dash. The typed form survives only in the description.
QString anneeRowName(const QVariantMap &row)
{
    return row.value(QStringLiteral("annee_precedente")).toString() + QLatin1Char('-') +
           row.value(QStringLiteral("annee_en_cours")).toString();
}

QJsonArray anneeIdArray(const QList<int> &ids)
{
    QJsonArray out;
    for (int id : ids)
        out.append(id);
    return out;
}

QJsonArray anneePercentArray(const QList<double> &values)
{
    QJsonArray out;
    for (double v : values)
        out.append(v);
    return out;
}

// The typed name: "2024 - 2025" gives 2024, 2025 and the name itself; a
// name without a dash is all three.
void applyTypedName(Annee &annee, const QString &nom)
{
    // split() returns at least one part even for an empty name, so at(0) is valid. Parts after the
    // second are dropped from the two year fields but stay in the description.
    const QStringList parts = nom.split(QLatin1Char('-'));
    annee.anneePrecedente = parts.at(0).trimmed();
    annee.anneeEnCours = parts.size() >= 2 ? parts.at(1).trimmed() : nom;
    annee.description = nom;
}

// What the back end's answer leaves out stays as it was written here; an
// activation not sent yet keeps the year active locally.
void keepLocalWhereAbsent(Annee &server, const QJsonObject &json, const QVariantMap &row)
{
    // Most tests below look for the key in the JSON and not at the parsed value, because parsing
    // fills in defaults. With 5 instalments stored here and no "nombre_tranches" in the answer,
    // the parsed year says 3, and only the missing key shows that 5 must be put back.
    const Annee local = AnneeDao::fromRow(row);
    // The establishment has no default in the parser, so an unset value is enough to tell that the
    // answer did not name one.
    if (!server.schoolId)
        server.schoolId = local.schoolId;
    if (!json.contains(QStringLiteral("modalite_paiement")))
        server.modalitePaiement = local.modalitePaiement;
    if (!json.contains(QStringLiteral("nombre_tranches")))
        server.nombreTranches = local.nombreTranches;
    if (!json.contains(QStringLiteral("pourcentages_tranches")))
        server.pourcentagesTranches = local.pourcentagesTranches;
    if (!json.contains(QStringLiteral("mois_ids")))
        server.selectedMonths = local.selectedMonths;
    if (row.value(QStringLiteral("activation_pending")).toInt() == 1)
        server.isCurrent = local.isCurrent;
}

// Compares as text first and then as a number, so a stored id of " 7 " still matches 7. A year
// without an id matches nothing.
bool anneeIdMatches(const Annee &annee, qint64 id)
{
    if (!annee.id)
        return false;
    return *annee.id == QString::number(id) || json::parseIntegerText(annee.id->trimmed()) == id;
}

} // namespace

// A null `database` selects the application's shared instance; the DAO is then built on whichever
// database was chosen.
AnneeApiService::AnneeApiService(RestContext context, AppDatabase *database, QObject *parent)
    : RestServiceBase(QStringLiteral("AnneeApiService"), anneePolicy(), std::move(context), parent)
    , m_database(database ? *database : AppDatabase::instance())
{
    m_dao = std::make_unique<AnneeDao>(m_database);
}

// Defined where annee_dao.h is included, so that m_dao can destroy a complete type.
AnneeApiService::~AnneeApiService() = default;

// Creates a service only when the registry holds none, so callers share one instance. The registry
// receives the ownership; callers get a plain reference.
AnneeApiService &AnneeApiService::ensureRegistered()
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    if (AnneeApiService *found = registry.findOrNull<AnneeApiService>())
        return *found;
    return *registry.put<AnneeApiService>(std::make_unique<AnneeApiService>());
}

// The flag is raised before client() is called, so a second call returns at once without repeating
// it.
QCoro::Task<AnneeApiService *> AnneeApiService::onInit()
{
    if (!m_initialized) {
        m_initialized = true;
        client();
    }
    co_return this;
}

// The position carries meaning: index plus one is the month number used on the wire, so the order
// must not change. The spelling must stay in lower case, because convertMonthNamesToIds lowers its
// input before the lookup.
const QStringList &AnneeApiService::monthNames()
{
    static const QStringList names{"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                   "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
    return names;
}

// " Mars " is trimmed and lowered, found at index 2 and becomes 3. A name that is not in the list,
// such as one typed without its accent, is dropped silently, so the result can be shorter than the
// input; order and duplicates are kept.
QList<int> AnneeApiService::convertMonthNamesToIds(const QStringList &names)
{
    QList<int> ids;
    for (const QString &name : names) {
        const int index = monthNames().indexOf(name.trimmed().toLower());
        if (index >= 0)
            ids << index + 1;
    }
    return ids;
}

// Ids outside 1 to 12 are dropped. That includes the 0 which parseAnneeFromApi puts in place of a
// month it cannot read.
QStringList AnneeApiService::convertMonthIdsToNames(const QList<int> &ids)
{
    QStringList names;
    for (int id : ids)
        if (id >= 1 && id <= 12)
            names << monthNames().at(id - 1);
    return names;
}

// serverPage and syncConfig share this description, so both judge the back end's rows by the same
// rules. The months and the percentages are not described here, since parseAnneeFromApi copes with
// their varying forms itself.
RowShape AnneeApiService::serverShape()
{
    return RowShape()
        .text(QStringLiteral("nom"), true)
        .integer(QStringLiteral("instance_id"))
        .integer(QStringLiteral("nombre_tranches"))
        .field(QStringLiteral("status"), RowShape::Kind::Flag)
        .text(QStringLiteral("modalite_paiement"))
        .field(QStringLiteral("created_at"), RowShape::Kind::Date)
        .field(QStringLiteral("updated_at"), RowShape::Kind::Date);
}

// Lenient by design of its defaults: a missing field does not make the year unreadable, and only
// an exception gives nullopt. A missing id is no failure either, so callers must test `id` before
// they store the result.
std::optional<Annee> AnneeApiService::parseAnneeFromApi(const QJsonObject &json)
{
    try {
        Annee annee;
        annee.id = anneeIdText(json.value(QStringLiteral("id")));
        QList<int> months;
        const QJsonValue moisIds = json.value(QStringLiteral("mois_ids"));
        // The months come as an array or as comma-separated text: [9, 10] and "9, 10" both end as
        // septembre and octobre. Entries that do not read become 0 and vanish in the conversion to
        // names.
        if (moisIds.isArray()) {
            for (const QJsonValue &item : moisIds.toArray())
                months << json::clampedInt(double(anneeWholeNumberOr(item, 0)));
        } else if (moisIds.isString()) {
            for (const QString &part : moisIds.toString().split(QLatin1Char(',')))
                months << int(json::parseIntegerText(part.trimmed()).value_or(0));
        }
        annee.selectedMonths = convertMonthIdsToNames(months);
        // A name sent as a number goes through QVariant, so 2025 becomes "2025"; null or a missing
        // key becomes an empty name.
        const QJsonValue nomValue = json.value(QStringLiteral("nom"));
        const QString nom = nomValue.isString() ? nomValue.toString() : nomValue.toVariant().toString();
        // "2024-2025" fills both year fields. A name without a dash fills only anneeEnCours here,
        // whereas applyTypedName puts such a name in both fields.
        if (!nom.isEmpty() && nom.contains(QLatin1Char('-'))) {
            const QStringList parts = nom.split(QLatin1Char('-'));
            annee.anneePrecedente = parts.at(0).trimmed();
            annee.anneeEnCours = parts.at(1).trimmed();
        } else {
            annee.anneeEnCours = nom;
        }
        annee.description = nom.isEmpty() ? QStringLiteral("Année scolaire") : nom;
        annee.schoolId = anneeIdText(json.value(QStringLiteral("instance_id")));
        const QJsonValue status = json.value(QStringLiteral("status"));
        // Only a JSON true or the number 1 marks the current year; the text "1", null or a missing
        // key does not.
        annee.isCurrent = (status.isBool() && status.toBool()) || (status.isDouble() && status.toDouble() == 1);
        const QJsonValue modalite = json.value(QStringLiteral("modalite_paiement"));
        if (modalite.isString())
            annee.modalitePaiement = modalite.toString();
        // Three instalments is also what createAnnee assumes when the caller gives no number.
        annee.nombreTranches = anneeWholeNumberOr(json.value(QStringLiteral("nombre_tranches")), 3);
        const QJsonValue percentages = json.value(QStringLiteral("pourcentages_tranches"));
        // A percentage that does not read becomes 0.0 and is not skipped, so the later ones keep
        // their place: [50, "x", 20] gives 50, 0, 20.
        if (percentages.isArray()) {
            for (const QJsonValue &item : percentages.toArray()) {
                if (item.isDouble())
                    annee.pourcentagesTranches << item.toDouble();
                else
                    annee.pourcentagesTranches
                        << json::parseDecimalText(item.toVariant().toString().trimmed()).value_or(0.0);
            }
        }
        annee.createdAt = json::dateOrNow(json.value(QStringLiteral("created_at")).toVariant());
        annee.updatedAt = json::dateOrNow(json.value(QStringLiteral("updated_at")).toVariant());
        return annee;
    } catch (const std::exception &e) {
        logAnneeLine(QStringLiteral("❌ AnneeApiService: année illisible - %1 | %2")
                         .arg(QString::fromUtf8(e.what()),
                              QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact))));
        // Returning nullopt instead of rethrowing lets the loops over a page pass over one bad
        // year and go on with the next.
        return std::nullopt;
    }
}

// Turns a year into the back end's field names, with months as numbers. Besides feeding the
// results given to callers, it shapes the row that anneeStoredYear hands to the sync step, so its
// keys must remain readable by parseAnneeFromApi. The description is not among them.
QVariantMap AnneeApiService::anneeToApiFormat(const Annee &annee)
{
    QVariantList months;
    for (int id : convertMonthNamesToIds(annee.selectedMonths))
        months << id;
    QVariantList percentages;
    for (double p : annee.pourcentagesTranches)
        percentages << p;
    QVariantMap out{{QStringLiteral("id"), annee.id ? QVariant(*annee.id) : QVariant()},
                    {QStringLiteral("nom"), annee.anneePrecedente + QLatin1Char('-') + annee.anneeEnCours},
                    {QStringLiteral("annee_precedente_id"), annee.anneePrecedente},
                    {QStringLiteral("status"), annee.isCurrent},
                    {QStringLiteral("mois_ids"), months},
                    {QStringLiteral("modalite_paiement"), annee.modalitePaiement},
                    {QStringLiteral("nombre_tranches"), annee.nombreTranches},
                    {QStringLiteral("pourcentages_tranches"), percentages},
                    {QStringLiteral("created_at"), annee.createdAt.toIso()},
                    {QStringLiteral("updated_at"), annee.updatedAt.toIso()}};
    // The key is added only when the establishment reads as an integer. Otherwise it is absent and
    // not null, and parsing the map again leaves schoolId unset.
    if (annee.schoolId)
        if (const auto instance = json::parseIntegerText(annee.schoolId->trimmed()))
            out.insert(QStringLiteral("instance_id"), *instance);
    return out;
}

// Flattens the two ways a response can arrive. An error that carries a response, such as a 422
// with its messages, counts as answered just like a success; `answered` stays false only when no
// response came at all.
QCoro::Task<AnneeApiService::Reply> AnneeApiService::call(HttpRequest request)
{
    const HttpResult result = co_await send(std::move(request));
    Reply reply;
    // Points into `result`, which lives until this coroutine ends, so everything needed later is
    // copied into `reply` before returning.
    const HttpResponse *response = nullptr;
    if (result.ok())
        response = &result.response();
    else if (result.error().response)
        response = &*result.error().response;
    if (response) {
        reply.answered = true;
        reply.status = response->status;
        reply.body = response->object();
        reply.data = reply.body.value(QStringLiteral("data"));
    }
    // Without an answer the body is empty and the flag reads as false, so the outcome below can be
    // worked out in the same way for every case.
    const bool successFlag = reply.body.value(QStringLiteral("success")).toBool();
    reply.outcome = WriteOutcome::fromAnswer(reply.answered, reply.status, successFlag, reply.body.toVariantMap());
    co_return reply;
}

// Tells the reads whether a request is worth sending. With a token source the token must not be
// empty; without any source the request goes out all the same. The writes do not come through here
// and pass only isOnline() to the push.
QCoro::Task<bool> AnneeApiService::mayAsk()
{
    if (!isOnline())
        co_return false;
    TokenSource *source = session();
    if (!source)
        co_return true;
    const QString token = co_await source->getToken();
    co_return !token.isEmpty();
}

// Three kinds of answer end the call here: a 403, a successful 200 and any other 2xx. The rest,
// such as a 500, no answer, an unreadable list or an exception while storing, falls through to the
// local rows. The search text is taken by value because the coroutine uses it after suspending.
QCoro::Task<QVariantMap> AnneeApiService::getAnnees(int perPage, int page, QString search,
                                                    std::optional<qint64> instanceId)
{
    const std::optional<qint64> instance = resolveInstanceId(instanceId);
    const bool ask = co_await mayAsk();
    if (ask) {
        try {
            QUrlQuery query = listQuery(page, perPage, search);
            if (instance)
                query.addQueryItem(QStringLiteral("instance_id"), QString::number(*instance));
            const Reply reply = co_await call(HttpRequest::get(QStringLiteral("/annees"), query));
            // A 403 must not fall through, or the caller would be shown the local years of a
            // school to which the back end has just denied access.
            if (reply.answered && reply.status == 403) {
                const QString message = reply.body.value(QStringLiteral("message")).toString();
                co_return QVariantMap{{QStringLiteral("success"), false},
                                      {QStringLiteral("message"),
                                       message.isEmpty() ? QStringLiteral("Accès refusé à cette école") : message}};
            }
            if (reply.answered && reply.status == 200 && reply.body.value(QStringLiteral("success")).toBool()) {
                // Caught at the end of this same block, so a successful answer without a list
                // leads to the local read.
                if (!reply.data.isArray())
                    throw std::runtime_error("liste des années illisible");
                for (const QJsonValue &item : reply.data.toArray()) {
                    std::optional<Annee> annee = parseAnneeFromApi(item.toObject());
                    if (!annee || !annee->id)
                        continue;
                    // The request named this establishment, so a year that does not name its own
                    // is filed under it. Local reads go by establishment and rely on that value.
                    if (!annee->schoolId && instance)
                        annee->schoolId = QString::number(*instance);
                    // The first flag is true for years that came from the back end; createAnnee
                    // and updateAnnee pass false for changes made here.
                    co_await m_dao->insertOrUpdate(*annee, true, true);
                }
                // The list is returned as it was sent, so it also holds the entries that the loop
                // above passed over without storing.
                co_return QVariantMap{{QStringLiteral("success"), true},
                                      {QStringLiteral("data"), reply.data.toArray().toVariantList()},
                                      {QStringLiteral("pagination"),
                                       reply.body.value(QStringLiteral("pagination")).toVariant()}};
            }
            // The back end answered but did not report success, so its message is returned and the
            // local rows are not read in its place.
            if (reply.answered && reply.status >= 200 && reply.status < 300) {
                const QString message = reply.body.value(QStringLiteral("message")).toString();
                co_return QVariantMap{{QStringLiteral("success"), false},
                                      {QStringLiteral("message"),
                                       message.isEmpty() ? QStringLiteral("Erreur lors de la récupération") : message}};
            }
        } catch (const std::exception &e) {
            logAnneeLine(QStringLiteral("⚠️ AnneeApiService: lecture locale après - %1").arg(QString::fromUtf8(e.what())));
        }
    }
    // The fallback stands after the try block and not in its handler, because co_await is not
    // allowed inside a catch.
    try {
        const QList<Annee> years = co_await localYears(instance, search);
        const qint64 total = years.size();
        const qint64 size = std::max(perPage, 1);
        // With 20 per page, page 3 and 45 years, the window runs from 40 to min(60, 45), which
        // gives the last five. A page or size below 1 counts as 1, and a page past the end gives
        // an empty list. The products are computed in 64 bits.
        const qint64 from = size * (std::max(page, 1) - 1);
        QVariantList data;
        for (qint64 i = from; i < std::min(size * std::max(page, 1), total); ++i)
            data << anneeToApiFormat(years.at(i));
        // Rounds up: 45 years by 20 gives (45 + 19) / 20 = 3 pages. An empty table gives 0.
        const qint64 lastPage = (total + size - 1) / size;
        co_return QVariantMap{{QStringLiteral("success"), true},
                              {QStringLiteral("data"), data},
                              {QStringLiteral("pagination"),
                               QVariantMap{{QStringLiteral("current_page"), page},
                                           {QStringLiteral("last_page"), lastPage},
                                           {QStringLiteral("per_page"), perPage},
                                           {QStringLiteral("total"), total}}}};
    } catch (const std::exception &) {
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"), QStringLiteral("Erreur lors de la lecture des données locales")}};
    }
}

// Without an establishment the list is empty; it does not widen to the years of every school. Both
// local page readers rely on this filter and count their totals after it.
QCoro::Task<QList<Annee>> AnneeApiService::localYears(std::optional<qint64> instance, QString search)
{
    QList<Annee> years;
    if (instance)
        years = co_await m_dao->ofInstance(instance);
    // The search ignores case and surrounding spaces. It looks in the rebuilt name as well as in
    // the description, so a year typed as "2024 - 2025" is found by that text and by "2024-2025".
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        co_return years;
    QList<Annee> kept;
    for (const Annee &a : years) {
        const QString name = (a.anneePrecedente + QLatin1Char('-') + a.anneeEnCours).toLower();
        if (name.contains(needle) || a.description.toLower().contains(needle) ||
            a.anneePrecedente.toLower().contains(needle) || a.anneeEnCours.toLower().contains(needle))
            kept << a;
    }
    co_return kept;
}

// Fills either `value` or `failure` and does not read local rows itself, unlike getAnnees. The
// page is checked as a whole before the first year is stored.
QCoro::Task<RestResult<Page<Annee>>> AnneeApiService::serverPage(int perPage, int page, QString search,
                                                                 std::optional<qint64> instanceId)
{
    RestResult<Page<Annee>> out;
    const std::optional<qint64> instance = resolveInstanceId(instanceId);
    const bool ask = co_await mayAsk();
    if (!ask) {
        // No answer to judge: the caller reads the local page.
        out.failure = WriteOutcome::keptOutcome().toResultMap();
        co_return out;
    }
    QUrlQuery query = listQuery(page, perPage, search);
    if (instance)
        query.addQueryItem(QStringLiteral("instance_id"), QString::number(*instance));
    const Reply reply = co_await call(HttpRequest::get(QStringLiteral("/annees"), query));
    // A page that does not read is refused whole: nothing of it is stored.
    if (reply.answered && reply.outcome.saved()) {
        if (const std::optional<QString> problem = serverShape().problemOfRows(reply.data)) {
            out.failure = PageCheck::failure(QStringLiteral("les années scolaires"), *problem, reply.status);
            co_return out;
        }
    }
    // An accepted answer whose data is not a list carries no error of its own, so it is reported
    // like a request that got no verdict. Other failures keep the outcome worked out from the
    // answer.
    if (!reply.outcome.saved() || !reply.data.isArray()) {
        out.failure = reply.answered && reply.outcome.saved() ? WriteOutcome::keptOutcome().toResultMap()
                                                              : reply.outcome.toResultMap();
        // The back end's own message has priority; this text only fills in for a 403 that came
        // without one.
        if (reply.outcome.refused() && reply.status == 403 &&
            reply.body.value(QStringLiteral("message")).toString().isEmpty())
            out.failure.insert(QStringLiteral("message"), QStringLiteral("Accès refusé à cette école"));
        co_return out;
    }
    Page<Annee> read;
    // The items returned are the years actually stored, with the establishment filled in, so an
    // entry without an id is absent from both.
    for (const QJsonValue &item : reply.data.toArray()) {
        std::optional<Annee> annee = parseAnneeFromApi(item.toObject());
        if (!annee || !annee->id)
            continue;
        if (!annee->schoolId && instance)
            annee->schoolId = QString::number(*instance);
        co_await m_dao->insertOrUpdate(*annee, true, true);
        read.items << *annee;
    }
    // A missing "pagination" reads as an empty object, and the fallbacks then describe a single
    // page: the page asked for, 1 as the last page, and as many years in total as were read.
    const QJsonObject paging = reply.body.value(QStringLiteral("pagination")).toObject();
    read.page = int(anneeWholeNumberOr(paging.value(QStringLiteral("current_page")), page));
    read.lastPage = int(anneeWholeNumberOr(paging.value(QStringLiteral("last_page")), 1));
    read.perPage = int(anneeWholeNumberOr(paging.value(QStringLiteral("per_page")), perPage));
    read.total = anneeWholeNumberOr(paging.value(QStringLiteral("total")), read.items.size());
    out.value = std::move(read);
    co_return out;
}

// Uses the same window as the local part of getAnnees but returns typed years. The bounds are
// raised to at least 1 for the reading, while `page` and `perPage` are reported as they were
// asked.
QCoro::Task<Page<Annee>> AnneeApiService::localPage(int perPage, int page, QString search,
                                                    std::optional<qint64> instanceId)
{
    const QList<Annee> years = co_await localYears(resolveInstanceId(instanceId), search);
    Page<Annee> local;
    const qint64 size = std::max(perPage, 1);
    const qint64 first = size * (std::max(page, 1) - 1);
    for (qint64 i = first; i < std::min<qint64>(size * std::max(page, 1), years.size()); ++i)
        local.items << years.at(i);
    local.total = years.size();
    local.page = page;
    local.perPage = perPage;
    local.lastPage = int((local.total + size - 1) / size);
    co_return local;
}

// Builds the answer shared by the write methods. Saved and refused prefer the back end's message
// over the given text; a change that is only kept gets `keptWhat` with a note that it will be sent
// later, and `online` changes only the wording of that note.
QVariantMap AnneeApiService::answerFor(const WriteOutcome &outcome, std::optional<Annee> stored,
                                       const QString &savedText, const QString &failedText, const QString &keptWhat,
                                       bool online) const
{
    QVariantMap result = outcome.toResultMap();
    if (outcome.saved()) {
        result.insert(QStringLiteral("message"), outcome.message.isEmpty() ? savedText : outcome.message);
    } else if (outcome.refused()) {
        QString message = outcome.message;
        // A 422 without a message is named a validation error, because the general failure text
        // would not say that the input was at fault.
        if (message.isEmpty())
            message = outcome.status == 422 ? QStringLiteral("Erreur de validation") : failedText;
        result.insert(QStringLiteral("message"), message);
    } else {
        result.insert(QStringLiteral("message"),
                      keptWhat + (online ? QStringLiteral(" (sera synchronisée plus tard)")
                                         : QStringLiteral(" (sera synchronisée quand en ligne)")));
    }
    // After a refusal the local year is left out, so that the caller does not take it for an
    // accepted one.
    if (stored && !outcome.refused())
        result.insert(QStringLiteral("data"), anneeToApiFormat(*stored));
    return result;
}

// The year is stored under a temporary id before the push, because pushStoredRow is given only the
// table and the id and not the year itself.
QCoro::Task<QVariantMap> AnneeApiService::createAnnee(std::optional<qint64> instanceId, QString nom,
                                                      QList<int> monthIds, std::optional<QString> modalitePaiement,
                                                      std::optional<qint64> nombreTranches,
                                                      std::optional<QList<double>> pourcentagesTranches)
{
    const std::optional<qint64> instance = resolveInstanceId(instanceId);
    if (!instance)
        co_return QVariantMap{{QStringLiteral("success"), false}, {QStringLiteral("message"), kNoEstablishmentText}};
    Annee annee;
    // Taken after the establishment check, so a call that ends there uses up no temporary id.
    const qint64 localId = co_await TemporaryIds::take(m_database);
    annee.id = QString::number(localId);
    applyTypedName(annee, nom);
    annee.schoolId = QString::number(*instance);
    annee.selectedMonths = convertMonthIdsToNames(monthIds);
    annee.modalitePaiement = modalitePaiement.value_or(QStringLiteral("mois"));
    annee.nombreTranches = nombreTranches.value_or(3);
    annee.pourcentagesTranches = pourcentagesTranches.value_or(QList<double>());
    co_await m_dao->insertOrUpdate(annee, false);
    // Read once, so the push and the wording of the answer go by the same state even if the
    // connection changes in between.
    const bool online = isOnline();
    const WriteOutcome outcome = co_await pushStoredRow(kTable, *annee.id, online);
    std::optional<Annee> stored = annee;
    // A saved year can now be stored under the id given by the back end, so it is read again under
    // that id. If no such row is found, the year as written above is returned.
    if (outcome.saved() && outcome.id.isValid() && !outcome.id.isNull())
        if (auto server = co_await m_dao->byId(outcome.id.toString()))
            stored = server;
    co_return answerFor(outcome, stored, QStringLiteral("Année scolaire créée avec succès"),
                        QStringLiteral("Erreur lors de la création"), QStringLiteral("Année créée localement"), online);
}

// Changes the local row first and then pushes it. Optional arguments that are not given keep the
// stored values, whereas the name and the months are replaced each time, so an empty month list
// clears the selection.
QCoro::Task<QVariantMap> AnneeApiService::updateAnnee(qint64 id, QString nom, QList<int> monthIds,
                                                      std::optional<QString> modalitePaiement,
                                                      std::optional<qint64> nombreTranches,
                                                      std::optional<QList<double>> pourcentagesTranches)
{
    std::optional<Annee> local = co_await m_dao->byId(QString::number(id));
    if (!local) {
        // The exact lookup failed, so the years of the user's establishment are compared more
        // loosely, which finds an id stored with spaces around it. The `!local` test makes the
        // first match win.
        const QList<Annee> years = co_await m_dao->ofInstance(currentUserInstanceId());
        for (const Annee &a : years)
            if (!local && anneeIdMatches(a, id))
                local = a;
    }
    if (!local)
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"), QStringLiteral("Année scolaire non trouvée localement")}};
    std::optional<qint64> instance;
    if (local->schoolId)
        instance = json::parseIntegerText(local->schoolId->trimmed());
    // The year's own establishment is put forward; when it is missing or does not read as a
    // number, resolveInstanceId starts from an empty value.
    instance = resolveInstanceId(instance);
    if (!instance)
        co_return QVariantMap{{QStringLiteral("success"), false}, {QStringLiteral("message"), kNoEstablishmentText}};
    // Starting from a copy keeps what is not edited here, such as the id, the creation date and
    // whether the year is current.
    Annee copy = *local;
    applyTypedName(copy, nom);
    copy.schoolId = QString::number(*instance);
    copy.selectedMonths = convertMonthIdsToNames(monthIds);
    copy.modalitePaiement = modalitePaiement.value_or(local->modalitePaiement);
    copy.nombreTranches = nombreTranches.value_or(local->nombreTranches);
    copy.pourcentagesTranches = pourcentagesTranches.value_or(local->pourcentagesTranches);
    copy.updatedAt = PreciseDateTime::now();
    co_await m_dao->insertOrUpdate(copy, false);
    const bool online = isOnline();
    // Pushes under the id as stored and not under the argument, since the loose match may have
    // found it written differently.
    const WriteOutcome outcome = co_await pushStoredRow(kTable, *copy.id, online);
    std::optional<Annee> stored = copy;
    QString storedId = *copy.id;
    // The outcome may name another id than the one pushed. When it names none, the row's own id
    // serves for the read below.
    if (!outcome.id.isNull() && outcome.id.isValid())
        storedId = outcome.id.toString();
    if (outcome.saved())
        if (auto server = co_await m_dao->byId(storedId))
            stored = server;
    co_return answerFor(outcome, stored, QStringLiteral("Année scolaire modifiée avec succès"),
                        QStringLiteral("Erreur lors de la modification"), QStringLiteral("Année mise à jour localement"),
                        online);
}

// The local deletion comes before the push, as for the other writes. No year is passed to
// answerFor, so none is added to the result.
QCoro::Task<QVariantMap> AnneeApiService::deleteAnnee(qint64 id)
{
    const QString text = QString::number(id);
    co_await m_dao->deleteAnnee(text);
    const bool online = isOnline();
    const WriteOutcome outcome = co_await pushStoredRow(kTable, text, online);
    QVariantMap result = answerFor(outcome, std::nullopt, QStringLiteral("Année scolaire supprimée avec succès"),
                                   QStringLiteral("Erreur lors de la suppression"),
                                   QStringLiteral("Année supprimée localement"), online);
    co_return result;
}

// Activates the year locally, pushes it, and then lets the session follow. The order matters: the
// push sends the activation only if the row already carries its marker.
QCoro::Task<QVariantMap> AnneeApiService::activeAnnee(qint64 id)
{
    const QString text = QString::number(id);
    const std::optional<Annee> local = co_await m_dao->byId(text);
    if (!local)
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"), QStringLiteral("Année scolaire non trouvée")}};
    std::optional<qint64> instance;
    if (local->schoolId)
        instance = json::parseIntegerText(local->schoolId->trimmed());
    instance = resolveInstanceId(instance);
    if (!instance)
        co_return QVariantMap{{QStringLiteral("success"), false}, {QStringLiteral("message"), kNoEstablishmentText}};
    co_await m_dao->activateAnnee(text, *instance);
    // Read back to make sure the marker was set. planAnneePush adds the activation request only
    // when it is 1, so without it the push would not ask for an activation.
    const std::optional<QVariantMap> marked = co_await m_dao->rowById(text);
    if (!marked || marked->value(QStringLiteral("activation_pending")).toInt() != 1)
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"), QStringLiteral("Erreur lors de l'activation")}};
    const bool online = isOnline();
    const WriteOutcome outcome = co_await pushStoredRow(kTable, text, online);
    QVariantMap result = answerFor(outcome, std::nullopt, QStringLiteral("Année scolaire activée avec succès"),
                                   QStringLiteral("Erreur lors de l'activation"),
                                   QStringLiteral("Année activée localement"), online);
    // A refusal ends here, before the session's school year is touched.
    if (outcome.refused())
        co_return result;
    // Only these three fields are returned, and the id as a number, not the full year that create
    // and update give.
    result.insert(QStringLiteral("data"), QVariantMap{{QStringLiteral("id"), id},
                                                      {QStringLiteral("description"), local->description},
                                                      {QStringLiteral("annee_en_cours"), local->anneeEnCours}});
    // "2024" and "2025" give "2024-2025"; a year without a previous part is shown by its
    // description.
    const QString label = local->anneePrecedente.isEmpty()
                              ? local->description
                              : local->anneePrecedente + QLatin1Char('-') + local->anneeEnCours;
    // Reached for a saved activation and for one that is only kept, so the session shows the new
    // year offline too. Without a registered session service this step is skipped.
    if (JwtApiService *jwt = ServiceRegistry::instance().findOrNull<JwtApiService>())
        co_await jwt->applyLocalAnneeScolaire(label);
    co_return result;
}

// Asks the back end directly, without the mayAsk() test and without a local fallback, so being
// offline ends in a connection error.
QCoro::Task<QVariantMap> AnneeApiService::getMonths()
{
    try {
        const Reply reply = co_await call(HttpRequest::get(QStringLiteral("/annees/months")));
        const QString message = reply.body.value(QStringLiteral("message")).toString();
        if (reply.answered && reply.status == 200 && reply.body.value(QStringLiteral("success")).toBool())
            co_return QVariantMap{{QStringLiteral("success"), true},
                                  {QStringLiteral("data"), reply.data.toVariant()}};
        if (reply.answered && reply.status >= 200 && reply.status < 300)
            co_return QVariantMap{
                {QStringLiteral("success"), false},
                {QStringLiteral("message"), message.isEmpty() ? QStringLiteral("Erreur lors de la récupération des mois") : message}};
        // An answer such as a 404 or 500 is reported with its own message if it has one; without
        // an answer the body is empty and the connection text is used.
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"),
                               reply.answered && !message.isEmpty() ? message : QStringLiteral("Erreur de connexion")}};
    } catch (...) {
        co_return QVariantMap{{QStringLiteral("success"), false}, {QStringLiteral("message"), QStringLiteral("Erreur inattendue")}};
    }
}

namespace {

// The part common to creation and update. The payment mode is sent only when the row has one.
QJsonObject anneeBaseBody(const QVariantMap &row)
{
    QJsonObject body{{QStringLiteral("nom"), anneeRowName(row)}};
    const QString modalite = row.value(QStringLiteral("modalite_paiement")).toString();
    if (!modalite.isEmpty())
        body.insert(QStringLiteral("modalite_paiement"), modalite);
    return body;
}

// Names here, numbers on the wire.
QList<int> anneeRowMonths(const QVariantMap &row)
{
    // The column holds the names joined by commas, so "septembre,octobre" gives 9 and 10, and an
    // empty column gives an empty list.
    return AnneeApiService::convertMonthNamesToIds(
        row.value(QStringLiteral("mois_ids")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts));
}

// Leaves out months, instalments and percentages that the row does not have, so the request holds
// only what was chosen.
HttpRequest anneeCreationRequest(const QVariantMap &row)
{
    QJsonObject body = anneeBaseBody(row);
    const QList<int> months = anneeRowMonths(row);
    if (!months.isEmpty())
        body.insert(QStringLiteral("selectedMonths"), anneeIdArray(months));
    if (!row.value(QStringLiteral("nombre_tranches")).isNull())
        body.insert(QStringLiteral("nombre_tranches"), row.value(QStringLiteral("nombre_tranches")).toLongLong());
    const QList<double> percentages = AnneeDao::percentagesOf(row.value(QStringLiteral("pourcentages_tranches")));
    if (!percentages.isEmpty())
        body.insert(QStringLiteral("pourcentages_tranches"), anneePercentArray(percentages));
    return HttpRequest::post(QStringLiteral("/annees"), body);
}

// Unlike a creation, sends the months and the percentages even when they are empty, so that a
// selection cleared here shows in the request and is not mistaken for an unchanged one.
HttpRequest anneeUpdateRequest(const QString &id, const QVariantMap &row)
{
    QJsonObject body = anneeBaseBody(row);
    body.insert(QStringLiteral("selectedMonths"), anneeIdArray(anneeRowMonths(row)));
    body.insert(QStringLiteral("nombre_tranches"), row.value(QStringLiteral("nombre_tranches")).toLongLong());
    body.insert(QStringLiteral("pourcentages_tranches"),
                anneePercentArray(AnneeDao::percentagesOf(row.value(QStringLiteral("pourcentages_tranches")))));
    return HttpRequest::put(QStringLiteral("/annees/") + id, body);
}

// Turns a stored row into the request for its kind of change, plus an optional follow-up. The
// label is set before the switch because every kind carries it.
QCoro::Task<std::optional<PushPlan>> planAnneePush(QVariantMap row, PushKind kind)
{
    const QString id = row.value(QStringLiteral("id")).toString().trimmed();
    PushPlan plan;
    plan.label = anneeRowLabel(row);
    switch (kind) {
    // Returns at once, so a year deleted while its activation was still waiting gets no activation
    // request after the deletion.
    case PushKind::Deletion:
        plan.request = HttpRequest::del(QStringLiteral("/annees/") + id);
        co_return plan;
    case PushKind::Update:
        plan.request = anneeUpdateRequest(id, row);
        break;
    case PushKind::Creation:
        logAnneeLine(QStringLiteral("📤 SyncService: Création de l'année %1 (ID temporaire: %2)").arg(plan.label, id));
        plan.request = anneeCreationRequest(row);
        break;
    }
    // An activation made here goes out once the year itself is accepted
    // (a created year's under the id the back end gave it).
    if (row.value(QStringLiteral("activation_pending")).toInt() == 1)
        plan.then << HttpRequest::post(QStringLiteral("/annees/") + id + QStringLiteral("/active"));
    co_return plan;
}

// The back end's answer as the row to store: what it leaves out is kept
// from the row, and an activation still to be sent stays marked.
QJsonObject anneeStoredYear(const QVariantMap &row, QJsonObject data)
{
    // An answer without a readable year or id is passed on as it came, since there is nothing to
    // merge with the row.
    std::optional<Annee> annee = AnneeApiService::parseAnneeFromApi(data);
    if (!annee || !annee->id || annee->id->isEmpty())
        return data;
    keepLocalWhereAbsent(*annee, data, row);
    QJsonObject stored = QJsonObject::fromVariantMap(AnneeApiService::anneeToApiFormat(*annee));
    // anneeToApiFormat does not write this key, so it is added here; the row writer in syncConfig
    // reads it back from the JSON.
    stored.insert(QStringLiteral("activation_pending"),
                  row.value(QStringLiteral("activation_pending")).toInt() == 1 ? 1 : 0);
    return stored;
}

// A pulled year is stored under the conflict rule, unless its local twin
// waits to be sent (a deletion too): that one keeps its values. Either way
// the back end has it.
QCoro::Task<void> storePulledAnnee(const AnneeDao *dao, std::shared_ptr<QSet<QString>> listed, QJsonObject json,
                                   bool fromServer)
{
    std::optional<Annee> annee = AnneeApiService::parseAnneeFromApi(json);
    if (!annee || !annee->id || annee->id->isEmpty())
        co_return;
    // Noted before the test for local changes, so that a year skipped below still counts as known
    // to the back end when anneeNeverConfirmed looks for it.
    listed->insert(*annee->id);
    const std::optional<QVariantMap> local = co_await dao->rowById(*annee->id);
    // A year with no local row gets an empty status, which matches none of the waiting ones, so it
    // is stored.
    const QString status = local ? local->value(QStringLiteral("sync_status")).toString() : QString();
    // A row whose change is being sent right now counts as waiting too; overwriting it would lose
    // the values that the exchange is about.
    if (status == QLatin1String("pending") || status == QLatin1String("pending_delete") ||
        status == SyncedTableConfig::inFlightStatus()) {
        logAnneeLine(QStringLiteral("⚠️ SyncService: Modifications locales non synchronisées pour l'année %1 (ID: %2)")
                         .arg(annee->description, *annee->id));
        co_return;
    }
    co_await dao->insertOrUpdate(*annee, true, fromServer);
}

// Never confirmed by the back end: an id that is not a positive number, or
// a year never synced that no pull of this step listed.
QCoro::Task<bool> anneeNeverConfirmed(std::shared_ptr<const QSet<QString>> listed, QVariantMap row)
{
    const QString id = row.value(QStringLiteral("id")).toString().trimmed();
    const auto numeric = json::parseIntegerText(id);
    // An id of "-3" is enough by itself. For "15" both other tests must hold: no sync date and no
    // mention in the pull, so a listed 15 counts as confirmed. The first test also guards the
    // dereference in the second.
    co_return !numeric || *numeric <= 0 ||
        (row.value(QStringLiteral("synced_at")).isNull() && !listed->contains(id));
}

// The answer to an activation: accepted, the back end's year is stored;
// accepted or refused, the activation is not sent again.
QCoro::Task<void> anneeActivationAnswered(const AnneeDao *dao, qint64 id, SyncExchange::Answer answer)
{
    const QString text = QString::number(id);
    if (answer.saved() && answer.data.isObject()) {
        std::optional<Annee> annee = AnneeApiService::parseAnneeFromApi(answer.data.toObject());
        // An answer without an id, or about another year, compares unequal and is not stored.
        if (annee && annee->id == text) {
            // The local row serves only to supply the establishment when the answer leaves it out.
            // If the row is gone, the answer stands in for it.
            const Annee local = (co_await dao->byId(text)).value_or(*annee);
            if (!annee->schoolId)
                annee->schoolId = local.schoolId;
            co_await dao->insertOrUpdate(*annee, true);
        }
    }
    // An answer that is neither accepted nor refused leaves the marker in place, so the activation
    // goes out again with a later push.
    if (answer.saved() || answer.refused())
        co_await dao->clearActivationPending(text);
}

} // namespace

// Describes to the sync step how years are pulled, pushed and stored. The callbacks hold a plain
// pointer to the DAO owned by this service, so the service must outlive the configuration. Each
// call makes a new set of listed ids, so one run's pull does not affect the next configuration.
TableSyncConfig AnneeApiService::syncConfig() const
{
    const AnneeDao *dao = m_dao.get();
    // The ids the back end listed to the step built on this configuration.
    auto listed = std::make_shared<QSet<QString>>();
    TableSyncConfig c;
    c.key = QStringLiteral("annees");
    c.resource = QStringLiteral("/annees");
    c.label = QStringLiteral("années scolaires");
    c.table = &dao->table();
    // The pull has to come first because it fills `listed`, which localOnly consults. Asked
    // earlier, it would take a year without a sync date for one the back end never had.
    c.pullFirst = true;
    c.pullPageSize = 50;
    c.pullNamesInstance = true;
    c.stopsRun = true;
    c.progressAtStart = 75;
    c.progressAtEnd = 95;
    c.pullLeavesPendingRows = false;
    // Both this callback and localOnly copy the shared pointer, so they work on the same set for
    // as long as either is alive.
    c.store = [dao, listed](QJsonObject json, bool fromServer) {
        return storePulledAnnee(dao, listed, std::move(json), fromServer);
    };
    c.localOnly = [listed](QVariantMap row) { return anneeNeverConfirmed(listed, std::move(row)); };
    // A year the back end once had and no longer has is refused, not made
    // again.
    c.missingOnServer = {};
    c.planPush = &planAnneePush;
    c.serverRow = &anneeStoredYear;
    // Writes on the connection it is handed and not through the DAO's awaited calls. The JSON is
    // what anneeStoredYear made, with the activation marker included; a year that does not parse
    // is not written.
    c.serverRowWriter = writerOfJson([dao](SqliteConnection &db, QJsonObject json) {
        if (const std::optional<Annee> year = parseAnneeFromApi(json))
            dao->storeServerYearOn(db, *year, json.value(QStringLiteral("activation_pending")).toInt() == 1);
    });
    // Receives the answer to the follow-up request that planAnneePush adds, which here is the
    // activation.
    c.thenAnswered = [dao](qint64 id, SyncExchange::Answer answer) {
        return anneeActivationAnswered(dao, id, std::move(answer));
    };
    // Pulled rows are described by the same shape that serverPage checks before storing.
    c.rows = serverShape();
    return c;
}

} // namespace app
