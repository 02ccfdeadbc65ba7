/*
 * Serves pages of the accounting journal from the back end and falls back to the local table when
 * offline or when the answer is not a plain success. Pages read online are also written to that
 * table, which is what the fallback later reads, with totals and trends worked out by the stats
 * calculator. The two exports share one download routine and have no local fallback. Page requests
 * and exports build their filters with the same function, so the same filters select the same
 * query items in both.
 */
#include "app/services/historiques_journaux/historique_journaux_comptable_api_service.h"

#include "app/data/instance_scope.h"
#include "app/database/app_database.h"
#include "app/database/daos/historique_journaux_comptable_dao.h"
#include "app/services/historiques_journaux/historique_journal_stats_calculator.h"
#include "app/services/rest/local_first_writes.h"
#include "app/services/sync/sync_rest_client.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <exception>

namespace app {

namespace {

// The local filter marks "no condition" by an absent value, not by an empty text. A text of blanks
// is not empty and stays a filter.
std::optional<QString> journalFilterText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Accepts a JSON number or a text holding a whole number, so 3 and "3" both give 3. Anything else
// gives none, and the caller picks its own default.
std::optional<qint64> journalPagingNumber(const QJsonObject &pagination, const char *key)
{
    const QJsonValue value = pagination.value(QLatin1String(key));
    if (value.isDouble())
        return qint64(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

// The `message` of an error document the back end sent instead of a file.
QString journalDocumentMessage(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return {};
    const QJsonValue message = document.object().value(QStringLiteral("message"));
    if (message.isNull() || message.isUndefined())
        return {};
    // A message that is not a text is converted, so a number still reaches the user. An empty
    // result makes the download use its fallback text.
    return message.isString() ? message.toString() : message.toVariant().toString();
}

// The JSON is taken by value because the coroutine may still need it after its caller has
// returned. The client and the DAO are plain pointers and must outlive the task. The establishment
// comes from the client's fence, not from the current user as in the page reads.
QCoro::Task<void> storeJournalEntry(const SyncRestClient *client, const HistoriqueJournauxComptableDao *dao,
                                    QJsonObject json)
{
    co_await dao->insertOrUpdate(HistoriqueJournauxComptable::fromJson(json), client->runFence().instanceId());
}

} // namespace

HistoriqueJournauxComptableApiService::HistoriqueJournauxComptableApiService(RestContext context, AppDatabase *database,
                                                                             QObject *parent)
    : RestServiceBase(QStringLiteral("HistoriqueJournauxComptableApiService"),
                      [] {
                          RestPolicy policy;
                          policy.connectTimeout = std::chrono::seconds(30);
                          policy.receiveTimeout = std::chrono::seconds(30);
                          // The journal's reads are not replayed after a 401.
                          policy.refreshOn401 = false;
                          return policy;
                      }(),
                      std::move(context), parent)
    , m_database(database ? *database : AppDatabase::instance())
    , m_today([] { return QDate::currentDate(); })
{
    // Made in the body because m_dao is declared before m_database: in the initializer list it
    // would be built first, from a reference not yet bound.
    m_dao = std::make_unique<HistoriqueJournauxComptableDao>(m_database);
}

// Defined here, where the DAO's full type is known; the header only declares it, and the
// unique_ptr needs the full type to delete it.
HistoriqueJournauxComptableApiService::~HistoriqueJournauxComptableApiService() = default;

QCoro::Task<HistoriqueJournauxComptableApiService *> HistoriqueJournauxComptableApiService::onInit()
{
    if (!m_initialized) {
        m_initialized = true;
        client();
    }
    co_return this;
}

HistoriqueJournauxComptableApiService &HistoriqueJournauxComptableApiService::ensureRegistered()
{
    return LocalFirstWrites::registered<HistoriqueJournauxComptableApiService>();
}

QUrlQuery HistoriqueJournauxComptableApiService::filterQuery(const Filters &filters)
{
    QUrlQuery query;
    // The account is tested for presence, not for value, so an id of 0 is still sent.
    if (filters.compteJournalierId)
        query.addQueryItem(QStringLiteral("compte_journalier_id"), QString::number(*filters.compteJournalierId));
    if (!filters.typeOperation.isEmpty())
        query.addQueryItem(QStringLiteral("type_operation"), filters.typeOperation);
    if (!filters.search.isEmpty())
        query.addQueryItem(QStringLiteral("search"), filters.search);
    if (!filters.dateDebut.isEmpty())
        query.addQueryItem(QStringLiteral("date_debut"), filters.dateDebut);
    if (!filters.dateFin.isEmpty())
        query.addQueryItem(QStringLiteral("date_fin"), filters.dateFin);
    return query;
}

QCoro::Task<HistoriqueJournauxComptableApiService::Result>
HistoriqueJournauxComptableApiService::getHistoriques(int page, int perPage, Filters filters)
{
    const int size = std::max(1, perPage);
    const int pageNumber = std::max(1, page);
    if (!isOnline())
        co_return co_await localHistoriques(pageNumber, size, std::move(filters));
    QUrlQuery query = filterQuery(filters);
    query.addQueryItem(QStringLiteral("page"), QString::number(pageNumber));
    query.addQueryItem(QStringLiteral("per_page"), QString::number(size));
    HttpRequest request = HttpRequest::get(kResource, query);
    // Error statuses up to 599 come back as ordinary responses, so the status has to be checked
    // below.
    request.withAccept(AcceptPolicy::Below600);
    const HttpResult answer = co_await send(std::move(request));
    // This points into the answer, which must therefore stay alive as long as the response is
    // read.
    const HttpResponse *response = answer.ok() ? &answer.response() : nullptr;
    const QJsonObject body = response ? response->object() : QJsonObject();
    // Success must be the JSON value true: a missing field, 1 or "true" sends the call to the
    // local table, like a failed request or a status other than 200. The filters are moved only on
    // these early exits, so they are still whole here.
    if (!response || response->status != 200 || body.value(QStringLiteral("success")) != QJsonValue(true))
        co_return co_await localHistoriques(pageNumber, size, std::move(filters));
    Result result;
    // Read once before the loop, so that the whole page is stored under one establishment even if
    // the session changes while a write is awaited.
    const auto instanceId = currentUserInstanceId();
    for (const QJsonValue &item : body.value(QStringLiteral("data")).toArray()) {
        if (!item.isObject())
            continue;
        const HistoriqueJournauxComptable entry = HistoriqueJournauxComptable::fromJson(item.toObject());
        result.items.append(entry);
        // The entry is already in the result, so a failed local write is logged and costs neither
        // this entry nor the rest of the page.
        try {
            co_await m_dao->insertOrUpdate(entry, instanceId);
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("⚠️ HistoriqueJournauxComptableApiService: sauvegarde locale échouée - ") +
                                      QString::fromUtf8(e.what());
        }
    }
    const QJsonObject pagination = body.value(QStringLiteral("pagination")).toObject();
    // Each missing or unreadable number falls back to what was asked for or received. The total
    // then becomes the count of items on this page, and the last page is held at 1 or more.
    result.currentPage = int(journalPagingNumber(pagination, "current_page").value_or(pageNumber));
    result.lastPage = int(std::max<qint64>(1, journalPagingNumber(pagination, "last_page").value_or(1)));
    result.perPage = int(journalPagingNumber(pagination, "per_page").value_or(size));
    result.total = journalPagingNumber(pagination, "total").value_or(result.items.size());
    result.from = journalPagingNumber(pagination, "from");
    result.to = journalPagingNumber(pagination, "to");
    const QJsonValue stats = body.value(QStringLiteral("stats"));
    if (stats.isObject())
        result.stats = HistoriqueJournauxStats::fromJson(stats.toObject());
    co_return result;
}

QCoro::Task<HistoriqueJournauxComptableApiService::Result>
HistoriqueJournauxComptableApiService::localHistoriques(int page, int perPage, Filters filters)
{
    // Clamped again because this method is public and can be called directly; a size of 0 would
    // divide by zero in the last page computation.
    const int size = std::max(1, perPage);
    const int pageNumber = std::max(1, page);
    HistoriqueJournauxComptableDao::Filter filter;
    filter.compteJournalierId = filters.compteJournalierId;
    filter.dateDebut = journalFilterText(filters.dateDebut);
    filter.dateFin = journalFilterText(filters.dateFin);
    filter.instanceId = currentUserInstanceId();
    filter.search = journalFilterText(filters.search);
    filter.typeOperation = journalFilterText(filters.typeOperation);
    QList<HistoriqueJournauxComptableDao::Line> lines;
    Result result;
    result.fromCache = true;
    result.currentPage = pageNumber;
    result.perPage = size;
    // Widened before multiplying, so a large page number cannot overflow an int. Page 3 with a
    // size of 50 starts at index 100.
    const qint64 start = qint64(pageNumber - 1) * size;
    if (filter.search) {
        // The search reads the embedded account and user: whole movements.
        const QList<HistoriqueJournauxComptable> all = co_await m_dao->getAll(filter);
        lines.reserve(all.size());
        // The calculator does not use the id, so 0 can stand in for a missing one.
        for (const HistoriqueJournauxComptable &entry : all)
            lines.append({entry.id.value_or(0), entry.typeOperation, entry.montant, entry.createdAt});
        if (start < all.size())
            result.items = all.mid(start, size);
    } else {
        // Without a search, light lines of the whole selection are enough for the totals, and full
        // movements are loaded for the asked page only. A page past the end has no items but keeps
        // the full totals.
        lines = co_await m_dao->lines(filter);
        if (start < lines.size()) {
            QList<qint64> ids;
            for (qsizetype i = start; i < std::min<qsizetype>(lines.size(), start + size); ++i)
                ids.append(lines.at(i).id);
            result.items = co_await m_dao->byIds(ids);
        }
    }
    result.total = lines.size();
    // Rounds up: 101 movements at 50 a page give 150 / 50 = 3 pages. An empty table gives 0,
    // raised to 1, and the upper limit keeps the value within an int.
    result.lastPage = int(std::clamp<qint64>((result.total + size - 1) / size, 1, 999999));
    // Computed from all selected lines, not from the page, so the figures stay the same while the
    // user turns pages.
    result.stats = HistoriqueJournalStatsCalculator::compute(lines, filter.dateDebut, filter.dateFin, m_today());
    co_return result;
}

QCoro::Task<HistoriqueJournauxComptableApiService::Download>
HistoriqueJournauxComptableApiService::downloadPdfExport(Filters filters)
{
    if (!isOnline())
        co_return Download{false, {}, QStringLiteral("Connexion requise pour exporter PDF")};
    co_return co_await download(std::move(filters), kResource + QStringLiteral("/export-pdf"),
                                QStringLiteral("Erreur lors de l'export PDF"));
}

QCoro::Task<HistoriqueJournauxComptableApiService::Download>
HistoriqueJournauxComptableApiService::downloadExcelExport(Filters filters)
{
    if (!isOnline())
        co_return Download{false, {}, QStringLiteral("Connexion requise pour exporter Excel")};
    co_return co_await download(std::move(filters), kResource + QStringLiteral("/export-excel"),
                                QStringLiteral("Erreur lors de l'export Excel"));
}

// Every failure comes back as a Download with a message, exceptions included. The back end's own
// message is preferred, and the fallback is used when there is none.
QCoro::Task<HistoriqueJournauxComptableApiService::Download>
HistoriqueJournauxComptableApiService::download(Filters filters, QString resource, QString fallback)
{
    try {
        HttpRequest request = HttpRequest::get(resource, filterQuery(filters));
        request.withAccept(AcceptPolicy::Below600);
        // Replaces the 30 seconds set in the constructor for this request alone, as an export can
        // take longer than a page.
        request.withTimeout(std::chrono::seconds(120));
        const HttpResult answer = co_await send(std::move(request));
        // Unlike the page read, this also takes the response of a failed answer, so that its
        // message can be shown. It can be null, which is why it is tested before the message is
        // read.
        const HttpResponse *response = answer.anyResponse();
        if (answer.ok() && response->status == 200) {
            // A JSON error document is never handed on as the export.
            const QByteArray trimmed = response->body.trimmed();
            // The header test looks for a part of the value, so a trailing charset does not hide
            // the type. The first character catches JSON sent under another type. The trimmed copy
            // serves this test only; the export is returned byte for byte.
            const bool jsonDocument =
                QString::fromLatin1(response->header("content-type")).contains(QLatin1String("application/json"),
                                                                                Qt::CaseInsensitive) ||
                (!trimmed.isEmpty() && trimmed.front() == '{');
            if (!jsonDocument)
                co_return Download{true, response->body, QString()};
        }
        const QString message = response ? journalDocumentMessage(response->body) : QString();
        co_return Download{false, {}, message.isEmpty() ? fallback : message};
    } catch (const std::exception &e) {
        co_return Download{false, {}, QStringLiteral("Erreur inattendue: ") + QString::fromUtf8(e.what())};
    }
}

CacheSyncConfig HistoriqueJournauxComptableApiService::syncConfig(const SyncRestClient &client) const
{
    const SyncRestClient *runClient = &client;
    const HistoriqueJournauxComptableDao *dao = m_dao.get();
    CacheSyncConfig c;
    c.key = kTable;
    c.label = QStringLiteral("historiques journaux comptables");
    c.resource = kResource;
    c.pageSize = 100;
    c.maxPages = 1;
    // The callback holds raw pointers to the run's client and to this service's DAO, so both must
    // outlive the configuration.
    c.store = [runClient, dao](QJsonObject json) { return storeJournalEntry(runClient, dao, std::move(json)); };
    c.module = QStringLiteral("historiques journaux");
    return c;
}

} // namespace app
