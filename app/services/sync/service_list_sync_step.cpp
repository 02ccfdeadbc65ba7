#include "app/services/sync/service_list_sync_step.h"

#include "app/database/daos/synced_table.h"
#include "app/services/sync/sync_service.h"

#include <QJsonArray>

#include <stdexcept>

namespace app {

namespace {

} // namespace

ServiceListSyncStep::ServiceListSyncStep(StructureSyncSupport &support, Config config)
    : m_support(support)
    , m_config(std::move(config))
{
}

QString ServiceListSyncStep::labelOf(const QVariantMap &row) const
{
    const QString titre = row.value(QStringLiteral("titre")).toString().trimmed();
    return titre.isEmpty() ? QStringLiteral("#") + row.value(QStringLiteral("id")).toString() : titre;
}

QCoro::Task<void> ServiceListSyncStep::run()
{
    try {
        m_support.service().setStatus(QStringLiteral("pushing_") + m_config.key);
        co_await push();
        if (m_support.isOnline()) {
            m_support.service().setStatus(QStringLiteral("pulling_") + m_config.key);
            co_await pull();
        }
        SyncExchange::log(m_config.doneLine);
    } catch (const std::exception &e) {
        SyncExchange::log(m_config.errorLine.arg(QString::fromUtf8(e.what())));
    }
}

QCoro::Task<void> ServiceListSyncStep::push()
{
    m_fence = m_support.runFence();
    const auto deletions = co_await m_config.table->pendingRows(true, m_fence.instanceId());
    for (const QVariantMap &row : deletions)
        co_await pushDeletion(row);
    const auto waiting = co_await m_config.table->pendingRows(false, m_fence.instanceId());
    const auto changes = SyncExchange::readyToSend(m_config.table->config().table, waiting);
    for (const QVariantMap &row : changes)
        co_await pushChange(row);
}

QCoro::Task<void> ServiceListSyncStep::pushDeletion(QVariantMap row)
{
    const qint64 id = SyncExchange::idOf(row.value(QStringLiteral("id")));
    const bool localOnly = co_await m_config.table->isLocalOnly(id);
    if (id < 0 || localOnly) {
        co_await m_config.table->deletePermanently(id);
        co_return;
    }
    if (id < 1)
        co_return;
    const auto answer = co_await m_support.send("DELETE", m_config.resource + QLatin1Char('/') + QString::number(id));
    if (answer.saved() || answer.status == 404)
        co_await m_config.table->markAsSynced(id);
    else if (answer.refused())
        co_await m_support.refuse(m_config.table->config().table, id, labelOf(row), m_config.key, answer);
}

QCoro::Task<void> ServiceListSyncStep::pushChange(QVariantMap row)
{
    const qint64 id = SyncExchange::idOf(row.value(QStringLiteral("id")));
    QJsonObject body;
    for (const QString &field : std::as_const(m_config.fields)) {
        const QVariant value = row.value(field);
        QJsonValue json(QJsonValue::Null);
        if (!value.isNull())
            json = QJsonValue::fromVariant(value);
        body.insert(field, json);
    }
    const bool localOnly = co_await m_config.table->isLocalOnly(id);
    if (id <= 0 || localOnly) {
        co_await create(row, id, body);
        co_return;
    }
    const auto answer = co_await m_support.send("PUT", m_config.resource + QLatin1Char('/') + QString::number(id), body);
    if (answer.saved()) {
        co_await m_config.table->markAsSynced(id);
    } else if (answer.status == 404) {
        // Gone from the back end: made again under the same local id.
        co_await create(row, id, body);
    } else if (answer.refused()) {
        co_await m_support.refuse(m_config.table->config().table, id, labelOf(row), m_config.key, answer);
    }
}

QCoro::Task<void> ServiceListSyncStep::create(QVariantMap row, qint64 localId, QJsonObject body)
{
    const auto answer = co_await m_support.send("POST", m_config.resource, body);
    if (answer.refused()) {
        co_await m_support.refuse(m_config.table->config().table, localId, labelOf(row), m_config.key, answer);
        co_return;
    }
    if (!answer.saved())
        co_return;
    const QJsonValue instanceId = QJsonValue::fromVariant(row.value(QStringLiteral("instance_id")));
    co_await m_support.adoptServerRow(*m_config.table, localId, answer.data.toObject(), instanceId, m_config.write);
}

QCoro::Task<void> ServiceListSyncStep::pull()
{
    m_fence = m_support.runFence();
    for (int page = 1;; ++page) {
        QUrlQuery query;
        if (page > 1)
            query.addQueryItem(QStringLiteral("page"), QString::number(page));
        const auto answer = co_await m_support.send("GET", m_config.resource, {}, query);
        if (!answer.saved())
            co_return;
        const QJsonArray items = answer.data.toArray();
        for (const QJsonValue &item : items) {
            const QJsonObject json = item.toObject();
            if (!SyncExchange::jsonId(json.value(QStringLiteral("id"))))
                continue;
            m_fence.ensureValid();
            co_await m_config.store(json, true);
        }
        if (page >= answer.lastPage())
            co_return;
    }
}

} // namespace app
