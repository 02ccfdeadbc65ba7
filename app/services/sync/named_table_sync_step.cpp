#include "app/services/sync/sync_exchange.h"
#include "app/services/sync/named_table_sync_step.h"
#include "app/services/sync/sync_log_texts.h"

#include "app/database/daos/synced_table.h"
#include "app/services/sync/sync_service.h"
#include "app/data/instance_scope.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

namespace app {

namespace {


QString what(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

NamedTableSyncStep::NamedTableSyncStep(StructureSyncSupport &support, Config config)
    : m_support(support)
    , m_config(std::move(config))
{
}

QCoro::Task<void> NamedTableSyncStep::run()
{
    SyncService &service = m_support.service();
    const Texts &t = m_config.texts;
    try {
        service.setProgress(99);
        service.setStatus(QStringLiteral("syncing_") + m_config.key);
        SyncExchange::log(logLine(SyncLogEvent::Start));
        service.setStatus(QStringLiteral("pulling_") + m_config.key);
        co_await pull();
        service.setStatus(QStringLiteral("pushing_") + m_config.key);
        co_await push();
        SyncExchange::log(logLine(SyncLogEvent::End));
    } catch (const std::exception &e) {
        SyncExchange::log(logLine(SyncLogEvent::Failed).arg(what(e)));
        throw;
    }
}

QCoro::Task<void> NamedTableSyncStep::pull()
{
    m_fence = m_support.runFence();
    const Texts &t = m_config.texts;
    if (!m_support.isOnline()) {
        SyncExchange::log(t.pullOffline);
        co_return;
    }
    const bool signedIn = co_await m_support.hasToken();
    if (!signedIn) {
        SyncExchange::log(t.pullNoToken);
        co_return;
    }
    SyncExchange::log(logLine(SyncLogEvent::PullStart));
    const auto instanceId = m_fence.instanceId();
    int count = 0;
    try {
        for (int page = 1;; ++page) {
            const QUrlQuery query = StructureSyncSupport::pageQuery(page, instanceId, true);
            const auto answer = co_await m_support.send("GET", m_config.resource, {}, query);
            if (!answer.saved())
                break;
            const QJsonArray items = answer.data.toArray();
            for (const QJsonValue &item : items) {
                try {
                    const QJsonObject json = item.toObject();
                    if (!SyncExchange::jsonId(json.value(QStringLiteral("id"))))
                        continue;
                    // No twin test: the conflict rule keeps rows with local work.
                    m_fence.ensureValid();
                    co_await m_config.store(json, true);
                    ++count;
                } catch (const std::exception &e) {
                    SyncExchange::log(t.parseError.arg(what(e)));
                }
            }
            if (page >= answer.lastPage())
                break;
        }
        SyncExchange::log(logLine(SyncLogEvent::Pulled).arg(count));
    } catch (const std::exception &e) {
        SyncExchange::log(logLine(SyncLogEvent::PullFailed).arg(what(e)));
    }
}

QCoro::Task<void> NamedTableSyncStep::push()
{
    m_fence = m_support.runFence();
    const Texts &t = m_config.texts;
    try {
        const auto deletions = co_await m_config.table->pendingRows(true, m_fence.instanceId());
        SyncExchange::log(logLine(SyncLogEvent::DeletionsToSend).arg(deletions.size()));
        for (const QVariantMap &row : deletions)
            co_await pushDeletion(row);
        const auto waiting = co_await m_config.table->pendingRows(false, m_fence.instanceId());
        const auto changes = SyncExchange::readyToSend(m_config.table->config().table, waiting);
        SyncExchange::log(logLine(SyncLogEvent::ChangesToSend).arg(changes.size()));
        for (const QVariantMap &row : changes)
            co_await pushChange(row);
    } catch (const std::exception &e) {
        SyncExchange::log(logLine(SyncLogEvent::PushFailed).arg(what(e)));
    }
}

QCoro::Task<void> NamedTableSyncStep::pushDeletion(QVariantMap row)
{
    const Texts &t = m_config.texts;
    const QString &table = m_config.table->config().table;
    try {
        const qint64 id = SyncExchange::idOf(row.value(QStringLiteral("id")));
        const bool localOnly = co_await m_config.table->isLocalOnly(id);
        if (id < 0 || localOnly) {
            co_await m_config.table->deletePermanently(id);
            SyncExchange::log(t.localDeleted.arg(id));
            co_return;
        }
        if (id < 1)
            co_return;
        const auto answer = co_await m_support.send("DELETE", m_config.resource + QLatin1Char('/') + QString::number(id));
        // Gone on the server already: the deletion holds.
        if (answer.saved() || answer.status == 404) {
            co_await m_config.table->markAsSynced(id);
            SyncExchange::log(t.deleted.arg(id));
        } else if (answer.refused()) {
            co_await m_support.refuse(table, id, row.value(QString::fromUtf8("nom")).toString(), m_config.key, answer);
        }
    } catch (const std::exception &e) {
        SyncExchange::log(t.deleteError.arg(what(e)));
    }
}

QCoro::Task<void> NamedTableSyncStep::pushChange(QVariantMap row)
{
    const Texts &t = m_config.texts;
    const QString nom = row.value(QStringLiteral("nom")).toString();
    try {
        const qint64 id = SyncExchange::idOf(row.value(QStringLiteral("id")));
        const bool localOnly = co_await m_config.table->isLocalOnly(id);
        if (id <= 0 || localOnly) {
            co_await createOrLink(row, id);
            co_return;
        }
        QJsonObject body;
        body.insert(QStringLiteral("nom"), nom);
        const QString path = m_config.resource + QLatin1Char('/') + QString::number(id);
        const auto answer = co_await m_support.send("PUT", path, body);
        if (answer.saved()) {
            co_await m_config.table->markAsSynced(id);
            SyncExchange::log(t.updated.arg(nom, QString::number(id)));
        } else if (answer.unanswered()) {
            SyncExchange::log(t.waiting.arg(nom));
        } else if (answer.status == 404) {
            SyncExchange::log(t.absent.arg(nom, QString::number(id)));
            co_await createOrLink(row, id);
        } else {
            SyncExchange::log(t.updateFailed.arg(nom, answer.message()));
            if (answer.refused())
                co_await m_support.refuse(m_config.table->config().table, id, nom, m_config.key, answer);
        }
    } catch (const std::exception &e) {
        SyncExchange::log(t.rowError.arg(nom, what(e)));
    }
}

bool NamedTableSyncStep::nameTaken(const StructureSyncSupport::Answer &answer)
{
    if (answer.status == 422)
        return true;
    const QJsonValue errors = answer.body.value(QStringLiteral("errors"));
    const QString errorText = errors.isObject() ? QString::fromUtf8(QJsonDocument(errors.toObject()).toJson())
                              : errors.isArray() ? QString::fromUtf8(QJsonDocument(errors.toArray()).toJson())
                                                 : errors.toVariant().toString();
    const QString message = answer.message().toLower();
    return errorText.toLower().contains(QLatin1String("nom")) || message.contains(QLatin1String("unique")) ||
           message.contains(QStringLiteral("déjà"));
}

QCoro::Task<QJsonObject> NamedTableSyncStep::findServerRowByNom(QString nom)
{
    const QString wanted = nom.trimmed().toLower();
    try {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("page"), QStringLiteral("1"));
        query.addQueryItem(QStringLiteral("per_page"), QStringLiteral("100"));
        query.addQueryItem(QStringLiteral("search"), nom);
        if (const auto instanceId = m_support.runFence().instanceId())
            query.addQueryItem(QStringLiteral("instance_id"), QString::number(*instanceId));
        const auto answer = co_await m_support.send("GET", m_config.resource, {}, query);
        if (!answer.saved())
            co_return QJsonObject();
        for (const QJsonValue &item : answer.data.toArray()) {
            const QJsonObject json = item.toObject();
            if (json.value(QStringLiteral("nom")).toString().trimmed().toLower() == wanted)
                co_return json;
        }
    } catch (const std::exception &) {
    }
    co_return QJsonObject();
}

QCoro::Task<void> NamedTableSyncStep::adopt(QVariantMap row, qint64 localId, QJsonObject server)
{
    // A row without an id of its own has nothing to mark synced.
    if (localId == 0 && !SyncExchange::jsonId(server.value(QStringLiteral("id"))))
        co_return;
    const QJsonValue instanceId = QJsonValue::fromVariant(row.value(QStringLiteral("instance_id")));
    co_await m_support.adoptServerRow(*m_config.table, localId, server, instanceId, m_config.write);
}

QCoro::Task<void> NamedTableSyncStep::createOrLink(QVariantMap row, qint64 localId)
{
    const Texts &t = m_config.texts;
    const QString nom = row.value(QStringLiteral("nom")).toString();
    QJsonObject body{{QStringLiteral("nom"), nom}};
    if (!row.value(QStringLiteral("instance_id")).isNull())
        body.insert(QStringLiteral("instance_id"), SyncExchange::idOf(row.value(QStringLiteral("instance_id"))));
    const auto answer = co_await m_support.send("POST", m_config.resource, body);
    if (answer.saved()) {
        co_await adopt(row, localId, answer.data.toObject());
        SyncExchange::log(t.created.arg(nom, QString::number(localId)));
        co_return;
    }
    if (answer.unanswered()) {
        SyncExchange::log(t.createWaiting.arg(nom));
        co_return;
    }
    if (m_config.linkByName && nameTaken(answer)) {
        SyncExchange::log(t.linking.arg(nom));
        const QJsonObject server = co_await findServerRowByNom(nom);
        const auto serverId = SyncExchange::jsonId(server.value(QStringLiteral("id")));
        if (serverId && localId != 0) {
            co_await adopt(row, localId, server);
            SyncExchange::log(t.linked.arg(nom, QString::number(*serverId)));
            co_return;
        }
    }
    SyncExchange::log(t.createFailed.arg(nom, answer.message()));
    if (answer.refused() && localId != 0)
        co_await m_support.refuse(m_config.table->config().table, localId, nom, m_config.key, answer);
}

} // namespace app
