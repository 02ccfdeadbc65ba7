#pragma once

#include "app/services/sync/fee_sync_exchange.h"

#include <QCoroTask>
#include <QVariantMap>

namespace app {

class FraisFournitureDao;
class SyncRestClient;
class SyncService;

// The supplies fees (frais_fournitures) of a run: pending deletions and
// changes pushed, then the server's pages pulled; a row still pending
// locally is never overwritten by the pull.
class FraisFournitureSyncStep
{
public:
    FraisFournitureSyncStep(SyncService &service, SyncRestClient &client, const FraisFournitureDao &dao);

    QCoro::Task<void> syncFraisFournitures();
    QCoro::Task<void> pushLocalFraisFournitures();
    QCoro::Task<void> pullServerFraisFournitures();

private:
    QCoro::Task<void> pushDeletion(QVariantMap row);
    QCoro::Task<void> pushChange(QVariantMap row);

    SyncService &m_service;
    const FraisFournitureDao &m_dao;
    FeeSyncExchange m_exchange;
};

} // namespace app
