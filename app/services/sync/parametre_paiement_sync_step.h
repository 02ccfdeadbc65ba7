#pragma once

#include "app/services/sync/fee_sync_exchange.h"

#include <QCoroTask>
#include <QVariantMap>

namespace app {

class ParametrePaiementDao;
class SyncRestClient;
class SyncService;

// The payment parameters (parametres_paiement) of a run: pending deletions
// and changes pushed, then the server's pages pulled, leaving alone the rows
// that still carry local changes.
class ParametrePaiementSyncStep
{
public:
    ParametrePaiementSyncStep(SyncService &service, SyncRestClient &client, const ParametrePaiementDao &dao);

    // The step as a run calls it; only a failure of its own status updates
    // escapes.
    QCoro::Task<void> syncParametresPaiement();
    QCoro::Task<void> pushLocalParametresPaiement();
    QCoro::Task<void> pullServerParametresPaiement();

private:
    QCoro::Task<void> pushDeletion(QVariantMap row);
    QCoro::Task<void> pushChange(QVariantMap row);

    SyncService &m_service;
    const ParametrePaiementDao &m_dao;
    FeeSyncExchange m_exchange;
};

} // namespace app
