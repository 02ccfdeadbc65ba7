#include "app/services/sync/frais_fourniture_sync_step.h"

#include "app/database/daos/frais_fourniture_dao.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/sync/sync_service.h"
#include "app/data/instance_scope.h"

#include <stdexcept>

namespace app {

namespace {

const QString kFraisFournitureResource = QStringLiteral("/frais-fournitures");
constexpr int kFraisFourniturePageSize = 50;

// A record the step can write: one that carries its id.
std::optional<FraisFourniture> parseFromApi(const QVariant &data)
{
    if (data.typeId() != QMetaType::QVariantMap || data.toMap().isEmpty())
        return std::nullopt;
    FraisFourniture fee = FraisFourniture::fromMap(data.toMap());
    if (!fee.id)
        return std::nullopt;
    return fee;
}

QJsonObject bodyOf(const FraisFourniture &fee)
{
    return {{QStringLiteral("nom"), fee.nom},
            {QStringLiteral("montant"), fee.montant},
            {QStringLiteral("statut"), fee.statut},
            {QStringLiteral("annee_id"), fee.anneeId ? QJsonValue(*fee.anneeId) : QJsonValue(QJsonValue::Null)}};
}

} // namespace

FraisFournitureSyncStep::FraisFournitureSyncStep(SyncService &service, SyncRestClient &client,
                                                 const FraisFournitureDao &dao)
    : m_service(service)
    , m_dao(dao)
    , m_exchange(service, client, dao.table(), QStringLiteral("frais_fournitures"),
                 QStringLiteral("la synchronisation des frais de fournitures"))
{
}

QCoro::Task<void> FraisFournitureSyncStep::syncFraisFournitures()
{
    try {
        m_service.setStatus(QStringLiteral("syncing_frais_fournitures"));
        co_await pushLocalFraisFournitures();
        co_await pullServerFraisFournitures();
        SyncExchange::log(QStringLiteral("✅ SyncService: Synchronisation frais fournitures terminée"));
    } catch (const std::exception &e) {
        SyncExchange::log(QStringLiteral("❌ SyncService: Erreur sync frais fournitures - ") + SyncExchange::errorText(e));
        throw;
    }
}

QCoro::Task<void> FraisFournitureSyncStep::pushLocalFraisFournitures()
{
    try {
        const QList<QVariantMap> deletions = co_await m_exchange.pendingRows(true);
        for (const QVariantMap &row : deletions)
            co_await pushDeletion(row);
        const QList<QVariantMap> changes = co_await m_exchange.pendingRows(false);
        for (const QVariantMap &row : changes)
            co_await pushChange(row);
    } catch (const std::exception &e) {
        SyncExchange::log(QStringLiteral("❌ SyncService: Erreur push frais fournitures - ") + SyncExchange::errorText(e));
    }
}

QCoro::Task<void> FraisFournitureSyncStep::pushDeletion(QVariantMap row)
{
    try {
        co_await m_exchange.pushDeletion(kFraisFournitureResource, row, row.value(QStringLiteral("nom")).toString());
    } catch (const std::exception &e) {
        SyncExchange::log(QStringLiteral("❌ SyncService: Erreur delete frais fourniture - ") + SyncExchange::errorText(e));
    }
}

QCoro::Task<void> FraisFournitureSyncStep::pushChange(QVariantMap row)
{
    const qint64 id = SyncExchange::idOf(row.value(QStringLiteral("id")));
    QString nom = row.value(QStringLiteral("nom")).toString();
    try {
        const FraisFourniture local = FraisFournitureDao::fromRow(row);
        nom = local.nom;
        const bool update = co_await m_exchange.isOnServer(id);

        if (update) {
            const SyncExchange::Answer answer =
                co_await m_exchange.send("PUT", kFraisFournitureResource + QLatin1Char('/') + QString::number(id), bodyOf(local));
            if (answer.saved()) {
                const auto server = parseFromApi(answer.data.toVariant());
                if (server)
                    co_await m_dao.insertOrUpdate(*server, true);
                else
                    co_await m_dao.markAsSynced(id);
            } else if (answer.refused()) {
                co_await m_exchange.refuse(id, nom, answer);
            }
            co_return;
        }

        const auto instanceId = local.instanceId ? local.instanceId : m_exchange.runFence().instanceId();
        if (!instanceId)
            co_return; // "Instance école inconnue — impossible d'enregistrer": stays pending
        const SyncExchange::Answer answer = co_await m_exchange.send("POST", kFraisFournitureResource, bodyOf(local));
        if (answer.saved()) {
            const QVariant data = answer.data.toVariant();
            if (data.typeId() == QMetaType::QVariantMap) {
                // A record without an id leaves the row as it is.
                const auto server = parseFromApi(data);
                if (server)
                    co_await m_exchange.adoptRecord(id, *server->id, m_dao, *server);
            } else if (id != 0) {
                co_await m_dao.markAsSynced(id);
            }
        } else if (answer.refused()) {
            co_await m_exchange.refuse(id, nom, answer);
        }
        // Anything else (no answer, another status) is tried again next run.
    } catch (const std::exception &e) {
        SyncExchange::log(QStringLiteral("❌ SyncService: Erreur sync frais fourniture %1 - %2").arg(nom, SyncExchange::errorText(e)));
    }
}

QCoro::Task<void> FraisFournitureSyncStep::pullServerFraisFournitures()
{
    const SyncFence fence = m_exchange.runFence();
    try {
        for (int page = 1;; ++page) {
            const SyncExchange::Answer answer =
                co_await m_exchange.send("GET", kFraisFournitureResource, {}, RestServiceBase::listQuery(page, kFraisFourniturePageSize));
            if (!answer.saved())
                break;
            const QVariant data = answer.data.toVariant();
            if (data.typeId() == QMetaType::QVariantList) {
                const QVariantList items = data.toList();
                for (const QVariant &item : items) {
                    try {
                        const auto server = parseFromApi(item);
                        if (!server)
                            continue;
                        const qint64 id = *server->id;
                        const auto local = co_await m_dao.byId(id);
                        if (local) {
                            const auto status = co_await m_dao.syncStatus(id);
                            if (status == QStringLiteral("pending"))
                                continue;
                        }
                        fence.ensureValid();
                        co_await m_dao.insertOrUpdate(server->copyWith(QStringLiteral("synced"), {}), true, true);
                    } catch (const std::exception &) {
                        // One unreadable element does not stop the page.
                    }
                }
            }
            const QJsonValue pagination = answer.body.value(QStringLiteral("pagination"));
            if (!pagination.isObject())
                break;
            const QJsonObject pages = pagination.toObject();
            const int current = pages.value(QStringLiteral("current_page")).toInt(page);
            const int last = pages.value(QStringLiteral("last_page")).toInt(page);
            if (!PagedRead::hasNext(page, current, last))
                break;
        }
    } catch (const std::exception &e) {
        SyncExchange::log(QStringLiteral("❌ SyncService: Erreur pull frais fournitures - ") + SyncExchange::errorText(e));
    }
}

} // namespace app
