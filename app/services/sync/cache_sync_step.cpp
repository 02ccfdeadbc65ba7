/*
 * Keeps a local copy of a back-end list up to date by reading its pages and passing the items to
 * the store function of its configuration. run() holds the fence and turns the outcome into a step
 * result, while fetch() does the requests, the shape check and the storing. They share
 * m_unreadable, which fetch() sets when a page does not fit the expected rows. The cacheStep
 * functions wrap such an object as a SyncStep.
 */
#include "app/services/sync/cache_sync_step.h"

#include "app/services/rest/api_envelope.h"
#include "app/services/rest/page_check.h"
#include "app/services/rest/paged_read.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/sync/sync_exchange.h"
#include "app/services/sync/sync_log_texts.h"
#include "app/services/sync/sync_rest_client.h"
#include "app/services/sync/sync_service.h"

#include <QJsonArray>

#include <stdexcept>

namespace app {

CacheSyncStep::CacheSyncStep(CacheSyncConfig config, SyncService &service, SyncRestClient &client)
    : m_config(std::move(config))
    , m_service(service)
    , m_client(client)
{
}

// Standard exceptions from fetch() end here: they are logged and, if a module is named, entered in
// the failure log. Only an unreadable page under a still valid fence yields a failed result;
// otherwise the fence decides.
QCoro::Task<SyncStepResult> CacheSyncStep::run(SyncFence fence)
{
    m_fence = std::move(fence);
    // Cleared because the object can run again, and an old message would fail the new run.
    m_unreadable.reset();
    m_service.setStatus(QStringLiteral("syncing_") + m_config.key);
    SyncExchange::log(SyncLogTexts::line(SyncLogEvent::Start, m_config.key, m_config.label));
    try {
        co_await fetch();
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::End, m_config.key, m_config.label));
    } catch (const std::exception &e) {
        const QString error = SyncExchange::errorText(e);
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::Failed, m_config.key, m_config.label).arg(error));
        if (!m_config.module.isEmpty())
            m_service.logSyncFailure(QStringLiteral("Erreur module ") + m_config.module, m_config.key, error);
    }
    if (m_unreadable && m_fence.stillValid())
        co_return SyncStepResult::failed(*m_unreadable);
    co_return SyncStepResult::after(m_fence);
}

// Returns the number of items stored. The early returns skip complete, so a partial listing does
// not lead to removals.
QCoro::Task<int> CacheSyncStep::fetch()
{
    SyncExchange::log(SyncLogTexts::line(SyncLogEvent::PullStart, m_config.key, m_config.label));
    const auto instanceId = m_fence.instanceId();
    int count = 0;
    QSet<qint64> ids;
    bool whole = false;
    for (int page = 1; page <= m_config.maxPages; ++page) {
        QUrlQuery query;
        // With a page size of 0 the query carries no paging parameters, and the loop ends after
        // its first answer.
        if (m_config.pageSize > 0)
            query = RestServiceBase::listQuery(page, m_config.pageSize);
        for (const auto &[name, value] : m_config.query)
            query.addQueryItem(name, value);
        if (m_config.withInstance && instanceId)
            query.addQueryItem(QStringLiteral("instance_id"), QString::number(*instanceId));
        const HttpResult result = co_await m_client.request(HttpRequest::get(m_config.resource, query));
        const HttpResponse *response = result.anyResponse();
        const ApiEnvelope envelope = response ? ApiEnvelope::fromResponse(*response) : ApiEnvelope();
        // A list that cannot be had leaves the stored copy as it is.
        if (result.ok() && response->status == 200 && (!envelope.isObject() || envelope.successFlag())) {
            // A document answer is one item; anything else is a list.
            const QJsonValue data = envelope.data();
            // Checked before the first item is stored, so a page that does not fit adds nothing;
            // items from earlier pages stay.
            const std::optional<QString> problem =
                !envelope.isObject() ? PageCheck::listProblem(*response, m_config.rows)
                : data.isObject()    ? m_config.rows.problemOf(data, 1)
                                     : m_config.rows.problemOfRows(data);
            if (problem) {
                m_unreadable = PageCheck::unreadable(m_config.label);
                SyncExchange::log(QStringLiteral("❌ SyncService: %1 - %2").arg(*m_unreadable, *problem));
                co_return count;
            }
        }
        // An answer that is missing or refused ends the read without an exception and without
        // setting m_unreadable, so it alone does not fail the step. No response is logged as HTTP
        // 0.
        if (!result.ok() || response->status != 200 || !envelope.successFlag()) {
            SyncExchange::log(SyncLogTexts::line(SyncLogEvent::PullFailed, m_config.key, m_config.label)
                                  .arg(QStringLiteral("HTTP %1").arg(response ? response->status : 0)));
            co_return count;
        }
        const QJsonValue data = envelope.data();
        QJsonArray items;
        if (data.isArray())
            items = data.toArray();
        else if (data.isObject())
            items.append(data);
        for (const QJsonValue &item : std::as_const(items)) {
            if (!item.isObject())
                continue;
            const QJsonObject json = item.toObject();
            // Outside the try below, so a failure raised here ends the whole read instead of being
            // logged as one bad item.
            m_fence.ensureValid();
            try {
                co_await m_config.store(json);
                ++count;
                if (const auto id = SyncExchange::jsonId(json.value(QStringLiteral("id"))))
                    ids.insert(*id);
            } catch (const std::exception &e) {
                SyncExchange::log(SyncLogTexts::line(SyncLogEvent::ParseFailed, m_config.key, m_config.label)
                                      .arg(SyncExchange::errorText(e)));
            }
        }
        // Only reaching the end of the list sets whole. With maxPages 1 and three pages, page 1 is
        // stored, the loop runs out and complete is not called.
        if (m_config.pageSize <= 0 || !PagedRead::hasNext(page, envelope.pagination())) {
            whole = true;
            break;
        }
    }
    if (whole && m_config.complete) {
        m_fence.ensureValid();
        co_await m_config.complete(ids);
    }
    SyncExchange::log(SyncLogTexts::line(SyncLogEvent::Pulled, m_config.key, m_config.label).arg(count));
    co_return count;
}

// Keeps only a pointer, so the step object must outlive the SyncStep made here.
SyncStep cacheStep(const QString &name, CacheSyncStep &step)
{
    CacheSyncStep *raw = &step;
    SyncStep made;
    made.name = name;
    made.run = [raw](SyncFence fence) { return raw->run(std::move(fence)); };
    return made;
}

// Asks current for the object at each run rather than now, so it may be created or replaced
// between runs. The object it returns must live until that run's task has finished.
SyncStep cacheStep(const QString &name, std::function<CacheSyncStep &()> current)
{
    SyncStep made;
    made.name = name;
    made.run = [current](SyncFence fence) { return current().run(std::move(fence)); };
    return made;
}

} // namespace app
