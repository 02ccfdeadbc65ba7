#pragma once

#include "app/services/sync/fee_sync_exchange.h"

#include <QCoroTask>
#include <QVariantMap>

namespace app {

class ClasseDao;
class ParametreFraisScolariteDao;
class SyncRestClient;
class SyncService;
struct ParametreFraisScolarite;

// The tuition fee settings (parametre_frais_scolarite) of a run: pending
// deletions and changes pushed, a new setting only once its class is known
// to the back end, then the server's pages pulled. Failures outside single
// rows end the run.
class ParametreFraisScolariteSyncStep
{
public:
    ParametreFraisScolariteSyncStep(SyncService &service, SyncRestClient &client,
                                    const ParametreFraisScolariteDao &dao, const ClasseDao &classeDao);

    QCoro::Task<void> syncParametresFraisScolarite();
    QCoro::Task<void> pushLocalParametresFraisScolarite();
    QCoro::Task<void> pullServerParametresFraisScolarite();

private:
    // An outcome and the id the local row holds afterwards (the server's,
    // once a duplicate was taken over).
    struct Pushed
    {
        SyncExchange::Answer answer;
        qint64 rowId = 0;
    };

    QCoro::Task<void> pushDeletion(QVariantMap row);
    QCoro::Task<void> pushChange(QVariantMap row);
    // What the fee service does with a create and an update, sent by the
    // engine itself.
    QCoro::Task<Pushed> createSetting(qint64 localId, qint64 classeId, ParametreFraisScolarite local);
    QCoro::Task<Pushed> takeOverDuplicate(qint64 localId, qint64 classeId, qint64 instanceId,
                                          ParametreFraisScolarite local, SyncExchange::Answer refusal);
    QCoro::Task<SyncExchange::Answer> updateSetting(qint64 id, qint64 classeId, ParametreFraisScolarite local);
    QCoro::Task<void> storeAnswer(qint64 localId, SyncExchange::Answer answer);

    SyncService &m_service;
    const ParametreFraisScolariteDao &m_dao;
    const ClasseDao &m_classeDao;
    FeeSyncExchange m_exchange;
};

} // namespace app
